import QtQuick 2.15
import "qrc:/items"

// Stands for the PDF import panel in the media selectors' tests: it
// records how it was asked to browse, and the test plays the operator's
// choice of a file and a page. The page is drawn and saved as a picture by
// the real PDF renderer, as the station's panel does.
Item {
    property bool hidePreview: true
    property string targetUsage: ""
    property var lastCall: []
    readonly property alias preview: renderer

    signal selectionDone(var item, string extractedItem, int pageNum)
    // The editor-only program's variant answers with the chosen file's path.
    signal selectionDoneInWindows(string originalItem, string extractedItem, int pageNumber)
    signal rejected()

    function browseFolder(folderRole, path) {
        lastCall = ["browseFolder", folderRole, path]
    }
    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        lastCall = ["browseFile", folderRole, path, filename, filter, externalFilesOnlyMode]
    }
    // Shows the file of the record \a item (fFPth, fPath, name).
    function show(item) {
        renderer.source = item.fFPth
    }
    // Accepts page \a pageNumber (from 1) of the file shown.
    function accept(item, pageNumber) {
        renderer.goToPage(pageNumber)
        selectionDone(item, renderer.savePageToImage(), renderer.pageNumber)
    }

    // The same from the editor-only program's variant.
    function acceptPath(path, pageNumber) {
        renderer.goToPage(pageNumber)
        selectionDoneInWindows(path, renderer.savePageToImage(), renderer.pageNumber)
    }

    width: 400
    height: 400

    PdfRenderer {
        id: renderer
        anchors.fill: parent
        limitToSegment: false
    }
}
