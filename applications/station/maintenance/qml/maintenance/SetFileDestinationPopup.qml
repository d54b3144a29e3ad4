import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// Asks for a destination folder and, unless only a folder is wanted, a
// file name. A name without the expected extension gets it; a file that
// exists already is only replaced after a second OK. The page keeps the
// popup and opens it again for each use.
UiPopup {
    id: root
    objectName: "SetFileDestinationPopup"

    property string path: ""
    property string fileName: ""
    property string extention: ""
    property bool isFolderDestination: false
    property string targetUsage: ""

    signal setDestination(string path, string filename)

    width: 40 * Style.baseWidth
    height: implicitHeight
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    onClosed: d.warningShown = false

    QtObject {
        id: d
        property bool warningShown: false

        function fileExists(filePath) {
            return typeof application !== "undefined" && application !== null
                && application.isFileExists(filePath)
        }

        function accept() {
            if (root.isFolderDestination) {
                root.setDestination(root.path, "")
                root.close()
                return
            }
            var suffix = "." + root.extention
            if (root.extention !== "" && !root.fileName.toLowerCase().endsWith(suffix.toLowerCase()))
                root.fileName = root.fileName + suffix
            if (!d.warningShown && d.fileExists(root.path + "/" + root.fileName)) {
                d.warningShown = true
                return
            }
            root.setDestination(root.path, root.fileName)
            root.close()
        }
    }

    contentItem: Column {
        id: column
        spacing: root.defMargin

        UiLabelPanelTitle {
            objectName: "destinationTitle"
            width: parent.width
            text: root.isFolderDestination
                  //% "Select destination folder"
                  ? qsTrId("ConfigurationRavikParameters_Select_destination_folder")
                  //% "Select path and destination filename"
                  : qsTrId("SetFileDestinationPopup_Select_path_and_destination_filename")
        }

        UiFileSelector {
            objectName: "destinationFolderSelector"
            width: parent.width
            //% "Path"
            title: qsTrId("ConfigurationDirectories_Path")
            selectFolder: true
            hidePreview: true
            allowFolderCreation: root.isFolderDestination
            targetUsage: root.targetUsage
            displayedValue: root.path
            onFilePathSelected: root.path = String(filePath).trim()
        }

        UiTextField {
            id: nameField
            objectName: "destinationFileNameField"
            width: parent.width
            visible: !root.isFolderDestination
            disableBarecodeListen: true
            //% "Filename"
            title: qsTrId("FileBrowserPanel_Filename")
            placeholderText: root.extention === "" ? "*" : "*." + root.extention
            validator: RegularExpressionValidator { regularExpression: /[A-Za-z0-9._-]*/ }
            onTextEdited: {
                root.fileName = text.trim()
                d.warningShown = false
            }
        }

        UiLabel {
            objectName: "replaceWarning"
            width: parent.width
            visible: d.warningShown
            isError: true
            //% "File already exists, replace it ?"
            text: qsTrId("SetFileDestinationPopup_File_already_exists_replace_it")
        }

        Row {
            anchors.right: parent.right
            spacing: root.defMargin

            UiIconButton {
                objectName: "destinationOkButton"
                iconName: "icon-ok"
                //% "OK"
                toolTip: qsTrId("_OK")
                enabled: root.fileName !== "" || (root.isFolderDestination && root.path !== "")
                onClicked: d.accept()
            }
            UiIconButton {
                objectName: "destinationCancelButton"
                iconName: "icon-cancel"
                //% "Cancel"
                toolTip: qsTrId("_Cancel")
                onClicked: root.close()
            }
        }
    }
}
