import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/panels"

// The step media editor as the user works it, over the real media back-end
// and a real step node: the layout commands, the separator handles, the
// settings of the focused media and OK writing the layout into the step.
TestCase {
    id: testCase
    name: "MediaEditor"
    when: windowShown
    visible: true
    width: 1600
    height: 900

    Component {
        id: editorComponent
        MediaEditorPanel {
            parent: testCase
            x: 0
            y: 0
            width: testCase.width
            height: testCase.height
        }
    }

    SignalSpy { id: focusSpy; signalName: "sigFocusedPanelChanged" }
    SignalSpy { id: doneSpy; signalName: "settingDone" }

    function init() {
        editor.clearCalls()
        sequence.clearCalls()
    }

    function twoRowsNode(instruction) {
        compare(mediaObjects.writePicture("part.png", 400, 300), "part.png")
        var node = mediaObjects.createNode({
            template: "twoRows", sepV: 85,
            panels: [ { x: 0, y: 0, width: 100, height: 85, roles: "1T", opacity: 100 },
                      { x: 0, y: 85, width: 100, height: 15, roles: "2I", opacity: 100 } ],
            stepMedia: [ { type: "image", source: "part.png", role: "1" },
                         { type: "text", text: instruction, textSizePx: 32, role: "2" } ]
        })
        verify(node !== null)
        return node
    }

    function openEditor(node, initToDefault) {
        var panel = createTemporaryObject(editorComponent, testCase)
        verify(panel !== null)
        panel.loadData(node, null, initToDefault === true)
        panel.open()
        tryCompare(panel, "opened", true)
        settle(panel)
        doneSpy.target = panel
        doneSpy.clear()
        return panel
    }

    // The user sees the screen laid out before acting on it.
    function settle(panel) {
        waitForRendering(panel.contentItem)
    }

    function panelAt(panel, row) {
        var item = panel.panelsRepeater.itemAt(row)
        verify(item !== null, "no panel at row " + row)
        return item
    }

    function configurationAt(panel, row) {
        var item = panel.configurationsRepeater.itemAt(row)
        verify(item !== null, "no configuration at row " + row)
        return item
    }

    function visibleConfigurations(panel) {
        var rows = []
        for (var i = 0; i < panel.configurationsRepeater.count; ++i) {
            if (panel.configurationsRepeater.itemAt(i).visible)
                rows.push(i)
        }
        return rows
    }

    function templateButton(panel, displayTemplate) {
        var index = MediaConstants.getIndexOfModelTemplate(displayTemplate)
        var button = findChild(panel.templateSelector.templateButtons, "comboButton_" + index)
        verify(button !== null)
        return button
    }

    function test_stepWithoutMediaShowsTheDefaultLayout() {
        var node = mediaObjects.createNode({})
        verify(!node.mediaData.hasMedia)
        var panel = openEditor(node, true)
        var backend = panel.backend
        compare(backend.mediaTemplate, MediaConstants.CeMdtTwoRows)
        tryCompare(panel.panelsRepeater, "count", 2)
        compare(backend.focusedPanelIndex, 0)
        compare(visibleConfigurations(panel), [0])
        // A picture above with the target role, the instructions below.
        var picture = panelAt(panel, 0)
        compare(picture.media.type, MediaConstants.CeMtImage)
        compare(picture.y, 0)
        compare(picture.height, panel.displayArea.height * 0.85)
        var text = panelAt(panel, 1)
        compare(text.media.type, MediaConstants.CeMtText)
        compare(text.y, panel.displayArea.height * 0.85)
        verify(picture.isSelected)
        // The picture's settings: the media selector, no text field.
        var configuration = configurationAt(panel, 0)
        verify(configuration.mediaSelector.visible)
        verify(!configuration.instructionsField.visible)
        // The empty type is not offered.
        verify(!findChild(configuration.typeSelector, "comboButton_0").visible)
        verify(findChild(configuration.typeSelector, "comboButton_1").visible)
    }

    // The editing handles grow with the media area, never below 48 pixels.
    function test_editionButtonSize_data() {
        return [ { tag: "1000 high", area: 1000, size: 48 },
                 { tag: "1500 high", area: 1500, size: 60 },
                 { tag: "600 high", area: 600, size: 48 } ]
    }

    function test_editionButtonSize(data) {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        panel.height += data.area - panel.displayArea.height
        tryCompare(panel.displayArea, "height", data.area)
        compare(panel.backend.editionBtSize, data.size)
    }

    function test_clickFocusesARowAndShowsItsSettings() {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        focusSpy.target = panel.backend
        focusSpy.clear()
        var text = panelAt(panel, 1)
        mouseClick(text, text.width / 2, text.height / 2)
        compare(panel.backend.focusedPanelIndex, 1)
        compare(focusSpy.count, 1)
        compare(visibleConfigurations(panel), [1])
        var configuration = configurationAt(panel, 1)
        verify(configuration.instructionsField.visible)
        verify(configuration.textSizeBox.visible)
        compare(configuration.instructionsField.text, "Fit the cover")
        // The text area has the focus for a text media.
        tryVerify(function() { return configuration.instructionsField.textEditor.activeFocus })
    }

    function test_rowOutsideTheListFocusesNothing() {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        focusSpy.target = panel.backend
        focusSpy.clear()
        panel.backend.selectMediaPanel(99)
        compare(panel.backend.focusedPanelIndex, -1)
        compare(focusSpy.count, 1)
        compare(visibleConfigurations(panel), [])
        verify(!findChild(panel.contentItem, "horizontalSeparatorHandle").visible)
        verify(!findChild(panel.contentItem, "verticalSeparatorHandle").visible)
    }

    // A drag of a handle moves the separator by the whole percents dragged,
    // once, on release.
    function test_separatorDrag_data() {
        return [
            { tag: "left-right, less than half a percent", template: MediaConstants.CeMdtTwoColumns,
              handle: "horizontalSeparatorHandle", percent: 0.4, horiz: 50, verti: -1000 },
            { tag: "left-right, ten percent", template: MediaConstants.CeMdtTwoColumns,
              handle: "horizontalSeparatorHandle", percent: 10.2, horiz: 60, verti: -1000 },
            { tag: "left-right, back twenty", template: MediaConstants.CeMdtTwoColumns,
              handle: "horizontalSeparatorHandle", percent: -19.8, horiz: 30, verti: -1000 },
            { tag: "left-right, past the end", template: MediaConstants.CeMdtTwoColumns,
              handle: "horizontalSeparatorHandle", percent: 45, horiz: 90, verti: -1000 },
            { tag: "top-bottom, less than half a percent", template: MediaConstants.CeMdtTwoRows,
              handle: "verticalSeparatorHandle", percent: -0.4, horiz: -1000, verti: 85 },
            { tag: "top-bottom, up five", template: MediaConstants.CeMdtTwoRows,
              handle: "verticalSeparatorHandle", percent: -5.3, horiz: -1000, verti: 80 },
        ]
    }

    function test_separatorDrag(data) {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        var backend = panel.backend
        if (backend.mediaTemplate !== data.template) {
            mouseClick(templateButton(panel, data.template))
            compare(backend.mediaTemplate, data.template)
        }
        backend.selectMediaPanel(0)
        settle(panel)
        var handle = findChild(panel.contentItem, data.handle)
        verify(handle.visible)
        var horizontal = data.handle === "horizontalSeparatorHandle"
        var before = horizontal ? backend.horizSepPos : backend.vertiSepPos
        var area = panel.displayArea
        var centre = handle.mapToItem(area, handle.width / 2, handle.height / 2)
        compare(Math.round(horizontal ? centre.x / area.width * 100 : centre.y / area.height * 100), before)
        var pixels = data.percent * (horizontal ? area.width : area.height) / 100
        var dx = horizontal ? pixels : 0
        var dy = horizontal ? 0 : pixels
        mousePress(area, centre.x, centre.y)
        compare(backend.movingSeparator, true)
        // Nothing moves but the handle while it is dragged; the settings hide.
        compare(visibleConfigurations(panel), [])
        mouseMove(area, centre.x + dx / 2, centre.y + dy / 2)
        mouseMove(area, centre.x + dx, centre.y + dy)
        compare(horizontal ? backend.horizSepPos : backend.vertiSepPos, before)
        var dragged = handle.mapToItem(area, handle.width / 2, handle.height / 2)
        fuzzyCompare(dragged.x, centre.x + dx, 1)
        fuzzyCompare(dragged.y, centre.y + dy, 1)
        mouseRelease(area, centre.x + dx, centre.y + dy)
        compare(backend.movingSeparator, false)
        compare(backend.horizSepPos, data.horiz)
        compare(backend.vertiSepPos, data.verti)
        // The handle sits on the separator again.
        var after = handle.mapToItem(panel.displayArea, handle.width / 2, handle.height / 2)
        if (horizontal)
            compare(Math.round(after.x / panel.displayArea.width * 100), data.horiz)
        else
            compare(Math.round(after.y / panel.displayArea.height * 100), data.verti)
        compare(visibleConfigurations(panel), [0])
    }

    // The separator boxes follow the chosen template.
    function test_templateChoice_data() {
        return [
            { tag: "full", template: MediaConstants.CeMdtFull, rows: 1, horiz: false, verti: false, label: "" },
            { tag: "one column left", template: MediaConstants.CeMdtOneColumnLeft, rows: 3, horiz: true,
              verti: true, label: "UiMediaTemplateSelector_Separators" },
            { tag: "two columns", template: MediaConstants.CeMdtTwoColumns, rows: 2, horiz: true,
              verti: false, label: "UiMediaTemplateSelector_Separator" },
            { tag: "two rows", template: MediaConstants.CeMdtTwoRows, rows: 2, horiz: false,
              verti: true, label: "UiMediaTemplateSelector_Separator" },
        ]
    }

    function test_templateChoice(data) {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        if (data.template === MediaConstants.CeMdtTwoRows) {
            mouseClick(templateButton(panel, MediaConstants.CeMdtFull))
            compare(panel.backend.mediaTemplate, MediaConstants.CeMdtFull)
            settle(panel)
        }
        mouseClick(templateButton(panel, data.template))
        var backend = panel.backend
        compare(backend.mediaTemplate, data.template)
        tryCompare(panel.panelsRepeater, "count", data.rows)
        compare(panel.configurationsRepeater.count, data.rows)
        backend.selectMediaPanel(0)
        var selector = panel.templateSelector
        compare(selector.horizontalBox.visible, data.horiz)
        compare(selector.verticalBox.visible, data.verti)
        compare(findChild(panel.contentItem, "horizontalSeparatorHandle").visible, data.horiz)
        compare(findChild(panel.contentItem, "verticalSeparatorHandle").visible, data.verti)
        var label = findChild(selector, "separatorsLabel")
        compare(label.visible, data.label !== "")
        if (data.label !== "")
            compare(label.text, qsTrId(data.label))
        // The template's own button is the checked one.
        verify(templateButton(panel, data.template).checked)
        // The editor keeps the floating-panel commands hidden.
        verify(!findChild(selector, "floatingCommands").visible)
    }

    // The separator boxes set the separators, by the box's step.
    function test_separatorBoxes() {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        mouseClick(templateButton(panel, MediaConstants.CeMdtOneColumnLeft))
        var backend = panel.backend
        backend.selectMediaPanel(0)
        settle(panel)
        var horizontal = panel.templateSelector.horizontalBox
        var vertical = panel.templateSelector.verticalBox
        compare(horizontal.value, backend.horizSepPos)
        compare(vertical.value, backend.vertiSepPos)
        var before = backend.horizSepPos
        mouseClick(findChild(horizontal, "spinBoxIncrease"))
        tryCompare(backend, "horizSepPos", before + MediaConstants.C_sepStepValue)
        var verticalBefore = backend.vertiSepPos
        mouseClick(findChild(vertical, "spinBoxDecrease"))
        tryCompare(backend, "vertiSepPos", verticalBefore - MediaConstants.C_sepStepValue)
        compare(backend.horizSepPos, before + MediaConstants.C_sepStepValue)
        // A separator moved by its handle shows in its box.
        backend.moveTemplateSeparator(-10, 0)
        compare(horizontal.value, before - 5)
    }

    // Text typed just before OK is in the step all the same.
    function test_okWritesTheEditedLayoutIntoTheStep() {
        var node = twoRowsNode("Fit the cover")
        var panel = openEditor(node, false)
        var backend = panel.backend
        mouseClick(templateButton(panel, MediaConstants.CeMdtTwoColumns))
        backend.moveTemplateSeparator(10, 0)
        compare(backend.horizSepPos, 60)
        settle(panel)
        var text = panelAt(panel, 1)
        mouseClick(text, text.width / 2, text.height / 2)
        var field = configurationAt(panel, 1).instructionsField
        tryVerify(function() { return field.textEditor.activeFocus })
        keyClick(Qt.Key_End, Qt.ControlModifier)
        keyClick("!")
        verify(field.isCommitPending)
        mouseClick(findChild(panel.contentItem, "okButton"))
        compare(doneSpy.count, 1)
        var mediaData = node.mediaData
        compare(mediaData.instructionsText, "Fit the cover!")
        compare(mediaData.targetMedia.frame, Qt.rect(0, 0, 60, 100))
        compare(mediaData.instructions.frame, Qt.rect(60, 0, 40, 100))
    }

    // A template change makes the rows again: the text typed just before is kept.
    function test_templateChangeKeepsTheTypedText() {
        var node = twoRowsNode("Fit the cover")
        var panel = openEditor(node, false)
        var text = panelAt(panel, 1)
        mouseClick(text, text.width / 2, text.height / 2)
        var field = configurationAt(panel, 1).instructionsField
        tryVerify(function() { return field.textEditor.activeFocus })
        keyClick(Qt.Key_End, Qt.ControlModifier)
        keyClick("!")
        verify(field.isCommitPending)
        mouseClick(templateButton(panel, MediaConstants.CeMdtOneColumnLeft))
        compare(panel.backend.mediaTemplate, MediaConstants.CeMdtOneColumnLeft)
        tryCompare(panel.panelsRepeater, "count", 3)
        var texts = []
        for (var row = 0; row < panel.panelsRepeater.count; ++row) {
            var media = panelAt(panel, row).media
            if (media.type === MediaConstants.CeMtText)
                texts.push(media.text)
        }
        compare(texts, ["Fit the cover!"])
    }

    function test_textSettings() {
        var node = twoRowsNode("Fit the cover")
        var panel = openEditor(node, false)
        panel.backend.selectMediaPanel(1)
        settle(panel)
        var configuration = configurationAt(panel, 1)
        var media = configuration.media
        var size = configuration.textSizeBox
        compare(size.value, 32)
        compare(size.from, 16)
        compare(size.to, 128)
        mouseClick(findChild(size, "spinBoxIncrease"))
        tryCompare(media, "textSize", 40)
        var dark = findChild(configuration, "darkModeBox")
        verify(dark.visible)
        mouseClick(dark)
        compare(media.darkMode, true)
        mouseClick(findChild(panel.contentItem, "okButton"))
        compare(node.mediaData.instructions.textSize, 40)
        compare(node.mediaData.instructions.darkMode, true)
    }

    // Choosing a type sets the media's type; the text type also asks the
    // back-end to give the panel the instructions role.
    function test_typeButtons() {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        var backend = panel.backend
        backend.selectMediaPanel(1)
        settle(panel)
        var configuration = configurationAt(panel, 1)
        var textSpy = createTemporaryObject(spyComponent, testCase,
                                            { target: configuration, signalName: "activeTextType" })
        mouseClick(findChild(configuration.typeSelector,
                             "comboButton_" + MediaConstants.getIndexOfModelType(MediaConstants.CeMtImage)))
        compare(configuration.media.type, MediaConstants.CeMtImage)
        verify(configuration.mediaSelector.visible)
        verify(!configuration.instructionsField.visible)
        compare(textSpy.count, 0)
        settle(panel)
        mouseClick(findChild(configuration.typeSelector,
                             "comboButton_" + MediaConstants.getIndexOfModelType(MediaConstants.CeMtText)))
        compare(configuration.media.type, MediaConstants.CeMtText)
        compare(textSpy.count, 1)
        verify(configuration.media.panel.roles.indexOf(MediaConstants.CePrInstructions) >= 0)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_clearingAPicture() {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        panel.backend.selectMediaPanel(0)
        settle(panel)
        var configuration = configurationAt(panel, 0)
        var media = configuration.media
        compare(media.source, "part.png")
        var selector = configuration.mediaSelector
        compare(findChild(selector, "mediaFilenameField").text, "part.png")
        mouseClick(findChild(selector, "mediaFilenameArea"))
        tryCompare(selector.actionsPopup, "opened", true)
        waitForRendering(selector.actionsPopup.contentItem)
        mouseClick(findChild(selector.actionsPopup.contentItem, "clearButton"))
        compare(media.type, MediaConstants.CeMtEmpty)
        compare(media.source, "")
        tryCompare(selector.actionsPopup, "visible", false)
        // An empty media keeps its type buttons and nothing else.
        verify(configuration.visible)
        verify(!selector.visible)
        verify(!configuration.instructionsField.visible)
    }

    // A PDF page media: the renderer of its panel pages through the
    // document, and each page shown is the media's segment.
    function test_pdfPages() {
        var pdf = pdfFixture.writePdf("manual.pdf", 3)
        verify(pdf !== "")
        compare(mediaObjects.importFile(pdf, "manual.pdf"), "manual.pdf")
        var node = mediaObjects.createNode({
            template: "full",
            panels: [ { x: 0, y: 0, width: 100, height: 100, roles: "1T", opacity: 100 } ],
            stepMedia: [ { type: MediaConstants.CeMtPdfDoc, source: "manual.pdf", segment: "1", role: "1" } ]
        })
        var pdfSpy = createTemporaryObject(spyComponent, testCase, { signalName: "pdfItemSet" })
        var panel = createTemporaryObject(editorComponent, testCase)
        pdfSpy.target = panel
        panel.loadData(node, null, false)
        panel.open()
        tryCompare(panel, "opened", true)
        tryCompare(panel.panelsRepeater, "count", 1)
        var configuration = configurationAt(panel, 0)
        compare(configuration.media.type, MediaConstants.CeMtPdfDoc)
        tryVerify(function() { return pdfSpy.count > 0 })
        compare(pdfSpy.signalArguments[pdfSpy.count - 1][1], 0)
        tryVerify(function() { return configuration.pdfItem !== null && configuration.pdfItem.loaded })
        compare(configuration.pdfItem, panelAt(panel, 0).mediaView.contentItem)
        // Only PDF pages may replace a PDF page.
        verify(configuration.mediaSelector.visible)
        compare(configuration.mediaSelector.allowImage, false)
        var navigation = findChild(configuration, "pdfNavigation")
        verify(navigation.visible)
        settle(panel)
        mouseClick(findChild(navigation, "pdfNextButton"))
        tryCompare(configuration.media, "segment", "2")
        mouseClick(findChild(navigation, "pdfLastButton"))
        tryCompare(configuration.media, "segment", "3")
        verify(!findChild(navigation, "pdfNextButton").enabled)
        mouseClick(findChild(navigation, "pdfPreviousButton"))
        tryCompare(configuration.media, "segment", "2")
        mouseClick(findChild(navigation, "pdfFirstButton"))
        tryCompare(configuration.media, "segment", "1")
        verify(!findChild(navigation, "pdfFirstButton").enabled)
    }

    function test_escapeCloses() {
        var panel = openEditor(twoRowsNode("Fit the cover"), false)
        keyClick(Qt.Key_Escape)
        tryCompare(panel, "visible", false)
        compare(doneSpy.count, 0)
    }

    // The settings of one media on their own, by the media's type.
    Component {
        id: configurationComponent
        MediaConfiguration {
            width: 400
        }
    }

    function makeConfiguration(media, roles) {
        var item = mediaObjects.createMedia(media, { x: 0, y: 0, width: 100, height: 100, roles: roles,
                                                     opacity: 100 })
        verify(item !== null)
        var configuration = createTemporaryObject(configurationComponent, testCase, { media: item })
        verify(configuration !== null)
        waitForRendering(configuration)
        return configuration
    }

    function test_fieldsByType_data() {
        return [
            { tag: "empty", media: { type: 0 }, roles: "1", fields: [] },
            { tag: "text", media: { type: 1, text: "Fit", textSizePx: 48 }, roles: "1I",
              fields: ["instructionsField", "textSizeBox", "darkModeBox"] },
            { tag: "picture", media: { type: 2, source: "part.png" }, roles: "1T", fields: ["UiMediaSelector"] },
            { tag: "PDF page", media: { type: 4, source: "manual.pdf" }, roles: "1T",
              fields: ["UiMediaSelector", "pdfNavigation"] },
            { tag: "video", media: { type: 3, source: "clip.mp4" }, roles: "1",
              fields: ["videoSelector", "repeatBox", "segmentField"] },
        ]
    }

    function test_fieldsByType(data) {
        var configuration = makeConfiguration(data.media, data.roles)
        compare(configuration.mediaType, data.media.type)
        verify(configuration.visible)
        verify(findChild(configuration, "mediaTypeLabel").visible)
        compare(findChild(configuration, "mediaTypeLabel").text, qsTrId("MediaConfiguration_Media_type"))
        var all = ["instructionsField", "textSizeBox", "darkModeBox", "UiMediaSelector", "pdfNavigation",
                   "videoSelector", "repeatBox", "segmentField"]
        for (var i = 0; i < all.length; ++i)
            compare(findChild(configuration, all[i]).visible, data.fields.indexOf(all[i]) >= 0, all[i])
    }

    function test_withoutMediaHidden() {
        var configuration = createTemporaryObject(configurationComponent, testCase, {})
        compare(configuration.visible, false)
    }

    // A size of the older percent form stays as it is.
    function test_textSize_data() {
        return [ { tag: "pixel size", media: { type: 1, text: "Fit", textSizePx: 48 }, enabled: true, after: 56 },
                 { tag: "legacy size", media: { type: 1, text: "Fit", size: 50 }, enabled: false, after: 50 } ]
    }

    function test_textSize(data) {
        var configuration = makeConfiguration(data.media, "1I")
        var box = configuration.textSizeBox
        compare(box.enabled, data.enabled)
        compare(configuration.media.isLegacyTextSize, !data.enabled)
        mouseClick(findChild(box, "spinBoxIncrease"))
        if (data.enabled)
            tryCompare(configuration.media, "textSize", data.after)
        else
            verify(!box.isSignalPending)
        compare(configuration.media.textSize, data.after)
        compare(configuration.media.isLegacyTextSize, !data.enabled)
    }

    function test_videoSettings() {
        var configuration = makeConfiguration({ type: 3, source: "clip.mp4" }, "1")
        var media = configuration.media
        tryVerify(function() { return findChild(configuration, "videoSelector").activeFocus })
        mouseClick(findChild(configuration, "repeatBox"))
        compare(media.loopPlay, true)
        var segment = findChild(configuration, "segmentField")
        mouseClick(segment)
        keyClick("5")
        tryCompare(media, "segment", "5")
        compare(media.source, "clip.mp4")
    }
}
