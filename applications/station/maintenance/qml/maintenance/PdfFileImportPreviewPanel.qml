import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The PDF page import of the editor-only program: the file comes from the
// system's file dialog, then the popup previews it and hands back an image
// of the page shown when the user accepts, with the file and the page
// number. A refused file, a rejected dialog, Cancel or Escape end the
// selection without a result, with one rejected() each.
UiPopup {
    id: root
    objectName: "PdfFileImportPreviewPanel"

    //% "Select PDF file"
    property string title: qsTrId("PdfFileImportPanel_Select_pdf_file")
    property bool hidePreview: false
    property string selectedItem: ""
    property bool isExternalFilesOnlyMode: false
    // The banner the errors go to; the root page's notifier by default.
    property var notifier: null
    readonly property alias preview: pdfPreview
    readonly property alias systemDialog: dialogLoader.item

    signal selectionDoneInWindows(string originalItem, string extractedItem, int pageNumber)
    // Declared for the pickers that listen to both panels; this one never emits it.
    signal selectionDone(FileInfo item, string extractedItem, int pageNumber)
    signal rejected()

    function browseFolder(folderRole, path) {
        open()
    }

    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        isExternalFilesOnlyMode = externalFilesOnlyMode === true
        dialogLoader.active = true
        if (dialogLoader.item)
            dialogLoader.item.open()
    }

    // What the system's file dialog gave: a PDF to preview, or a file of
    // the wrong kind of storage, refused.
    function processDialogSelection(fileUrl) {
        var url = String(fileUrl)
        if (!d.hasDirectories() || !directories.isFileMatchingMode(url, isExternalFilesOnlyMode)) {
            d.showError(isExternalFilesOnlyMode
                        //% "Selected local file in external file selection mode"
                        ? qsTrId("UiFileSelector_Err_local_file_slected_in_external_only")
                        //% "Selected external file in local file selection mode"
                        : qsTrId("UiFileSelector_Err_external_file_slected_in_local_only"))
            stop()
            return false
        }
        selectedItem = directories.uriToPath(url)
        open()
        return true
    }

    function done(item) {
        selectionDoneInWindows(selectedItem, item, pdfPreview.pageNumber)
        d.closeAsWanted()
    }

    function stop() {
        selectedItem = ""
        isExternalFilesOnlyMode = false
        rejected()
        d.closeAsWanted()
    }

    closePolicy: Popup.CloseOnEscape
    width: parent ? Math.min(parent.width - 2 * defMargin, Style.popup.implicitWidth) : Style.popup.implicitWidth
    height: parent ? Math.min(parent.height - 2 * defMargin, Style.popup.implicitHeight)
                   : Style.popup.implicitHeight

    onClosed: {
        if (!d.wantedClosing)
            stop()
        d.wantedClosing = false
    }

    QtObject {
        id: d
        property bool wantedClosing: false

        function hasDirectories() { return typeof directories !== "undefined" && directories }

        function showError(text) {
            var target = root.notifier
            if (!target && typeof rootPage !== "undefined" && rootPage && rootPage.globalNotifier)
                target = rootPage.globalNotifier
            if (target)
                target.showError(text)
            else
                console.warn(text)
        }

        // A popup that is not open sends no closed(): only then is the
        // closing awaited.
        function closeAsWanted() {
            if (!root.opened && !root.visible)
                return
            wantedClosing = true
            root.close()
        }
    }

    // Made when first asked for: the popup is also used where no file is browsed.
    Loader {
        id: dialogLoader
        active: false
        sourceComponent: FileDialog {
            title: root.title
            selectFolder: false
            selectMultiple: false
            nameFilters: ["*.pdf"]
            onAccepted: root.processDialogSelection(fileUrl)
            onRejected: root.stop()
        }
    }

    contentItem: ColumnLayout {
        spacing: root.defMargin

        UiLabel {
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
        }

        PdfRenderer {
            id: pdfPreview
            objectName: "pdfPreview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.hidePreview
            showButtons: false
            source: root.selectedItem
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
                text: root.selectedItem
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
                enabled: pdfPreview.loaded
                onClicked: root.done(pdfPreview.savePageToImage())
            }
            UiIconButton {
                objectName: "cancelButton"
                iconName: "icon-cancel"
                //% "Cancel"
                toolTip: qsTrId("PdfFileImportPanel_Cancel")
                onClicked: root.stop()
            }
        }
    }
}
