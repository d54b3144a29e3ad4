import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// Imports an ART template file ("*.atti") from the USB key into the
// station's template folder for the selected element; the list button
// shows the templates already installed.
UiPopup {
    id: root
    objectName: "PopupArtTemplateImport"

    readonly property alias fileSelector: selector
    readonly property bool errorShown: errorText.visible

    signal sigShowInstalledTemplates()

    function reset() {
        errorText.visible = false
        selector.clearFields()
    }

    function accept() {
        if (selector.fullFilePath === "")
            return
        if (topology.importArtTemplateFile(selector.fullFilePath)) {
            application.setConfigChanged()
            close()
            reset()
        } else {
            errorText.visible = true
        }
    }

    width: 700
    height: implicitHeight

    contentItem: Column {
        spacing: root.defMargin

        UiFileSelector {
            id: selector
            objectName: "artTemplateFileSelector"
            width: parent.width
            //% "Import template file"
            title: qsTrId("RightPaneParameters_Import_template_file")
            fileTypeFilter: ["*.atti"]
            folderRole: FolderAlias.C_folderRoleUsb
            targetUsage: "toolTemplate"
        }

        UiLabel {
            id: errorText
            objectName: "artTemplateNotFound"
            width: parent.width
            isError: true
            visible: false
            //% "The template file cannot be imported"
            text: qsTrId("RightPaneParameters_art_template_not_found")
        }

        Item {
            width: parent.width
            height: Style.btBigSize

            UiIconButton {
                objectName: "artShowInstalledButton"
                anchors.left: parent.left
                iconName: "icon-list"
                //% "Show installed templates"
                toolTip: qsTrId("RightPaneParameters_Show_installed_templates")
                onClicked: root.sigShowInstalledTemplates()
            }
            Row {
                anchors.right: parent.right
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "artImportCancel"
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: {
                        root.close()
                        root.reset()
                    }
                }
                UiIconButton {
                    objectName: "artImportOk"
                    iconName: "icon-ok"
                    toolTip: qsTrId("_OK")
                    enabled: selector.fullFilePath !== ""
                    onClicked: root.accept()
                }
            }
        }
    }
}
