import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import App 1.0
import "../widgets"
import "../panels"

// The browser popup through which a page picks one file, several files or
// one folder of the station's storage folders. The file selector creates
// it, calls browseFile() or browseFolder(), and destroys it once it tells
// its result: selectionDone(), multiSelectionDone() or rejected(). Escape
// closes it without a result; every closing empties the browser.
UiPopup {
    id: root
    objectName: "FileBrowserPanel"

    property alias title: titleLabel.text
    property bool hidePreview: false
    property bool multiSelection: false
    property bool allowFolderCreation: false
    property alias targetUsage: browser.targetUsage
    readonly property bool canDeleteFiles: {
        d.userRevision
        return typeof accessControlManager !== "undefined" && accessControlManager !== null
            && accessControlManager.isLoggedUserAllowed(AppRights.C_usDeleteFiles)
    }
    property FileInfo selectedItem: null
    property var selectedItems: []
    readonly property alias backEnd: browser

    signal selectionDone(FileInfo item)
    signal multiSelectionDone(var items)
    signal rejected()

    function browseFolder(folderRole, path) {
        browser.selectingFolder = true
        browser.openingFileSystemBrowser(folderRole, path)
        updateTitle()
        open()
    }

    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        browser.selectingFolder = false
        browser.externalFileOnlyMode = externalFilesOnlyMode === true
        browser.openingFileSystemBrowser(folderRole, path, filename, filter ? filter : [])
        updateTitle()
        open()
    }

    function updateTitle() {
        if (multiSelection) {
            //% "Select files"
            title = qsTrId("FileBrowserPanel_Select_files")
        } else if (browser.selectingFolder) {
            //% "Select folder"
            title = qsTrId("FileBrowserPanel_Select_folder")
            //% "Folder name"
            nameField.title = qsTrId("FileBrowserPanel_Folder_name")
        } else if (browser.externalFileOnlyMode) {
            //% "Select file external file"
            title = qsTrId("FileBrowserPanel_Select_external_file")
            //% "Filename"
            nameField.title = qsTrId("FileBrowserPanel_Filename")
        } else {
            //% "Select file"
            title = qsTrId("FileBrowserPanel_Select_file")
            nameField.title = qsTrId("FileBrowserPanel_Filename")
        }
    }

    function done() {
        browser.rememberCurrentDirectory()
        if (multiSelection) {
            var items = []
            for (var i = 0; i < browser.selectedItems.length; ++i)
                items.push(browser.selectedItems.item(i))
            selectedItems = items
            if (items.length > 0) {
                selectedItem = null
                multiSelectionDone(items)
            }
        } else if (browser.isValidSelection) {
            selectedItem = browser.selectedFileSystemItem
            selectedItems = []
            selectionDone(selectedItem)
        } else if (browser.selectingFolder) {
            selectedItem = browser.selectedFolderSystemItem
            selectionDone(selectedItem)
        }
        d.wantedClosing = true
        close()
    }

    function stop() {
        selectedItem = null
        selectedItems = []
        d.wantedClosing = true
        rejected()
        close()
    }

    closePolicy: Popup.CloseOnEscape
    width: parent ? Math.min(parent.width - 2 * defMargin, Style.popup.implicitWidth) : Style.popup.implicitWidth
    height: parent ? Math.min(parent.height - 2 * defMargin, Style.popup.implicitHeight)
                   : Style.popup.implicitHeight

    onClosed: {
        if (!d.wantedClosing)
            stop()
        d.wantedClosing = false
        browser.closeFileSystemBrowser()
    }

    QtObject {
        id: d
        property bool wantedClosing: false
        property bool showCreateFolder: false
        // Bumped when the logged user changes, so that the rights are read again.
        property int userRevision: 0
    }

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.userRevision++ }
    }

    BeFileBrowser {
        id: browser
        foldersConfig: typeof directories !== "undefined" ? directories : null
        onSelectedAliasChanged: aliasBox.setValue(aliasId)
        onFileDeletionFailed: {
            if (typeof application !== "undefined" && application)
                //% "Failed to delete '%1': %2"
                application.notifyError(qsTrId("FileBrowserPanel_Delete_failed").arg(filePath).arg(error))
        }
    }

    contentItem: ColumnLayout {
        spacing: root.defMargin

        RowLayout {
            Layout.fillWidth: true
            spacing: root.defMargin

            UiLabelPanelTitle {
                id: titleLabel
                objectName: "fileBrowserTitle"
                Layout.fillWidth: true
            }
            UiComboBox {
                id: aliasBox
                objectName: "aliasBox"
                Layout.preferredWidth: 40 * Style.baseWidth
                //% "Alias"
                title: qsTrId("FileBrowserPanel_Alias")
                model: browser.aliasesModel
                textRole: FolderAlias.C_modelKeyName
                valueRole: FolderAlias.C_modelKeyId
                presetIndex: -1
                onActivated: browser.selectAlias(index)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.defMargin

            UiIconButton {
                objectName: "previousFolderButton"
                Layout.preferredWidth: Style.btSmallSize
                Layout.preferredHeight: Style.btSmallSize
                iconName: "icon-angle-left"
                //% "Previous folder"
                toolTip: qsTrId("FileBrowserPanel_Previous_folder")
                enabled: browser.currentFolderHasParent
                onClicked: browser.goToFileSystemItemParent()
            }
            UiIconButton {
                objectName: "createFolderButton"
                Layout.preferredWidth: Style.btSmallSize
                Layout.preferredHeight: Style.btSmallSize
                visible: root.allowFolderCreation && browser.selectingFolder
                iconName: "icon-folder-open-empty"
                //% "Create new folder"
                toolTip: qsTrId("FileBrowserPanel_Create_new_folder")
                onClicked: createFolderPopup.open()
            }
            UiLabel {
                objectName: "currentFolderLabel"
                Layout.fillWidth: true
                //% "Content of:"
                text: qsTrId("FileBrowserPanel_Content_of_") + " " + browser.currentFolderRelativePath
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: root.defMargin

            FilesListViewPanel {
                id: filesList
                objectName: "filesList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: root.hidePreview ? 2 : 1
                model: browser.folderContentModel
                multiSelection: root.multiSelection
                margin: Style.baseHeight
                onDoubleClickedOnIndex: {
                    if (browser.chooseFileSystemItem(index))
                        root.done()
                }
                onSingleClickedOnIndex: browser.selectFileSystemItem(index)
                onSelectionChanged: {
                    if (root.multiSelection)
                        browser.setSelectedItems(selectedIndexes)
                }
                Binding {
                    target: filesList
                    property: "currentIndex"
                    value: browser.selectedFileSystemItemIndex
                }
            }

            Item {
                objectName: "previewArea"
                visible: !root.hidePreview
                Layout.fillHeight: true
                Layout.preferredWidth: 0.40 * root.availableWidth

                Image {
                    id: preview
                    objectName: "previewImage"
                    anchors.top: parent.top
                    width: parent.width
                    height: parent.height - previewText.height
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: root.hidePreview ? "" : browser.selectedFileUrl
                }
                UiGlyph {
                    anchors.centerIn: preview
                    height: preview.height / 2
                    width: height
                    visible: preview.status !== Image.Ready && browser.selectedFileSystemItem !== null
                    name: browser.selectedFileSystemItem ? browser.selectedFileSystemItem.icon : ""
                }
                UiLabel {
                    id: previewText
                    anchors.bottom: parent.bottom
                    width: parent.width
                    visible: preview.status === Image.Ready
                    isSmall: true
                    text: !visible || !browser.selectedFileSystemItem ? ""
                        : browser.selectedFileName + "\n"
                          + (typeof beConfig !== "undefined" && beConfig
                             ? beConfig.dateTimeToString(browser.selectedFileSystemItem.fLMdD) : "")
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.defMargin

            UiTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                visible: !root.multiSelection
                readOnly: true
                disableBarecodeListen: true
                text: browser.selectedFileName
            }
            Row {
                objectName: "selectionCounter"
                Layout.fillWidth: true
                visible: root.multiSelection && browser.selectedItems.length > 0
                spacing: Style.baseWidth
                UiLabel {
                    objectName: "selectionCounterText"
                    anchors.verticalCenter: parent.verticalCenter
                    //% "%1 item(s) selected"
                    text: qsTrId("file_browser_panel_items_selected").arg(browser.selectedItems.length)
                }
                UiGlyph {
                    objectName: "clearSelectionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    height: Style.btSmallSize / 2
                    isButton: true
                    name: "icon-erase"
                    //% "Clear selection"
                    toolTip: qsTrId("FileBrowserPanel_Clear_selection")
                    onClicked: filesList.clearSelection()
                }
            }
            UiIconButton {
                objectName: "okButton"
                iconName: "icon-ok"
                //% "OK"
                toolTip: qsTrId("FileBrowserPanel_OK")
                enabled: browser.isValidSelection || browser.selectingFolder
                    || (root.multiSelection && browser.selectedItems.length > 0)
                onClicked: root.done()
            }
            UiIconButton {
                objectName: "deleteButton"
                visible: root.canDeleteFiles
                enabled: browser.isValidSelection && !browser.selectingFolder
                iconName: "icon-trash"
                //% "Delete"
                toolTip: qsTrId("_Delete")
                onClicked: deleteConfirmation.show(browser.selectedFileName, [])
            }
            UiIconButton {
                objectName: "cancelButton"
                iconName: "icon-cancel"
                //% "Cancel"
                toolTip: qsTrId("_Cancel")
                onClicked: root.stop()
            }
        }
    }

    DeleteFileConfirmationPopup {
        id: deleteConfirmation
        onConfirmOperation: {
            if (confirmed)
                browser.deleteSelectedFile()
        }
    }

    UiPopup {
        id: createFolderPopup
        objectName: "createFolderPopup"
        width: 60 * Style.baseWidth
        height: implicitHeight
        implicitHeight: createColumn.implicitHeight + topPadding + bottomPadding

        function accept() {
            var name = folderNameField.text.trim()
            if (name !== "")
                browser.createFolder(name)
            close()
        }

        onOpened: folderNameField.forceActiveFocus()
        onClosed: folderNameField.text = ""

        contentItem: Column {
            id: createColumn
            spacing: createFolderPopup.defMargin

            UiLabelPanelTitle {
                width: parent.width
                text: qsTrId("FileBrowserPanel_Create_new_folder")
            }
            UiTextField {
                id: folderNameField
                objectName: "folderNameField"
                width: parent.width
                disableBarecodeListen: true
                title: qsTrId("FileBrowserPanel_Folder_name")
                //% "Enter folder name"
                placeholderText: qsTrId("FileBrowserPanel_Enter_folder_name")
                onAccepted: {
                    if (text.trim() !== "")
                        createFolderPopup.accept()
                }
            }
            Row {
                anchors.right: parent.right
                spacing: createFolderPopup.defMargin
                UiIconButton {
                    objectName: "createFolderOkButton"
                    iconName: "icon-ok"
                    //% "Create folder"
                    toolTip: qsTrId("FileBrowserPanel_Create_folder")
                    enabled: folderNameField.text.trim() !== ""
                    onClicked: createFolderPopup.accept()
                }
                UiIconButton {
                    objectName: "createFolderCancelButton"
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: createFolderPopup.close()
                }
            }
        }
    }
}
