import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/panels"

// The media section of the step forms and its picture chooser, as the
// user works them: the button that opens the full editor, the direct
// fields writing the step's instruction and target picture, and the
// choices of a picture or of a PDF page, from the station or linked from a
// share. "editor" and "sequence" are the test's recording stand-ins; the
// step nodes, their media and the PDF pages are real.
TestCase {
    id: testCase
    name: "MediaSection"
    when: windowShown
    visible: true
    width: 1600
    height: 900

    Component {
        id: sectionComponent
        UiMediaSection {
            width: 800
        }
    }

    Component {
        id: selectorComponent
        UiMediaSelector {
            width: 600
            fileBrowserSource: Qt.resolvedUrl("FakeFileBrowserPanel.qml")
            pdfImportSource: Qt.resolvedUrl("FakePdfImportPanel.qml")
            pdfImportPreviewSource: Qt.resolvedUrl("FakePdfImportPanel.qml")
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        editor.clearCalls()
        sequence.clearCalls()
        directories.externalAliasesCount = 0
        application.isEditorOnly = false
    }

    function pictureNode() {
        compare(mediaObjects.writePicture("part.png", 400, 300), "part.png")
        return mediaObjects.createNode({
            template: "twoRows", sepV: 85,
            panels: [ { x: 0, y: 0, width: 100, height: 85, roles: "1T", opacity: 100 },
                      { x: 0, y: 85, width: 100, height: 15, roles: "2I", opacity: 100 } ],
            stepMedia: [ { type: "image", source: "part.png", role: "1" },
                         { type: "text", text: "Fit the cover", textSizePx: 32, role: "2" } ]
        })
    }

    function makeSection(properties, node) {
        var section = createTemporaryObject(sectionComponent, testCase, properties)
        verify(section !== null)
        if (node !== undefined)
            section.loadData(node, null)
        waitForRendering(section)
        return section
    }

    // The list of choices as the user sees it, laid out.
    function openedActions(selector) {
        tryCompare(selector.actionsPopup, "opened", true)
        waitForRendering(selector.actionsPopup.contentItem)
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    // Button mode: the step without media starts from the default layout,
    // and OK brings the section back to its step.
    function test_buttonOpensTheEditor() {
        var node = mediaObjects.createNode({})
        var section = makeSection({}, node)
        var button = findChild(section, "manageMediaButton")
        verify(button.visible)
        compare(button.title, qsTrId("UiMediaSection_Add_media"))
        compare(button.iconName, "icon-picture")
        verify(!findChild(section, "directFields").visible)
        mouseClick(button)
        var panel = section.mediaEditor
        verify(panel !== null)
        tryCompare(panel, "opened", true)
        compare(panel.width, testCase.Window.window.width)
        compare(panel.height, testCase.Window.window.height)
        // The default layout, with the first panel focused.
        compare(panel.backend.mediaTemplate, MediaConstants.CeMdtTwoRows)
        tryCompare(panel.panelsRepeater, "count", 2)
        compare(panel.backend.focusedPanelIndex, 0)
        waitForRendering(panel.contentItem)
        mouseClick(findChild(panel.contentItem, "okButton"))
        compare(section.mediaEditor, null)
        tryVerify(function() { return panel === null || !panel.visible })
        compare(editor.calls, ["checkProjectModified()"])
        verify(node.mediaData.hasMedia)
        compare(button.title, qsTrId("UiMediaSection_Manage_media"))
    }

    // A step with media opens on its own layout.
    function test_buttonOnAStepWithMedia() {
        var node = pictureNode()
        var section = makeSection({}, node)
        var button = findChild(section, "manageMediaButton")
        compare(button.title, qsTrId("UiMediaSection_Manage_media"))
        mouseClick(button)
        var panel = section.mediaEditor
        tryCompare(panel, "opened", true)
        compare(panel.backend.mediaTemplate, MediaConstants.CeMdtTwoRows)
        compare(panel.panelsRepeater.itemAt(1).media.text, "Fit the cover")
        keyClick(Qt.Key_Escape)
        tryCompare(section, "mediaEditor", null)
        compare(editor.calls, [])
        // The button opens the editor again.
        mouseClick(button)
        verify(section.mediaEditor !== null)
        tryCompare(section.mediaEditor, "opened", true)
        waitForRendering(section.mediaEditor.contentItem)
        mouseClick(findChild(section.mediaEditor.contentItem, "okButton"))
        compare(section.mediaEditor, null)
        compare(editor.calls, ["checkProjectModified()"])
    }

    function test_sectionShownOnlyWithMedia_data() {
        return [ { tag: "enabled", enable: true }, { tag: "disabled", enable: false } ]
    }

    function test_sectionShownOnlyWithMedia(data) {
        var section = makeSection({ enableMedia: data.enable }, pictureNode())
        compare(section.visible, data.enable)
    }

    // loadData takes a step node and an action only when they are ones.
    function test_loadDataTakesOnlyNodesAndActions() {
        var node = pictureNode()
        var media = mediaObjects.createMedia({ type: "text", text: "x" })
        var section = makeSection({ noTemplateMode: true })
        section.loadData(media, node)
        compare(section.node, null)
        compare(section.action, null)
        // Without a step there is nothing to edit.
        compare(findChild(section, "manageMediaButton").enabled, false)
        section.loadData(node, null)
        compare(section.node, node)
        compare(section.instructionsField.text, "Fit the cover")
        section.clear()
        compare(section.node, null)
        compare(section.instructionsField.text, "")
    }

    // Direct fields: typing an instruction into a step without media makes
    // its instructions media.
    function test_typingAnInstructionIntoAStepWithoutMedia() {
        var node = mediaObjects.createNode({})
        var section = makeSection({ noTemplateMode: true }, node)
        var changes = spy(section, "nodeValueChanged")
        verify(node.mediaData.instructions === null)
        var field = section.instructionsField
        mouseClick(field, field.width / 2, field.height / 2)
        keyClick("F")
        keyClick("i")
        keyClick("t")
        tryCompare(changes, "count", 1)
        compare(changes.signalArguments[0][0], "text")
        compare(changes.signalArguments[0][1], "Fit")
        verify(node.mediaData.instructions !== null)
        compare(node.mediaData.instructionsText, "Fit")
        // No picture was asked for: no target media.
        verify(node.mediaData.targetMedia === null)
    }

    // One section serves every step the user selects in turn: a text typed
    // into a step stays that step's, whether or not its pause had passed,
    // and the next step shows and takes its own text.
    function test_nextStepKeepsItsOwnInstruction_data() {
        return [ { tag: "still typing", waitForCommit: false },
                 { tag: "text committed", waitForCommit: true } ]
    }

    function test_nextStepKeepsItsOwnInstruction(data) {
        var first = pictureNode()
        var second = mediaObjects.createNode({})
        var section = makeSection({ noTemplateMode: true }, first)
        var changes = spy(section, "nodeValueChanged")
        var field = section.instructionsField
        mouseClick(field, field.width / 2, field.height / 2)
        tryCompare(field.textEditor, "activeFocus", true)
        keyClick("X")
        var typed = field.textEditor.text
        verify(typed !== "Fit the cover" && typed.indexOf("X") >= 0, typed)
        if (data.waitForCommit)
            tryCompare(changes, "count", 1)

        // As the step view does when another step is selected.
        section.clear()
        section.loadData(second, null)
        compare(first.mediaData.instructionsText, typed)
        verify(second.mediaData.instructions === null)
        compare(field.textEditor.text, "")

        mouseClick(field, field.width / 2, field.height / 2)
        tryCompare(field.textEditor, "activeFocus", true)
        keyClick("G")
        keyClick("o")
        tryCompare(second.mediaData, "instructionsText", "Go")
        compare(first.mediaData.instructionsText, typed)

        section.clear()
        section.loadData(first, null)
        compare(field.textEditor.text, typed)
        compare(second.mediaData.instructionsText, "Go")
    }

    // Direct fields: the type buttons, without the text type, and the
    // chooser shown for pictures.
    function test_directTypeChoice() {
        var node = mediaObjects.createNode({})
        var section = makeSection({ noTemplateMode: true }, node)
        var changes = spy(section, "nodeValueChanged")
        var types = section.typeSelector
        verify(types.visible)
        verify(!findChild(types, "comboButton_" + MediaConstants.getIndexOfModelType(MediaConstants.CeMtText)).visible)
        verify(!section.mediaSelector.visible)
        mouseClick(findChild(types, "comboButton_" + MediaConstants.getIndexOfModelType(MediaConstants.CeMtImage)))
        compare(changes.count, 1)
        compare(changes.signalArguments[0][0], "type")
        compare(changes.signalArguments[0][1], MediaConstants.CeMtImage)
        verify(node.mediaData.targetMedia !== null)
        compare(node.mediaData.targetMedia.type, MediaConstants.CeMtImage)
        verify(section.mediaSelector.visible)
        // The same type again changes nothing.
        mouseClick(findChild(types, "comboButton_" + MediaConstants.getIndexOfModelType(MediaConstants.CeMtImage)))
        compare(changes.count, 1)
    }

    function test_chooserWithoutTypeSelector() {
        var section = makeSection({ noTemplateMode: true, showTypeSelector: false }, mediaObjects.createNode({}))
        verify(!section.typeSelector.visible)
        verify(section.mediaSelector.visible)
    }

    // A type change resets what the former type showed.
    function test_typeChangeResetsTheMediaFields() {
        var node = pictureNode()
        var section = makeSection({ noTemplateMode: true }, node)
        var target = node.mediaData.targetMedia
        compare(target.source, "part.png")
        tryCompare(section.preview, "visible", true)
        compare(section.preview.width, 800 * 0.4)
        var changes = spy(section, "nodeValueChanged")
        mouseClick(findChild(section.typeSelector,
                             "comboButton_" + MediaConstants.getIndexOfModelType(MediaConstants.CeMtEmpty)))
        compare(target.type, MediaConstants.CeMtEmpty)
        compare(target.source, "")
        compare(target.segment, "")
        compare(target.loopPlay, false)
        compare(changes.count, 1)
        tryCompare(section.preview, "visible", false)
    }

    // Clearing the picture of the step: empty type, empty name.
    function test_clearingThePicture() {
        var node = pictureNode()
        var section = makeSection({ noTemplateMode: true }, node)
        var selector = section.mediaSelector
        var changes = spy(section, "nodeValueChanged")
        var target = node.mediaData.targetMedia
        mouseClick(findChild(selector, "mediaFilenameArea"))
        openedActions(selector)
        mouseClick(findChild(selector.actionsPopup.contentItem, "clearButton"))
        // An empty media shows no target any more.
        compare(node.mediaData.targetMedia, null)
        compare(node.mediaData.targetMediaSource, "")
        compare(target.type, MediaConstants.CeMtEmpty)
        compare(target.source, "")
        compare(findChild(selector, "mediaFilenameField").text, "")
        compare(changes.signalArguments[0][0], "type")
        compare(changes.signalArguments[0][1], MediaConstants.CeMtEmpty)
        compare(sequence.calls, [])
    }

    // A picture chosen in direct mode becomes the step's target picture.
    function test_directPictureChoice() {
        var node = mediaObjects.createNode({})
        var section = makeSection({ noTemplateMode: true, showTypeSelector: false }, node)
        var selector = section.mediaSelector
        selector.fileBrowserSource = Qt.resolvedUrl("FakeFileBrowserPanel.qml")
        compare(mediaObjects.writePicture("cover.png", 40, 30), "cover.png")
        mouseClick(findChild(selector, "mediaFilenameArea"))
        openedActions(selector)
        mouseClick(findChild(selector.actionsPopup.contentItem, "pictureButton"))
        selector.fileBrowser.selectionDone({ fFPth: "/data/media/cover.png", fPath: "/data/media/", name: "cover.png" })
        var target = node.mediaData.targetMedia
        verify(target !== null)
        compare(target.type, MediaConstants.CeMtImage)
        compare(target.source, "cover.png")
        compare(target.isExternalMedia, false)
        compare(sequence.calls, ["addMediaFile(/data/media/cover.png)"])
        compare(editor.calls, ["deleteExternalLink(cover.png)"])
        tryCompare(section.preview, "visible", true)
    }

    // The chooser's actions, by what it allows and what the folders hold.
    function test_selectorActions_data() {
        return [
            { tag: "pictures and PDF, no share", props: { allowExternalFilesOnly: true }, aliases: 0, filename: "",
              shown: ["pictureButton", "externalPictureButton", "pdfButton", "externalPdfButton"],
              hidden: ["clearButton"], disabled: ["externalPictureButton", "externalPdfButton"] },
            { tag: "with a share and a file", props: { allowExternalFilesOnly: true }, aliases: 1,
              filename: "a.png", shown: ["clearButton", "pictureButton", "externalPictureButton", "pdfButton",
                                         "externalPdfButton"], hidden: [], disabled: [] },
            { tag: "no external files", props: {}, aliases: 1, filename: "",
              shown: ["pictureButton", "pdfButton"], hidden: ["externalPictureButton", "externalPdfButton"],
              disabled: [] },
            { tag: "PDF pages only", props: { allowImage: false, allowExternalFilesOnly: true }, aliases: 1,
              filename: "", shown: ["pdfButton", "externalPdfButton"],
              hidden: ["pictureButton", "externalPictureButton"], disabled: [] },
        ]
    }

    function test_selectorActions(data) {
        directories.externalAliasesCount = data.aliases
        var properties = data.props
        properties.filename = data.filename
        var selector = createTemporaryObject(selectorComponent, testCase, properties)
        mouseClick(findChild(selector, "mediaFilenameArea"))
        openedActions(selector)
        var content = selector.actionsPopup.contentItem
        for (var i = 0; i < data.shown.length; ++i)
            verify(findChild(content, data.shown[i]).visible, data.shown[i])
        for (var j = 0; j < data.hidden.length; ++j)
            verify(!findChild(content, data.hidden[j]).visible, data.hidden[j])
        for (var k = 0; k < data.shown.length; ++k)
            compare(findChild(content, data.shown[k]).enabled, data.disabled.indexOf(data.shown[k]) < 0,
                    data.shown[k])
        keyClick(Qt.Key_Escape)
        tryCompare(selector.actionsPopup, "visible", false)
    }

    function test_selectorBadge_data() {
        return [ { tag: "station file", external: false, unavailable: false, icon: "" },
                 { tag: "external", external: true, unavailable: false, icon: "icon-chain" },
                 { tag: "external unavailable", external: true, unavailable: true, icon: "icon-unlink" } ]
    }

    function test_selectorBadge(data) {
        var selector = createTemporaryObject(selectorComponent, testCase,
                                             { filename: "a.png", isExternalMedia: data.external,
                                               isNonAvailableExternalMedia: data.unavailable })
        var badge = findChild(selector, "externalBadge")
        compare(badge.visible, data.external)
        if (data.external) {
            compare(badge.name, data.icon)
            compare(Qt.colorEqual(badge.color, Style.paletteColorLightRed), data.unavailable)
        }
    }

    // A picture from a share is linked where it lies, with its share's address.
    function test_externalPictureChoice() {
        directories.externalAliasesCount = 1
        var selector = createTemporaryObject(selectorComponent, testCase, { allowExternalFilesOnly: true })
        var types = spy(selector, "mediaTypeAboutToChange")
        var names = spy(selector, "filenameSelected")
        var paths = spy(selector, "filePathSelected")
        mouseClick(findChild(selector, "mediaFilenameArea"))
        openedActions(selector)
        mouseClick(findChild(selector.actionsPopup.contentItem, "externalPictureButton"))
        compare(types.count, 1)
        compare(types.signalArguments[0][0], MediaConstants.CeMtImage)
        verify(selector.externalFilesOnlyMode)
        var call = selector.fileBrowser.lastCall
        compare(call[0], "browseFile")
        compare(call[4], MediaConstants.getFilterOfModelType(MediaConstants.CeMtImage))
        compare(call[5], true)
        selector.fileBrowser.selectionDone({ fFPth: "/net/share/pics/ext.png", fPath: "/net/share/pics/",
                                             name: "ext.png", fLMdD: new Date(Date.UTC(2026, 0, 2, 3, 4, 5)) })
        compare(editor.calls.length, 1)
        var link = JSON.parse(editor.calls[0].substring("addExternalLink(".length, editor.calls[0].length - 1))
        compare(link, { "adress": "192.168.1.20/share/pics/", "path": "/net/share/pics/", "name": "ext.png",
                        "lastModification": "2026-01-02T03:04:05.000Z", "pageNumber": 1, "type": "media" })
        compare(sequence.calls, ["addMediaFile(/net/share/pics/ext.png)"])
        compare(names.count, 1)
        compare(names.signalArguments[0][0], "ext.png")
        compare(names.signalArguments[0][1], true)
        compare(paths.count, 1)
        compare(paths.signalArguments[0][0], "/net/share/pics/ext.png")
        verify(!selector.browsing)
        // The external choice is over.
        verify(!selector.externalFilesOnlyMode)
    }

    // A file the sequence does not take is not reported.
    function test_refusedFileIsNotReported() {
        var selector = createTemporaryObject(selectorComponent, testCase, {})
        var names = spy(selector, "filenameSelected")
        selector.choose(false, false)
        selector.fileBrowser.selectionDone({ fFPth: "/data/media/unreadable.png", fPath: "/data/media/",
                                             name: "unreadable.png" })
        compare(names.count, 0)
        compare(sequence.calls, ["addMediaFile(/data/media/unreadable.png)"])
    }

    // A PDF page is imported as the picture of that page; the link of an
    // external PDF names the page, counted from 1.
    function test_pdfPageChoice_data() {
        return [ { tag: "station PDF", external: false, editorOnly: false, page: 2 },
                 { tag: "external PDF", external: true, editorOnly: false, page: 3 },
                 { tag: "external PDF, editor-only program", external: true, editorOnly: true, page: 2 } ]
    }

    function test_pdfPageChoice(data) {
        directories.externalAliasesCount = 1
        application.isEditorOnly = data.editorOnly
        var pdf = pdfFixture.writePdf("handbook.pdf", 3)
        verify(pdf !== "")
        var folder = pdf.substring(0, pdf.lastIndexOf("/") + 1)
        var selector = createTemporaryObject(selectorComponent, testCase, { allowExternalFilesOnly: true })
        var types = spy(selector, "mediaTypeAboutToChange")
        var names = spy(selector, "filenameSelected")
        var paths = spy(selector, "filePathSelected")
        mouseClick(findChild(selector, "mediaFilenameArea"))
        openedActions(selector)
        mouseClick(findChild(selector.actionsPopup.contentItem, data.external ? "externalPdfButton" : "pdfButton"))
        compare(types.count, 1)
        compare(types.signalArguments[0][0], MediaConstants.CeMtImage)
        var browser = selector.fileBrowser
        compare(browser.lastCall[4], MediaConstants.getPdfFileFilter())
        compare(browser.lastCall[5], data.external)
        var item = { fFPth: pdf, fPath: folder, name: "handbook.pdf" }
        browser.show(item)
        tryCompare(browser.preview, "loaded", true)
        if (data.editorOnly)
            browser.acceptPath(pdf, data.page)
        else
            browser.accept(item, data.page)
        // The picture of the page is what the sequence takes.
        compare(paths.count, 1)
        var picture = paths.signalArguments[0][0]
        verify(picture !== pdf)
        compare(sequence.calls, ["addMediaFile(" + picture + ")"])
        var image = createTemporaryObject(imageComponent, testCase, { source: "file://" + picture })
        tryCompare(image, "status", Image.Ready)
        compare(names.signalArguments[0][0], picture.substring(picture.lastIndexOf("/") + 1))
        compare(names.signalArguments[0][1], data.external)
        if (data.external) {
            compare(editor.calls.length, 1)
            var link = JSON.parse(editor.calls[0].substring("addExternalLink(".length, editor.calls[0].length - 1))
            compare(link.name, "handbook.pdf")
            compare(link.path, folder)
            compare(link.adress, folder)
            compare(link.pageNumber, data.page)
            compare(link.type, "media")
        } else {
            // A station PDF page leaves the links alone.
            compare(editor.calls, [])
        }
    }

    Component {
        id: imageComponent
        Image {}
    }

    // Escape on the browser: nothing chosen, nothing told.
    function test_browserRejected() {
        var selector = createTemporaryObject(selectorComponent, testCase, { allowExternalFilesOnly: true })
        var names = spy(selector, "filenameSelected")
        selector.choose(false, true)
        verify(selector.browsing)
        selector.fileBrowser.rejected()
        verify(!selector.browsing)
        verify(!selector.externalFilesOnlyMode)
        compare(names.count, 0)
        compare(editor.calls, [])
    }
}
