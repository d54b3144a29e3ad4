import QtQuick 2.15
import QtTest 1.15
import QtMultimedia 5.15
import App 1.0
import "qrc:/widgets"
import "qrc:/panels"

// The views of a step's media over real media items of a sequence whose
// media folder holds real pictures and PDF files: validity, the painted
// frame the targets are placed on, texts, PDF pages, external pictures,
// and the panel placed from its percent frame.
TestCase {
    id: testCase
    name: "MediaViews"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: viewComponent
        UiMediaView {
            width: 400
            height: 400
        }
    }

    Component {
        id: countingViewComponent
        UiMediaView {
            property int successes: 0
            property int failures: 0
            width: 400
            height: 400
            onLoaded: doneOk ? ++successes : ++failures
        }
    }

    Component {
        id: areaComponent
        Item {
            property alias panel: mediaPanel
            width: 1000
            height: 600
            MediaPanel {
                id: mediaPanel
                boundaryItem: parent
            }
        }
    }

    Component {
        id: barePanelComponent
        MediaPanel {}
    }

    SignalSpy { id: loadedSpy; signalName: "loaded" }
    SignalSpy { id: pdfSpy; signalName: "refreshPdfItem" }
    SignalSpy { id: paintedSpy; signalName: "contentPainted" }
    SignalSpy { id: destroyedSpy; signalName: "contentDestroyed" }

    function init() {
        loadedSpy.clear()
        pdfSpy.clear()
        paintedSpy.clear()
        destroyedSpy.clear()
    }

    function media(map, panel) {
        var created = mediaObjects.createMedia(map, panel === undefined ? {} : panel)
        verify(created !== null)
        return created
    }

    function pdfFile(name, pages) {
        var path = pdfFixture.writePdf(name, pages)
        verify(path !== "")
        return mediaObjects.importFile(path, name)
    }

    // A view whose signals are watched from before its media is set: some
    // contents are ready as soon as they are made.
    function view(properties) {
        var shownMedia = properties.media
        var others = {}
        for (var key in properties) {
            if (key !== "media")
                others[key] = properties[key]
        }
        var created = createTemporaryObject(viewComponent, testCase, others)
        verify(created !== null)
        loadedSpy.target = created
        pdfSpy.target = created
        paintedSpy.target = created
        destroyedSpy.target = created
        if (shownMedia !== undefined)
            created.media = shownMedia
        return created
    }

    function compareFrame(frame, x, y, width, height) {
        fuzzyCompare(frame.x, x, 0.5, "x")
        fuzzyCompare(frame.y, y, 0.5, "y")
        fuzzyCompare(frame.width, width, 0.5, "width")
        fuzzyCompare(frame.height, height, 0.5, "height")
    }

    // -- What a media view shows ---------------------------------------------

    function test_validity_data() {
        mediaObjects.writePicture("valid.png", 40, 30)
        var clip = pdfFixture.writeFile("clip.mp4", "not really a film")
        mediaObjects.importFile(clip, "clip.mp4")
        pdfFile("manual.pdf", 2)
        return [
            { tag: "empty", map: { type: MediaConstants.CeMtEmpty }, valid: false, content: "" },
            { tag: "text", map: { type: "text", text: "Tighten the screws" }, valid: true, content: "mediaText" },
            { tag: "text without text", map: { type: "text", text: "" }, valid: false, content: "mediaText" },
            { tag: "picture", map: { type: "image", source: "valid.png" }, valid: true, content: "mediaImage" },
            { tag: "picture without file", map: { type: "image", source: "missing.png" }, valid: false, content: "mediaImage" },
            { tag: "picture leading outside", map: { type: "image", source: "../valid.png" }, valid: false, content: "mediaImage" },
            { tag: "video", map: { type: MediaConstants.CeMtVideo, source: "clip.mp4" }, valid: true, content: "mediaVideo" },
            { tag: "video without file", map: { type: MediaConstants.CeMtVideo, source: "missing.mp4" }, valid: false, content: "" },
            { tag: "pdf", map: { type: MediaConstants.CeMtPdfDoc, source: "manual.pdf" }, valid: true, content: "mediaPdf" },
            { tag: "pdf without file", map: { type: MediaConstants.CeMtPdfDoc, source: "missing.pdf" }, valid: false, content: "mediaPdf" },
        ]
    }

    function test_validity(data) {
        var shown = view({ media: media(data.map) })
        compare(shown.objectName, "UiMediaView")
        compare(shown.isValid, data.valid)
        var content = shown.contentItem
        if (data.content === "") {
            compare(content, null)
        } else {
            verify(content !== null)
            compare(content.objectName, data.content)
        }
    }

    function test_nullMediaIsInvalid() {
        var shown = view({})
        compare(shown.isValid, false)
        compare(shown.contentItem, null)
    }

    // A picture fitted into the view keeps its ratio; the frame of what is
    // painted is centred, and the targets are placed on it.
    function test_pictureFrame_data() {
        return [
            { tag: "wide picture", picture: [200, 100], view: [400, 400], frame: [0, 100, 400, 200] },
            { tag: "tall picture", picture: [100, 200], view: [400, 300], frame: [125, 0, 150, 300] },
            { tag: "small picture scaled up", picture: [20, 10], view: [300, 300], frame: [0, 75, 300, 150] },
            { tag: "same ratio", picture: [80, 60], view: [400, 300], frame: [0, 0, 400, 300] },
        ]
    }

    function test_pictureFrame(data) {
        var name = "frame_" + data.picture[0] + "x" + data.picture[1] + ".png"
        compare(mediaObjects.writePicture(name, data.picture[0], data.picture[1]), name)
        var shown = view({ media: media({ type: "image", source: name }), width: data.view[0], height: data.view[1] })
        loadedSpy.wait(5000)
        compare(loadedSpy.signalArguments[0][0], true)
        var picture = findChild(shown, "mediaPicture")
        compare(picture.status, Image.Ready)
        tryVerify(function () { return shown.targetsFrameItem.width > 0 })
        compareFrame(shown.targetsFrameItem, data.frame[0], data.frame[1], data.frame[2], data.frame[3])
        compareFrame(shown.targetsFrame, data.frame[0], data.frame[1], data.frame[2], data.frame[3])
        verify(paintedSpy.count > 0)

        // The frame follows the view's size.
        shown.width = data.view[0] * 2
        shown.height = data.view[1] * 2
        compareFrame(shown.targetsFrameItem, data.frame[0] * 2, data.frame[1] * 2, data.frame[2] * 2, data.frame[3] * 2)
    }

    function test_pictureThatIsNoPictureFailsToLoad() {
        var path = pdfFixture.writeFile("broken.png", "this is no picture")
        mediaObjects.importFile(path, "broken.png")
        var shown = view({ media: media({ type: "image", source: "broken.png" }) })
        // The file is there: the media is valid, but its content fails to load.
        compare(shown.isValid, true)
        loadedSpy.wait(5000)
        compare(loadedSpy.signalArguments[0][0], false)
    }

    function test_missingFileFailsToLoad_data() {
        return [
            { tag: "picture", type: MediaConstants.CeMtImage, source: "nowhere.png" },
            { tag: "video", type: MediaConstants.CeMtVideo, source: "nowhere.mp4" },
        ]
    }

    function test_missingFileFailsToLoad(data) {
        var shown = view({ media: media({ type: data.type, source: data.source }) })
        compare(shown.isValid, false)
        tryCompare(loadedSpy, "count", 1)
        compare(loadedSpy.signalArguments[0][0], false)
        // Told once, also by a view made with its media.
        var made = createTemporaryObject(countingViewComponent, testCase,
                                         { media: media({ type: data.type, source: data.source }) })
        tryCompare(made, "failures", 1)
        wait(50)
        compare(made.failures, 1)
        compare(made.successes, 0)
    }

    // Text sizes: a size in pixels is kept below 90 % of the view's height;
    // a legacy size is a percent of the view's height, at most 12 base heights.
    function test_textSize_data() {
        return [
            { tag: "pixels", map: { textSizePx: 64 }, height: 400, pixels: 64 },
            { tag: "pixels in a low view", map: { textSizePx: 64 }, height: 50, pixels: 45 },
            { tag: "legacy percent", map: { size: 10 }, height: 400, pixels: 40 },
            { tag: "legacy percent capped", map: { size: 50 }, height: 400, pixels: 12 * Style.baseHeight },
        ]
    }

    function test_textSize(data) {
        var map = { type: "text", text: "Check the seal" }
        for (var key in data.map)
            map[key] = data.map[key]
        var shown = view({ media: media(map), height: data.height })
        var text = findChild(shown, "mediaTextEdit")
        compare(text.text, "Check the seal")
        compare(text.readOnly, true)
        compare(text.wrapMode, TextEdit.Wrap)
        fuzzyCompare(text.font.pixelSize, data.pixels, 1)
        compare(loadedSpy.count, 1)
        compare(loadedSpy.signalArguments[0][0], true)
    }

    function test_textColours_data() {
        return [
            { tag: "light", dark: false, background: Style.media.lightBackgroundColor, foreground: Style.media.lightForegroundColor },
            { tag: "dark", dark: true, background: Style.media.darkBackgroundColor, foreground: Style.media.darkForegroundColor },
        ]
    }

    function test_textColours(data) {
        var shown = view({ media: media({ type: "text", text: "Mind the cable", dark: data.dark, textSizePx: 32 }) })
        verify(Qt.colorEqual(shown.color, data.background))
        verify(Qt.colorEqual(findChild(shown, "mediaTextEdit").color, data.foreground))
    }

    // A long instruction wraps and scrolls from the top.
    function test_longTextScrolls() {
        var lines = []
        for (var i = 0; i < 60; ++i)
            lines.push("Line " + i + " of a long instruction that the operator reads to the end")
        var shown = view({ media: media({ type: "text", text: lines.join("\n"), textSizePx: 32 }), height: 200 })
        var flickable = findChild(shown, "mediaText")
        verify(flickable.contentHeight > flickable.height)
        compare(flickable.contentY, 0)
        flickable.contentY = 100
        compare(flickable.contentY, 100)
    }

    function test_textChangeFollowsTheMedia() {
        var item = media({ type: "text", text: "First", textSizePx: 32 })
        var shown = view({ media: item })
        item.text = ""
        compare(shown.isValid, false)
        item.text = "Second"
        compare(findChild(shown, "mediaTextEdit").text, "Second")
        compare(shown.isValid, true)
        // Another type gives another content; the old one is told gone.
        compare(mediaObjects.writePicture("after.png", 10, 10), "after.png")
        item.source = "after.png"
        item.type = MediaConstants.CeMtImage
        compare(destroyedSpy.count, 1)
        compare(shown.contentItem.objectName, "mediaImage")
    }

    // -- PDF pages -----------------------------------------------------------

    function test_pdfPageOfTheSegment() {
        var name = pdfFile("steps.pdf", 3)
        var shown = view({ media: media({ type: MediaConstants.CeMtPdfDoc, source: name, segment: "2" }), panelIndex: 4 })
        loadedSpy.wait(5000)
        compare(loadedSpy.signalArguments[0][0], true)
        var pdf = findChild(shown, "mediaPdf")
        compare(pdf.showButtons, false)
        compare(pdf.limitToSegment, true)
        compare(pdf.pageCount, 3)
        compare(pdf.visiblePageCount, 1)
        compare(pdf.pageNumber, 2)
        // The editor is handed the document item with the panel's row.
        compare(pdfSpy.count, 1)
        compare(pdfSpy.signalArguments[0][0], pdf)
        compare(pdfSpy.signalArguments[0][1], 4)
        // The targets frame is the painted page, centred in the view.
        tryVerify(function () { return pdf.paintedWidth > 0 })
        var frame = shown.targetsFrameItem
        fuzzyCompare(frame.width, pdf.paintedWidth, 0.5)
        fuzzyCompare(frame.height, pdf.paintedHeight, 0.5)
        fuzzyCompare(frame.x + frame.width / 2, shown.width / 2, 1)
        fuzzyCompare(frame.y + frame.height / 2, shown.height / 2, 1)
        verify(frame.width < shown.width)
    }

    // Choosing the segment shows every page, opening on the segment's page.
    function test_pdfSegmentEditing() {
        var name = pdfFile("all.pdf", 4)
        var shown = view({ media: media({ type: MediaConstants.CeMtPdfDoc, source: name, segment: "3" }), editMediaSegment: true })
        loadedSpy.wait(5000)
        var pdf = findChild(shown, "mediaPdf")
        compare(pdf.limitToSegment, false)
        compare(pdf.visiblePageCount, 4)
        compare(pdf.pageNumber, 3)
        shown.editMediaSegment = false
        compare(pdf.visiblePageCount, 1)
        compare(pdf.pageNumber, 3)
        pdf.goToFirst()
        shown.editMediaSegment = true
        compare(pdf.pageNumber, 3)
    }

    function test_pdfThatIsNoPdfFailsToLoad() {
        var path = pdfFixture.writeFile("fake.pdf", "no document here")
        mediaObjects.importFile(path, "fake.pdf")
        var shown = view({ media: media({ type: MediaConstants.CeMtPdfDoc, source: "fake.pdf" }) })
        tryCompare(loadedSpy, "count", 1)
        compare(loadedSpy.signalArguments[0][0], false)
        compare(pdfSpy.count, 0)
    }

    // -- Videos: no playback offscreen, only validity and geometry -------------

    function test_videoFillsTheView() {
        var clip = pdfFixture.writeFile("loop.mp4", "not really a film")
        mediaObjects.importFile(clip, "loop.mp4")
        var shown = view({ media: media({ type: MediaConstants.CeMtVideo, source: "loop.mp4", repeat: true }), width: 320, height: 240 })
        compare(shown.isValid, true)
        var video = findChild(shown, "mediaVideo")
        verify(video !== null)
        compare(video.width, 320)
        compare(video.height, 240)
        compare(video.loopPlay, true)
    }

    // A file that is no film fails however the player tells it, and is told once.
    function test_videoThatIsNoFilmFailsOnce() {
        var clip = pdfFixture.writeFile("noise.mp4", "not really a film")
        mediaObjects.importFile(clip, "noise.mp4")
        var made = createTemporaryObject(countingViewComponent, testCase,
                                         { media: media({ type: MediaConstants.CeMtVideo, source: "noise.mp4" }) })
        compare(made.isValid, true)
        var player = findChild(made, "mediaVideo").player
        if (player.availability !== MediaPlayer.Available)
            skip("no media service to read the file")
        tryVerify(function () { return player.error !== MediaPlayer.NoError }, 10000)
        tryCompare(made, "failures", 1)
        wait(100)
        compare(made.failures, 1)
        compare(made.successes, 0)
    }

    // -- External pictures -----------------------------------------------------

    function test_externalPictureBadge_data() {
        return [
            { tag: "own picture", external: false, unavailable: false, badge: false },
            { tag: "external picture", external: true, unavailable: false, badge: true,
              icon: "icon-chain", text: "MediaPanel_External_media", colour: Style.foregroundColor },
            { tag: "external picture unavailable", external: true, unavailable: true, badge: true,
              icon: "icon-unlink", text: "MediaPanel_External_media_unavailable", colour: Style.paletteColorLightRed },
        ]
    }

    function test_externalPictureBadge(data) {
        var name = "external_" + data.unavailable + ".png"
        compare(mediaObjects.writePicture(name, 30, 30, "green", data.unavailable), name)
        var item = media({ type: "image", source: name, externalMedia: data.external })
        // The editor checks the external source whenever it is set.
        var shown = view({ media: item, editable: true })
        item.source = ""
        item.source = name
        compare(item.isNonAvailableExternalMedia, data.unavailable)
        var badge = findChild(shown, "externalMediaBadge")
        compare(badge.visible, data.badge)
        if (!data.badge)
            return
        compare(findChild(badge, "externalMediaGlyph").name, data.icon)
        var text = findChild(badge, "externalMediaText")
        compare(text.text, qsTrId(data.text))
        verify(Qt.colorEqual(text.color, data.colour))
        compare(badge.x, Style.baseHeight)
        compare(badge.y, Style.baseHeight)
    }

    // -- The panel placed in the media area --------------------------------------

    function test_panelGeometry_data() {
        return [
            { tag: "instructions row", frame: [0, 85, 100, 15], geometry: [0, 510, 1000, 90] },
            { tag: "full", frame: [0, 0, 100, 100], geometry: [0, 0, 1000, 600] },
            { tag: "right column", frame: [50, 0, 50, 85], geometry: [500, 0, 500, 510] },
        ]
    }

    function test_panelGeometry(data) {
        var area = createTemporaryObject(areaComponent, testCase)
        var panel = area.panel
        compare(panel.objectName, "MediaPanel")
        panel.media = media({ type: "text", text: "Instructions" },
                            { x: data.frame[0], y: data.frame[1], width: data.frame[2], height: data.frame[3],
                              roles: "2I", opacity: 100 })
        compare(panel.x, data.geometry[0])
        compare(panel.y, data.geometry[1])
        compare(panel.width, data.geometry[2])
        compare(panel.height, data.geometry[3])
        compare(panel.opacity, 1)
        // The view fills the panel less its margins.
        var shown = panel.mediaView
        compare(shown.x, panel.margins)
        compare(shown.width, data.geometry[2] - 2 * panel.margins)
        compare(panel.margins, Style.baseWidth / 2)

        // The panel follows its frame and the area.
        panel.panel.x = data.frame[0] + 5
        compare(panel.x, (data.frame[0] + 5) * 10)
        compare(panel.width, panel.panel.width * 10)
        area.height = 300
        compare(panel.y, data.frame[1] * 3)
        compare(panel.height, data.frame[3] * 3)
    }

    function test_panelOpacityAndNoBoundary() {
        var panel = createTemporaryObject(barePanelComponent, testCase)
        compare(panel.width, 0)
        compare(panel.isSelected, false)
        panel.media = media({ type: "image", source: "nothing.png" },
                            { x: 20, y: 10, width: 50, height: 40, roles: "1", opacity: 40 })
        // Without a media area, its width and height count as 1.
        compare(panel.x, 0.2)
        compare(panel.y, 0.1)
        compare(panel.width, 0.5)
        compare(panel.opacity, 0.4)
        // Outside the editor the view takes the panel's opacity as it is,
        // and clips what it shows.
        compare(panel.mediaView.opacity, 1)
        compare(panel.mediaView.clip, true)
    }

    // Outside the editor only floating panels are outlined, thin; an
    // invalid media there keeps the foreground colour.
    function test_panelOutlineInProduction_data() {
        return [
            { tag: "template panel", floating: false, text: "Text", visible: false },
            { tag: "floating panel", floating: true, text: "Text", visible: true, colour: Style.foregroundColor },
            { tag: "floating panel without text", floating: true, text: "", visible: true, colour: Style.foregroundColor },
        ]
    }

    function test_panelOutlineInProduction(data) {
        var area = createTemporaryObject(areaComponent, testCase)
        var panel = area.panel
        panel.media = media({ type: "text", text: data.text, textSizePx: 32 },
                            { x: 10, y: 10, width: 30, height: 30, roles: "I", opacity: 100, floating: data.floating })
        compare(panel.panel.floating, data.floating)
        var outline = findChild(panel, "panelFrame")
        compare(outline.visible, data.visible)
        if (!data.visible)
            return
        compare(outline.border.width, Style.baseHeight / 4)
        verify(Qt.colorEqual(outline.border.color, data.colour))
        // No number and no handles outside the editor, and a click is no
        // editing click.
        compare(findChild(panel, "panelNumber").visible, false)
        compare(findChild(panel, "moveHandle"), null)
        var clicks = 0
        var count = function () { ++clicks }
        panel.clicked.connect(count)
        panel.doubleClicked.connect(count)
        mouseClick(panel)
        mouseDoubleClickSequence(panel)
        compare(clicks, 0)
    }
}
