import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import App 1.0
import "../widgets"
import "../items"

// The browser popup for a PDF file with a preview of its pages: the result
// is an image of the page shown when the user accepts, with the chosen
// file and the page number. Escape or Cancel ends without a result; every
// closing empties the browser.
UiPopup {
    id: root
    objectName: "PdfFileImportPanel"

    property string title: browser.selectingFolder
                           ? qsTrId("FileBrowserPanel_Select_folder")
                           : browser.externalFileOnlyMode ? qsTrId("FileBrowserPanel_Select_external_file")
                                                          : qsTrId("FileBrowserPanel_Select_file")
    property bool hidePreview: false
    property alias targetUsage: browser.targetUsage
    property string extractedPage: ""
    property FileInfo selectedItem: null
    readonly property alias backEnd: browser
    readonly property alias preview: pdfPreview

    signal selectionDone(FileInfo item, string extractedItem, int pageNum)
    // Declared for the pickers that listen to both panels; this one never emits it.
    signal selectionDoneInWindows(string originalItem, string extractedItem, int pageNumber)
    signal rejected()

    function browseFolder(folderRole, path) {
        browser.openingFileSystemBrowser(folderRole, path)
        open()
    }

    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        browser.externalFileOnlyMode = externalFilesOnlyMode === true
        browser.openingFileSystemBrowser(folderRole, path, filename, filter ? filter : [])
        open()
    }

    function done(extractedItem, item) {
        extractedPage = extractedItem
        selectedItem = item
        selectionDone(selectedItem, extractedPage, pdfPreview.pageNumber)
        browser.rememberCurrentDirectory()
        d.wantedClosing = true
        close()
    }

    function stop() {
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

        // Saves the page shown as an image and returns it with the chosen file.
        function accept() {
            if (!browser.isValidSelection)
                return
            root.done(pdfPreview.savePageToImage(), browser.selectedFileSystemItem)
        }
    }

    BeFileBrowser {
        id: browser
        foldersConfig: typeof directories !== "undefined" ? directories : null
        onSelectedAliasChanged: aliasBox.setValue(aliasId)
    }

    contentItem: ColumnLayout {
        spacing: root.defMargin

        RowLayout {
            Layout.fillWidth: true
            spacing: root.defMargin

            UiLabelPanelTitle {
                objectName: "pdfImportTitle"
                Layout.fillWidth: true
                text: root.title
            }
            UiComboBox {
                id: aliasBox
                objectName: "aliasBox"
                Layout.preferredWidth: 40 * Style.baseWidth
                //% "Alias"
                title: qsTrId("PdfFileImportPanel_Alias")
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
                toolTip: qsTrId("PdfFileImportPanel_Previous_folder")
                enabled: browser.currentFolderHasParent
                onClicked: browser.goToFileSystemItemParent()
            }
            UiLabel {
                Layout.fillWidth: true
                //% "Content of : "
                text: qsTrId("PdfFileImportPanel_Content_of___") + browser.currentFolderRelativePath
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
                model: browser.folderContentModel
                margin: Style.baseHeight
                onDoubleClickedOnIndex: {
                    if (browser.chooseFileSystemItem(index))
                        d.accept()
                }
                onSingleClickedOnIndex: browser.selectFileSystemItem(index)
                Binding {
                    target: filesList
                    property: "currentIndex"
                    value: browser.selectedFileSystemItemIndex
                }
            }

            PdfRenderer {
                id: pdfPreview
                objectName: "pdfPreview"
                Layout.fillHeight: true
                Layout.preferredWidth: 0.40 * root.availableWidth
                visible: !root.hidePreview && loaded
                showButtons: false
                source: String(browser.selectedFileUrl) !== "" && browser.selectedFileSystemItem
                        ? browser.selectedFileSystemItem.fFPth : ""
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.defMargin

            UiTextField {
                objectName: "nameField"
                Layout.fillWidth: true
                readOnly: true
                disableBarecodeListen: true
                //% "Filename"
                title: qsTrId("PdfFileImportPanel_Filename")
                text: browser.selectedFileName
            }
            UiPageNavigator {
                objectName: "pageNavigator"
                visible: pdfPreview.loaded
                number: pdfPreview.pageNumber
                count: pdfPreview.pageCount
                onGoToFirst: pdfPreview.goToFirst()
                onGoToPrevious: pdfPreview.goToPrevious()
                onGoToNext: pdfPreview.goToNext()
                onGoToLast: pdfPreview.goToLast()
            }
            UiIconButton {
                objectName: "okButton"
                iconName: "icon-ok"
                //% "OK"
                toolTip: qsTrId("PdfFileImportPanel_OK")
                enabled: browser.isValidSelection
                onClicked: d.accept()
            }
            UiIconButton {
                objectName: "cancelButton"
                iconName: "icon-cancel"
                //% "Cancel"
                toolTip: qsTrId("PdfFileImportPanel_Cancel")
                onClicked: root.close()
            }
        }
    }
}
