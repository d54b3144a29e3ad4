import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The top of the browser popups: the title and the alias box, then the
// way back up, the optional folder creation and the folder shown.
ColumnLayout {
    id: root

    property BeFileBrowser browser: null
    property string title: ""
    property string aliasTitle: ""
    property string previousFolderToolTip: ""
    property string contentOfText: ""
    property bool showCreateFolder: false

    signal createFolderRequested()

    spacing: Style.defMargin

    Connections {
        target: root.browser
        function onSelectedAliasChanged(aliasId) { aliasBox.setValue(aliasId) }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.defMargin

        UiLabelPanelTitle {
            objectName: "fileBrowserTitle"
            Layout.fillWidth: true
            text: root.title
        }
        UiComboBox {
            id: aliasBox
            objectName: "aliasBox"
            Layout.preferredWidth: 40 * Style.baseWidth
            title: root.aliasTitle
            model: root.browser ? root.browser.aliasesModel : []
            textRole: FolderAlias.C_modelKeyName
            valueRole: FolderAlias.C_modelKeyId
            presetIndex: -1
            onActivated: root.browser.selectAlias(index)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.defMargin

        UiIconButton {
            objectName: "previousFolderButton"
            Layout.preferredWidth: Style.btSmallSize
            Layout.preferredHeight: Style.btSmallSize
            iconName: "icon-angle-left"
            toolTip: root.previousFolderToolTip
            enabled: root.browser !== null && root.browser.currentFolderHasParent
            onClicked: root.browser.goToFileSystemItemParent()
        }
        UiIconButton {
            objectName: "createFolderButton"
            Layout.preferredWidth: Style.btSmallSize
            Layout.preferredHeight: Style.btSmallSize
            visible: root.showCreateFolder
            iconName: "icon-folder-open-empty"
            //% "Create new folder"
            toolTip: qsTrId("FileBrowserPanel_Create_new_folder")
            onClicked: root.createFolderRequested()
        }
        UiLabel {
            objectName: "currentFolderLabel"
            Layout.fillWidth: true
            text: root.contentOfText + (root.browser ? root.browser.currentFolderRelativePath : "")
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
    }
}
