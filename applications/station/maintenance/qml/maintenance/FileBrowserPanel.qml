import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0
import "../panels"

// The browser popup through which a page picks one file, several files or
// one folder of the station's storage folders. The file selector creates
// it, calls browseFile() or browseFolder(), and destroys it once it tells
// its result: selectionDone(), multiSelectionDone() or rejected(). Escape
// closes it without a result; every closing empties the fileBrowser.
UiPopup {
    id: root
    objectName: "FileBrowserPanel"

    property string title: ""
    property bool hidePreview: false
    property bool multiSelection: false
    property bool allowFolderCreation: false
    property alias targetUsage: fileBrowser.targetUsage
    readonly property bool canDeleteFiles: {
        d.userRevision
        return typeof accessControlManager !== "undefined" && accessControlManager !== null
            && accessControlManager.isLoggedUserAllowed(AppRights.C_usDeleteFiles)
    }
    property FileInfo selectedItem: null
    property var selectedItems: []
    readonly property alias backEnd: fileBrowser

    signal selectionDone(FileInfo item)
    signal multiSelectionDone(var items)
    signal rejected()

    function browseFolder(folderRole, path) {
        fileBrowser.selectingFolder = true
        fileBrowser.openingFileSystemBrowser(folderRole, path)
        updateTitle()
        open()
    }

    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        fileBrowser.selectingFolder = false
        fileBrowser.externalFileOnlyMode = externalFilesOnlyMode === true
        fileBrowser.openingFileSystemBrowser(folderRole, path, filename, filter ? filter : [])
        updateTitle()
        open()
    }

    function updateTitle() {
        if (multiSelection) {
            //% "Select files"
            title = qsTrId("FileBrowserPanel_Select_files")
        } else if (fileBrowser.selectingFolder) {
            //% "Select folder"
            title = qsTrId("FileBrowserPanel_Select_folder")
            //% "Folder name"
            nameField.title = qsTrId("FileBrowserPanel_Folder_name")
        } else if (fileBrowser.externalFileOnlyMode) {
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
        fileBrowser.rememberCurrentDirectory()
        if (multiSelection) {
            var items = []
            for (var i = 0; i < fileBrowser.selectedItems.length; ++i)
                items.push(fileBrowser.selectedItems.item(i))
            selectedItems = items
            if (items.length > 0) {
                selectedItem = null
                multiSelectionDone(items)
            }
        } else if (fileBrowser.isValidSelection) {
            selectedItem = fileBrowser.selectedFileSystemItem
            selectedItems = []
            selectionDone(selectedItem)
        } else if (fileBrowser.selectingFolder) {
            selectedItem = fileBrowser.selectedFolderSystemItem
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
        fileBrowser.closeFileSystemBrowser()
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
        id: fileBrowser
        foldersConfig: typeof directories !== "undefined" ? directories : null
        onFileChosen: root.done()
        onFileDeletionFailed: {
            if (typeof application !== "undefined" && application)
                //% "Failed to delete '%1': %2"
                application.notifyError(qsTrId("FileBrowserPanel_Delete_failed").arg(filePath).arg(error))
        }
    }

    contentItem: ColumnLayout {
        spacing: root.defMargin

        FileBrowserNavigation {
            Layout.fillWidth: true
            browser: fileBrowser
            title: root.title
            //% "Alias"
            aliasTitle: qsTrId("FileBrowserPanel_Alias")
            //% "Previous folder"
            previousFolderToolTip: qsTrId("FileBrowserPanel_Previous_folder")
            //% "Content of:"
            contentOfText: qsTrId("FileBrowserPanel_Content_of_") + " "
            showCreateFolder: root.allowFolderCreation && fileBrowser.selectingFolder
            onCreateFolderRequested: createFolderPopup.open()
        }

        FileBrowserStateLabel {
            Layout.fillWidth: true
            browser: fileBrowser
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
                model: fileBrowser.folderContentModel
                multiSelection: root.multiSelection
                margin: Style.baseHeight
                // The file chosen is taken once the browser found it still in its folder.
                onDoubleClickedOnIndex: fileBrowser.chooseFileSystemItem(index)
                onSingleClickedOnIndex: fileBrowser.selectFileSystemItem(index)
                onSelectionChanged: {
                    if (root.multiSelection)
                        fileBrowser.setSelectedItems(selectedIndexes)
                }
                Binding {
                    target: filesList
                    property: "currentIndex"
                    value: fileBrowser.selectedFileSystemItemIndex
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
                    source: root.hidePreview ? "" : fileBrowser.selectedFileUrl
                }
                UiGlyph {
                    anchors.centerIn: preview
                    height: preview.height / 2
                    width: height
                    visible: preview.status !== Image.Ready && fileBrowser.selectedFileSystemItem !== null
                    name: fileBrowser.selectedFileSystemItem ? fileBrowser.selectedFileSystemItem.icon : ""
                }
                UiLabel {
                    id: previewText
                    anchors.bottom: parent.bottom
                    width: parent.width
                    visible: preview.status === Image.Ready
                    isSmall: true
                    text: !visible || !fileBrowser.selectedFileSystemItem ? ""
                        : fileBrowser.selectedFileName + "\n"
                          + (typeof beConfig !== "undefined" && beConfig
                             ? beConfig.dateTimeToString(fileBrowser.selectedFileSystemItem.fLMdD) : "")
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
                text: fileBrowser.selectedFileName
            }
            Row {
                objectName: "selectionCounter"
                Layout.fillWidth: true
                visible: root.multiSelection && fileBrowser.selectedItems.length > 0
                spacing: Style.baseWidth
                UiLabel {
                    objectName: "selectionCounterText"
                    anchors.verticalCenter: parent.verticalCenter
                    //% "%1 item(s) selected"
                    text: qsTrId("file_browser_panel_items_selected").arg(fileBrowser.selectedItems.length)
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
                // Not while the entry chosen is still looked at: its answer may change the choice.
                enabled: fileBrowser.folderState !== BeFileBrowser.CeFolderLooking
                    && (fileBrowser.isValidSelection || fileBrowser.selectingFolder
                        || (root.multiSelection && fileBrowser.selectedItems.length > 0))
                onClicked: root.done()
            }
            UiIconButton {
                objectName: "deleteButton"
                visible: root.canDeleteFiles
                enabled: fileBrowser.isValidSelection && !fileBrowser.selectingFolder
                iconName: "icon-trash"
                //% "Delete"
                toolTip: qsTrId("_Delete")
                onClicked: deleteConfirmation.show(fileBrowser.selectedFileName, [])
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
                fileBrowser.deleteSelectedFile()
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
                fileBrowser.createFolder(name)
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
