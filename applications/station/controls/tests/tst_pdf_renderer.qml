import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/items"
import "qrc:/widgets"

// The PDF viewer over real PDF files written by the test.
TestCase {
    id: testCase
    name: "PdfRenderer"
    when: windowShown
    visible: true
    width: 800
    height: 600

    property string fivePages: ""
    property string onePage: ""
    property string widePage: ""

    Component {
        id: rendererComponent
        PdfRenderer {
            anchors.fill: parent
            autoHideButtons: false
        }
    }

    SignalSpy { id: geometrySpy; signalName: "paintedGeometryChanged" }

    function initTestCase() {
        fivePages = pdfFixture.writePdf("five.pdf", 5)
        onePage = pdfFixture.writePdf("one.pdf", 1)
        widePage = pdfFixture.writePdf("wide.pdf", 2, 297, 105)
        verify(fivePages !== "" && onePage !== "" && widePage !== "")
    }

    // The file is read on a worker: the viewer shows it once read.
    function loaded(renderer) {
        tryVerify(function() { return !renderer.loading }, 10000, "the file is read")
        return renderer
    }

    function createRenderer(properties) {
        var renderer = createTemporaryObject(rendererComponent, testCase, properties)
        verify(renderer !== null, "the viewer is created")
        return loaded(renderer)
    }

    function button(renderer, name) {
        var found = findChild(renderer, name)
        verify(found !== null, name)
        return found
    }

    function test_defaults() {
        var renderer = createTemporaryObject(Qt.createComponent("qrc:/items/PdfRenderer.qml"), testCase)
        verify(renderer !== null)
        compare(renderer.implicitWidth, 800)
        compare(renderer.implicitHeight, 600)
        compare(renderer.showButtons, true)
        compare(renderer.autoHideButtons, true)
        compare(renderer.buttonsHideDelay, 5000)
        compare(renderer.showFilename, false)
        compare(renderer.limitToSegment, true)
        compare(renderer.buttonsHeight, 6 * Style.baseHeight)
        verify(!renderer.loaded)
        verify(renderer.empty)
        verify(!renderer.error)
    }

    // The window goes on while the file, which may lie on a share, is read: the viewer says so meanwhile.
    function test_theFileIsReadOnAWorker() {
        var renderer = createTemporaryObject(rendererComponent, testCase, { source: fivePages })
        verify(renderer !== null)
        verify(renderer.loading)
        verify(!renderer.loaded)
        var opening = button(renderer, "loadingText")
        verify(opening.visible)
        compare(opening.text, qsTrId("PdfRender_Opening"))
        loaded(renderer)
        verify(renderer.loaded)
        verify(!opening.visible)
    }

    function test_segmentGoesToTheDocument() {
        var renderer = createRenderer({ source: fivePages, segment: "3-1, 5, 2" })
        verify(renderer.loaded)
        compare(renderer.segmentPages, [0, 1, 2, 4])
        compare(renderer.visiblePageCount, 4)
        compare(renderer.pageCount, 5)
        compare(renderer.pageNumber, 1)

        renderer.segment = "0"
        compare(renderer.segmentPages, [], "0 selects nothing: every page is shown")
        compare(renderer.visiblePageCount, 5)

        renderer.segment = "4"
        compare(renderer.pageNumber, 4, "a new segment starts on its first page")
        compare(renderer.visiblePageCount, 1)

        renderer.limitToSegment = false
        compare(renderer.segmentPages, [])
        compare(renderer.visiblePageCount, 5)
        compare(renderer.pageNumber, 1)
    }

    function test_navigationButtonsFollowThePage() {
        var renderer = createRenderer({ source: fivePages, segment: "1-3, 5" })
        var row = button(renderer, "navigationRow")
        verify(row.visible)
        verify(renderer.buttonsShown)
        var first = button(renderer, "firstPageButton")
        var previous = button(renderer, "previousPageButton")
        var next = button(renderer, "nextPageButton")
        var last = button(renderer, "lastPageButton")
        var number = button(renderer, "pageNumberText")
        compare(first.iconName, "icon-to-start-alt")
        compare(previous.iconName, "icon-to-start")
        compare(next.iconName, "icon-to-end")
        compare(last.iconName, "icon-to-end-alt")
        compare(first.toolTip, qsTrId("PdfRender_Go_to_first_page"))
        compare(previous.toolTip, qsTrId("PdfRender_Go_to_previous_page"))
        compare(next.toolTip, qsTrId("PdfRender_Go_to_next_page"))
        compare(last.toolTip, qsTrId("PdfRender_Go_to_last_page"))

        // On the first page only forward moves are offered.
        compare(number.text, "1 / 5")
        verify(!first.enabled)
        verify(!previous.enabled)
        verify(next.enabled)
        verify(last.enabled)

        mouseClick(next)
        compare(renderer.pageNumber, 2)
        verify(first.enabled && previous.enabled && next.enabled && last.enabled)
        mouseClick(last)
        compare(renderer.pageNumber, 5)
        compare(number.text, "5 / 5")
        verify(!next.enabled)
        verify(!last.enabled)
        mouseClick(next)
        compare(renderer.pageNumber, 5, "a disabled button does nothing")
        mouseClick(previous)
        compare(renderer.pageNumber, 3, "page 4 is outside the segment")
        mouseClick(first)
        compare(renderer.pageNumber, 1)
        verify(renderer.isFirstPage)

        // The same from the keyboard.
        next.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(renderer.pageNumber, 2)
        keyClick(Qt.Key_Return)
        compare(renderer.pageNumber, 3)
    }

    function test_oneVisiblePageShowsNoNavigation_data() {
        return [
            { tag: "one-page file", file: "one", segment: "" },
            { tag: "segment of one page", file: "five", segment: "2" },
        ]
    }

    function test_oneVisiblePageShowsNoNavigation(data) {
        var renderer = createRenderer({ source: data.file === "one" ? onePage : fivePages, segment: data.segment })
        verify(renderer.loaded)
        compare(renderer.visiblePageCount, 1)
        verify(!button(renderer, "navigationRow").visible)
        verify(!renderer.buttonsShown)
    }

    function test_showButtonsFalseHidesTheRow() {
        var renderer = createRenderer({ source: fivePages, showButtons: false })
        verify(!button(renderer, "navigationRow").visible)
    }

    function test_pageIsFittedWithItsAspectRatio() {
        var renderer = createRenderer({ source: fivePages })
        geometrySpy.clear()
        geometrySpy.target = renderer
        var area = button(renderer, "pageArea")
        // A portrait A6 page in 800 x 600: the height is the limit.
        compare(area.height, 600 - Style.baseHeight)
        fuzzyCompare(area.width / area.height, 105 / 148, 0.01)
        verify(renderer.paintedHeight > 0)
        fuzzyCompare(renderer.paintedWidth / renderer.paintedHeight, 105 / 148, 0.02)

        renderer.source = widePage
        loaded(renderer)
        tryVerify(function () { return geometrySpy.count > 0 })
        // A landscape page: now the width is the limit.
        compare(area.width, 800 - Style.baseWidth)
        fuzzyCompare(area.width / area.height, 297 / 105, 0.02)
        fuzzyCompare(renderer.paintedWidth / renderer.paintedHeight, 297 / 105, 0.05)
    }

    // A viewer that changes size fits the page to its new size.
    function test_pageIsFittedAgainWhenResized() {
        var renderer = createTemporaryObject(Qt.createComponent("qrc:/items/PdfRenderer.qml"), testCase,
                                             { source: fivePages, width: 800, height: 600 })
        verify(renderer !== null)
        loaded(renderer)
        var area = button(renderer, "pageArea")
        compare(area.height, 600 - Style.baseHeight)
        renderer.width = 300
        // Narrow now: the width is the limit.
        compare(area.width, 300 - Style.baseWidth)
        fuzzyCompare(area.width / area.height, 105 / 148, 0.01)
        tryVerify(function () { return renderer.paintedWidth <= area.width - 2 * Style.baseHeight + 1 })
        verify(renderer.paintedWidth > 0)
    }

    function test_errorsAreShown_data() {
        return [
            { tag: "missing file", kind: "missing" },
            { tag: "not a pdf", kind: "text" },
        ]
    }

    // The colour a fixture page is filled with (see PdfFixture::writePdf).
    function pageColour(pageIndex) {
        return Qt.hsva(((pageIndex * 47) % 360) / 360, 200 / 255, 220 / 255, 1)
    }

    // Whether the picture the page item paints is the fixture page of that index.
    function showsPageColour(renderer, pageIndex) {
        var seen = pdfFixture.centreColour(findChild(renderer, "pageImage").image)
        var wanted = pageColour(pageIndex)
        return seen.a > 0 && Math.abs(seen.r - wanted.r) < 0.08 && Math.abs(seen.g - wanted.g) < 0.08
                && Math.abs(seen.b - wanted.b) < 0.08
    }

    // What is drawn is the page selected, inside the segment, page after page.
    function test_theSelectedPageIsDrawn() {
        var renderer = createRenderer({ source: fivePages, segment: "2, 4" })
        verify(showsPageColour(renderer, 1), "the segment's first page")
        verify(!showsPageColour(renderer, 0))
        mouseClick(button(renderer, "nextPageButton"))
        compare(renderer.pageNumber, 4)
        verify(showsPageColour(renderer, 3), "the next page of the segment")
        renderer.limitToSegment = false
        verify(showsPageColour(renderer, 0), "every page: the document's first")
    }

    // A segment naming only pages the document lacks is reported, and no page is offered.
    function test_segmentOutsideTheDocumentIsReported() {
        var renderer = createRenderer({ source: fivePages, segment: "8-9" })
        verify(renderer.loaded)
        verify(renderer.error)
        verify(renderer.empty)
        compare(renderer.visiblePageCount, 0)
        var text = button(renderer, "errorText")
        verify(text.visible)
        compare(text.text, renderer.errorMessage)
        verify(text.text !== "")
        verify(!button(renderer, "navigationRow").visible)

        renderer.segment = "5"
        verify(!renderer.error, "a segment with a page of the document clears the report")
        compare(renderer.pageNumber, 5)
        verify(!text.visible)
        verify(button(renderer, "pageArea").visible)

        // Moving on to a segment the document lacks leaves no page of the old one drawn.
        renderer.segment = "12"
        verify(renderer.error)
        verify(renderer.empty)
        verify(!button(renderer, "pageArea").visible)
    }

    function test_errorsAreShown(data) {
        var path = data.kind === "missing" ? pdfFixture.missingFile("gone.pdf")
                                           : pdfFixture.writeFile("notes.pdf", "no pdf here")
        var renderer = createRenderer({ source: path, showFilename: true })
        verify(renderer.error)
        verify(!renderer.loaded)
        verify(renderer.empty)
        var text = button(renderer, "errorText")
        verify(text.visible)
        verify(text.text.indexOf(path) >= 0, text.text)
        verify(!button(renderer, "navigationRow").visible)
        verify(!button(renderer, "pageArea").visible)
        var name = button(renderer, "fileNameText")
        verify(name.visible)
        compare(name.text, path)

        renderer.resetError()
        verify(!renderer.error)
        verify(!text.visible)

        renderer.source = fivePages
        loaded(renderer)
        verify(!renderer.error)
        verify(renderer.loaded)
    }

    function test_emptySourceClosesTheDocument() {
        var renderer = createRenderer({ source: fivePages })
        verify(renderer.loaded)
        renderer.source = ""
        verify(!renderer.loaded)
        verify(!renderer.error)
        verify(!button(renderer, "pageArea").visible)
    }

    function test_goToPageAndSaveCountFromOne() {
        var renderer = createRenderer({ source: fivePages })
        renderer.goToPage(3)
        compare(renderer.pageNumber, 3)
        var saved = renderer.savePageToImage()
        verify(saved.indexOf("five_page_3.png") >= 0, saved)
        renderer.goToLast()
        compare(renderer.pageNumber, 5)
        renderer.goToPrevious()
        compare(renderer.pageNumber, 4)
        renderer.goToFirst()
        renderer.goToNext()
        compare(renderer.pageNumber, 2)
    }

    function test_buttonsHideAfterADelayAndComeBackOnTouch() {
        var renderer = createRenderer({ source: fivePages, buttonsHideDelay: 50, autoHideButtons: true })
        tryCompare(renderer, "buttonsShown", false)
        var row = button(renderer, "navigationRow")
        verify(!row.enabled, "a hidden row takes no touches")
        // Long enough now for the row to come back whole.
        renderer.buttonsHideDelay = 60000
        mouseClick(renderer, 100, 300)
        tryCompare(row, "opacity", 1)
        verify(renderer.buttonsShown)
        verify(row.enabled)
        renderer.buttonsHideDelay = 50
        mouseClick(renderer, 100, 300)
        tryCompare(renderer, "buttonsShown", false)
    }
}
