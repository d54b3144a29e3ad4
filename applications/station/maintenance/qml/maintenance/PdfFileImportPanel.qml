import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The browser popup for a PDF file with a preview of its pages: the result
// is an image of the page shown when the user accepts, with the chosen
// file and the page number. Escape or Cancel ends without a result; every
// closing empties the fileBrowser.
UiPopup {
    id: root
    objectName: "PdfFileImportPanel"

    property string title: fileBrowser.selectingFolder
                           ? qsTrId("FileBrowserPanel_Select_folder")
                           : fileBrowser.externalFileOnlyMode ? qsTrId("FileBrowserPanel_Select_external_file")
                                                          : qsTrId("FileBrowserPanel_Select_file")
    property bool hidePreview: false
    property alias targetUsage: fileBrowser.targetUsage
    property string extractedPage: ""
    property FileInfo selectedItem: null
    readonly property alias backEnd: fileBrowser
    readonly property alias preview: pdfPreview

    signal selectionDone(FileInfo item, string extractedItem, int pageNum)
    // Declared for the pickers that listen to both panels; this one never emits it.
    signal selectionDoneInWindows(string originalItem, string extractedItem, int pageNumber)
    signal rejected()

    function browseFolder(folderRole, path) {
        fileBrowser.openingFileSystemBrowser(folderRole, path)
        open()
    }

    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        fileBrowser.externalFileOnlyMode = externalFilesOnlyMode === true
        fileBrowser.openingFileSystemBrowser(folderRole, path, filename, filter ? filter : [])
        open()
    }

    function done(extractedItem, item) {
        extractedPage = extractedItem
        selectedItem = item
        selectionDone(selectedItem, extractedPage, pdfPreview.pageNumber)
        fileBrowser.rememberCurrentDirectory()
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
        fileBrowser.closeFileSystemBrowser()
    }

    QtObject {
        id: d
        property bool wantedClosing: false

        // Saves the page shown as an image and returns it with the chosen file.
        function accept() {
            if (!fileBrowser.isValidSelection)
                return
            root.done(pdfPreview.savePageToImage(), fileBrowser.selectedFileSystemItem)
        }
    }

    BeFileBrowser {
        id: fileBrowser
        foldersConfig: typeof directories !== "undefined" ? directories : null
        onFileChosen: d.accept()
    }

    contentItem: ColumnLayout {
        spacing: root.defMargin

        FileBrowserNavigation {
            Layout.fillWidth: true
            browser: fileBrowser
            title: root.title
            //% "Alias"
            aliasTitle: qsTrId("PdfFileImportPanel_Alias")
            //% "Previous folder"
            previousFolderToolTip: qsTrId("PdfFileImportPanel_Previous_folder")
            //% "Content of : "
            contentOfText: qsTrId("PdfFileImportPanel_Content_of___")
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
                model: fileBrowser.folderContentModel
                margin: Style.baseHeight
                // The file chosen is taken once the browser found it still in its folder.
                onDoubleClickedOnIndex: fileBrowser.chooseFileSystemItem(index)
                onSingleClickedOnIndex: fileBrowser.selectFileSystemItem(index)
                Binding {
                    target: filesList
                    property: "currentIndex"
                    value: fileBrowser.selectedFileSystemItemIndex
                }
            }

            PdfRenderer {
                id: pdfPreview
                objectName: "pdfPreview"
                Layout.fillHeight: true
                Layout.preferredWidth: 0.40 * root.availableWidth
                visible: !root.hidePreview && loaded
                showButtons: false
                source: String(fileBrowser.selectedFileUrl) !== "" && fileBrowser.selectedFileSystemItem
                        ? fileBrowser.selectedFileSystemItem.fFPth : ""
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
                text: fileBrowser.selectedFileName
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
                enabled: fileBrowser.isValidSelection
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
