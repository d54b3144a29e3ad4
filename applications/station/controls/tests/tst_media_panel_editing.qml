import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/panels"

// The media panels as the step media editor shows them, over the real
// media back-end editing a real step node: dimmed and outlined panels,
// clicks, the panel numbers and the handles whose drags the back-end
// receives in percent of the media area.
TestCase {
    id: testCase
    name: "MediaPanelEditing"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: editorComponent
        Item {
            id: editorRoot
            property alias area: mediaArea
            property alias backend: mediaBackend
            property alias repeater: panels
            width: 1000
            height: 600

            BeMediaDataPanel {
                id: mediaBackend
                panelsMargin: 0
            }

            // The back-end replaces its rows in place: the panels are made again.
            Connections {
                target: mediaBackend
                function onSigMediaDataChanged() {
                    panels.model = null
                    panels.model = mediaBackend.mediaModel
                }
            }

            Item {
                id: mediaArea
                anchors.fill: parent
                Repeater {
                    id: panels
                    model: mediaBackend.mediaModel
                    MediaPanel {
                        backend: mediaBackend
                        media: modelData
                        panelIndex: index
                        boundaryItem: mediaArea
                        onClicked: mediaBackend.selectMediaPanel(panelIndex)
                    }
                }
            }
        }
    }

    SignalSpy { id: clickedSpy; signalName: "clicked" }
    SignalSpy { id: doubleClickedSpy; signalName: "doubleClicked" }

    function init() {
        clickedSpy.clear()
        doubleClickedSpy.clear()
    }

    // A step with a picture above and an instruction below, in the editor.
    function openEditor(instruction) {
        compare(mediaObjects.writePicture("part.png", 400, 300), "part.png")
        var node = mediaObjects.createNode({
            template: "twoRows", sepV: 85,
            panels: [ { x: 0, y: 0, width: 100, height: 85, roles: "1T", opacity: 100 },
                      { x: 0, y: 85, width: 100, height: 15, roles: "2I", opacity: 100 } ],
            stepMedia: [ { type: "image", source: "part.png", role: "1" },
                         { type: "text", text: instruction, textSizePx: 32, role: "2" } ]
        })
        verify(node !== null)
        var editor = createTemporaryObject(editorComponent, testCase)
        verify(editor !== null)
        editor.backend.editable = true
        editor.backend.loadData(editor.area, node, null)
        tryCompare(editor.repeater, "count", 2)
        return editor
    }

    function panelAt(editor, row) {
        var panel = editor.repeater.itemAt(row)
        verify(panel !== null)
        return panel
    }

    function test_panelsPlacedFromTheirFrames() {
        var editor = openEditor("Fit the cover")
        var picture = panelAt(editor, 0)
        var instruction = panelAt(editor, 1)
        compare(picture.y, 0)
        compare(picture.height, 510)
        // A band at (0, 85, 100, 15) per cent of 1000 by 600 is drawn at y 510, 90 high.
        compare(instruction.y, 510)
        compare(instruction.height, 90)
        compare(instruction.width, 1000)
    }

    // Panels not worked on are dimmed: an invalid media more than a valid one.
    function test_dimmedAndOutlined_data() {
        return [
            { tag: "valid instruction, not selected", text: "Fit the cover", select: 0, opacity: 0.7,
              outline: Style.baseHeight * 0, colour: Style.foregroundColor },
            { tag: "empty instruction, not selected", text: "", select: 0, opacity: 0.5,
              outline: Style.baseHeight / 2, colour: Style.widgetInvalidBorderColor },
            { tag: "selected", text: "", select: 1, opacity: 1,
              outline: Style.baseHeight, colour: Style.widgetInvalidBorderColor },
            { tag: "valid and selected", text: "Fit the cover", select: 1, opacity: 1,
              outline: Style.baseHeight, colour: Style.velmarBleuTresClair },
        ]
    }

    function test_dimmedAndOutlined(data) {
        var editor = openEditor(data.text)
        editor.backend.selectMediaPanel(data.select)
        compare(editor.backend.focusedPanelIndex, data.select)
        var instruction = panelAt(editor, 1)
        compare(instruction.isSelected, data.select === 1)
        compare(instruction.mediaView.isValid, data.text !== "")
        compare(instruction.mediaView.opacity, data.opacity)
        // Only a floating panel being edited shows its view unclipped.
        compare(instruction.mediaView.clip, true)
        var outline = findChild(instruction, "panelFrame")
        compare(outline.border.width, data.outline)
        compare(outline.visible, data.outline > 0)
        if (data.outline > 0)
            verify(Qt.colorEqual(outline.border.color, data.colour))
        // The selected picture is drawn as it is, outlined in light blue.
        var picture = panelAt(editor, 0)
        compare(picture.mediaView.opacity, data.select === 0 ? 1 : 0.7)
    }

    // A click focuses the panel (the editor answers the click); the numbers
    // show while the content is edited.
    function test_clickFocusesAndNumbers() {
        var editor = openEditor("Fit the cover")
        var picture = panelAt(editor, 0)
        var instruction = panelAt(editor, 1)
        clickedSpy.target = instruction
        doubleClickedSpy.target = instruction
        mouseClick(instruction, 500, 45)
        compare(clickedSpy.count, 1)
        compare(clickedSpy.signalArguments[0][0], 1)
        compare(clickedSpy.signalArguments[0][1], instruction)
        compare(editor.backend.focusedPanelIndex, 1)
        compare(instruction.isSelected, true)
        compare(picture.isSelected, false)
        // A template panel is no floating one: no double click.
        mouseDoubleClickSequence(instruction, 500, 45)
        compare(doubleClickedSpy.count, 0)
        compare(editor.backend.editingContent, true)
        compare(findChild(picture, "panelNumber").visible, true)
        compare(findChild(picture, "panelNumberText").text, "1")
        compare(findChild(instruction, "panelNumberText").text, "2")
        // No handles on a template panel.
        compare(findChild(instruction, "moveHandle"), null)
    }

    // While a separator moves, the outlines go; the editor keeps the views.
    function test_movingSeparator() {
        var editor = openEditor("Fit the cover")
        editor.backend.selectMediaPanel(1)
        var instruction = panelAt(editor, 1)
        verify(findChild(instruction, "panelFrame").visible)
        editor.backend.movingSeparator = true
        compare(instruction.state, "Moving")
        compare(findChild(instruction, "panelFrame").visible, false)
        compare(instruction.mediaView.visible, true)
        editor.backend.movingSeparator = false
        compare(instruction.state, "")
    }

    // The floating instructions panel: its handles hand their drags to the
    // back-end in whole percent of the media area.
    function floatingPanel(editor) {
        editor.backend.addFloatingPanel(true)
        tryCompare(editor.repeater, "count", 3)
        var floating = null
        for (var row = 0; row < editor.repeater.count; ++row) {
            var candidate = editor.repeater.itemAt(row)
            if (candidate.panel && candidate.panel.floating)
                floating = candidate
        }
        verify(floating !== null)
        editor.backend.selectMediaPanel(floating.panelIndex)
        compare(editor.backend.editingPanel, true)
        return floating
    }

    function test_handlesShowOnTheFocusedFloatingPanel() {
        var editor = openEditor("Fit the cover")
        var floating = floatingPanel(editor)
        // Each handle, its mode, its icon and its place on the frame (in parts of the free width and height).
        var handles = [
            { name: "moveHandle", mode: BeMediaDataPanel.CePmmMoving, icon: "icon-move", ax: 0, ay: 0 },
            { name: "resizeLeftHandle", mode: BeMediaDataPanel.CePmmResizeL, icon: "icon-resize-horizontal-line", ax: 0, ay: 0.5 },
            { name: "resizeRightHandle", mode: BeMediaDataPanel.CePmmResizeR, icon: "icon-resize-horizontal-line", ax: 1, ay: 0.5 },
            { name: "resizeTopHandle", mode: BeMediaDataPanel.CePmmResizeT, icon: "icon-resize-vertical-line", ax: 0.5, ay: 0 },
            { name: "resizeBottomHandle", mode: BeMediaDataPanel.CePmmResizeB, icon: "icon-resize-vertical-line", ax: 0.5, ay: 1 },
            { name: "opacityHandle", mode: BeMediaDataPanel.CePmmOpacity, icon: "icon-eye", ax: 1, ay: 1 },
        ]
        for (var i = 0; i < handles.length; ++i) {
            var handle = findChild(floating, handles[i].name)
            verify(handle !== null, handles[i].name)
            compare(handle.width, editor.backend.editionBtSize)
            compare(handle.mode, handles[i].mode, handles[i].name)
            compare(findChild(handle, handles[i].name + "Glyph").name, handles[i].icon, handles[i].name)
            fuzzyCompare(handle.x, handles[i].ax * (floating.width - handle.width), 0.5, handles[i].name)
            fuzzyCompare(handle.y, handles[i].ay * (floating.height - handle.height), 0.5, handles[i].name)
        }
        // Editing the panel shows the view unclipped.
        compare(floating.mediaView.clip, false)
        doubleClickedSpy.target = floating
        // Away from the handles.
        mouseDoubleClickSequence(floating, floating.width / 4, floating.height / 2)
        compare(doubleClickedSpy.count, 1)
        compare(doubleClickedSpy.signalArguments[0][0], floating.panelIndex)
        // Another panel focused: no handles.
        editor.backend.selectMediaPanel(0)
        compare(findChild(floating, "moveHandle"), null)
    }

    // Each floating panel is moved by its own handles: the other floating
    // panel, not focused, carries none, though the editor is editing a
    // floating panel.
    function test_handlesOnlyOnTheFocusedOfTwoFloatingPanels() {
        var editor = openEditor("Fit the cover")
        editor.backend.addFloatingPanel(false)
        editor.backend.addFloatingPanel(true)
        tryCompare(editor.repeater, "count", 4)
        var floating = []
        for (var row = 0; row < editor.repeater.count; ++row) {
            var candidate = editor.repeater.itemAt(row)
            if (candidate.panel && candidate.panel.floating)
                floating.push(candidate)
        }
        compare(floating.length, 2)
        for (var focused = 0; focused < 2; ++focused) {
            var other = floating[1 - focused]
            editor.backend.selectMediaPanel(floating[focused].panelIndex)
            compare(editor.backend.editingPanel, true)
            verify(findChild(floating[focused], "moveHandle") !== null)
            verify(findChild(floating[focused], "opacityHandle") !== null)
            compare(findChild(other, "moveHandle"), null)
            compare(findChild(other, "opacityHandle"), null)
            // Both show their numbers while a panel is edited.
            verify(findChild(other, "panelNumber").visible)
        }
    }

    Component {
        id: rowlessPanelComponent
        MediaPanel {}
    }

    // No panel is selected while nothing is focused, not even one without a row.
    function test_nothingFocused() {
        var editor = openEditor("Fit the cover")
        editor.backend.selectMediaPanel(99)
        compare(editor.backend.focusedPanelIndex, -1)
        compare(panelAt(editor, 0).isSelected, false)
        var rowless = createTemporaryObject(rowlessPanelComponent, testCase,
                                            { backend: editor.backend, boundaryItem: editor.area,
                                              media: panelAt(editor, 1).media })
        compare(rowless.panelIndex, -1)
        compare(rowless.isSelected, false)
        compare(findChild(rowless, "panelFrame").border.width, 0)
    }

    // The panel's opacity is applied once, by the panel; the editor dims the
    // view of a panel it is not working on relative to it.
    function test_panelOpacityInTheEditor() {
        var editor = openEditor("Fit the cover")
        // A change of a template panel lays the panels out again: they are made anew.
        panelAt(editor, 0).panel.opacity = 50
        var picture = panelAt(editor, 0)
        var instruction = panelAt(editor, 1)
        editor.backend.selectMediaPanel(1)
        compare(picture.opacity, 0.5)
        compare(picture.mediaView.opacity, 0.7)
        editor.backend.selectMediaPanel(0)
        compare(picture.opacity, 0.5)
        compare(picture.mediaView.opacity, 1)
        compare(instruction.opacity, 1)
        compare(instruction.mediaView.opacity, 0.7)
    }

    function test_handleDrags_data() {
        return [
            { tag: "move right and down", handle: "moveHandle", dx: 100, dy: 30,
              change: function (before, after) { return after.x === before.x + 10 && after.y === before.y + 5
                                                        && after.width === before.width } },
            { tag: "move by less than a percent", handle: "moveHandle", dx: 7, dy: 3,
              change: function (before, after) { return after.x === before.x && after.y === before.y } },
            { tag: "resize from the left", handle: "resizeLeftHandle", dx: 50, dy: 30,
              change: function (before, after) { return after.x === before.x + 5 && after.width === before.width - 5
                                                        && after.y === before.y } },
            { tag: "resize from the right", handle: "resizeRightHandle", dx: 50, dy: 30,
              change: function (before, after) { return after.x === before.x && after.width === before.width + 5
                                                        && after.height === before.height } },
            { tag: "resize from the bottom", handle: "resizeBottomHandle", dx: 40, dy: 60,
              change: function (before, after) { return after.y === before.y && after.height === before.height + 10
                                                        && after.width === before.width } },
            { tag: "resize from the top", handle: "resizeTopHandle", dx: 40, dy: -60,
              change: function (before, after) { return after.y === before.y - 10 && after.height === before.height + 10
                                                        && after.x === before.x } },
            { tag: "fade", handle: "opacityHandle", dx: -50, dy: 0,
              change: function (before, after) { return after.opacity === 20 && after.x === before.x } },
        ]
    }

    function test_handleDrags(data) {
        var editor = openEditor("Fit the cover")
        var floating = floatingPanel(editor)
        // Room to move: the default floating panel sits low in the area.
        floating.panel.x = 20
        floating.panel.y = 40
        floating.panel.width = 40
        floating.panel.height = 30
        var before = { x: floating.panel.x, y: floating.panel.y, width: floating.panel.width,
                       height: floating.panel.height, opacity: floating.panel.opacity }
        var handle = findChild(floating, data.handle)
        verify(handle !== null)
        // Window coordinates: the handle moves with the panel it drags.
        var start = handle.mapToItem(testCase, handle.width / 2, handle.height / 2)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x + data.dx / 2, start.y + data.dy / 2, -1, Qt.LeftButton)
        mouseMove(testCase, start.x + data.dx, start.y + data.dy, -1, Qt.LeftButton)
        mouseRelease(testCase, start.x + data.dx, start.y + data.dy)
        var after = { x: floating.panel.x, y: floating.panel.y, width: floating.panel.width,
                      height: floating.panel.height, opacity: floating.panel.opacity }
        verify(data.change(before, after), JSON.stringify(before) + " -> " + JSON.stringify(after))
        // The item follows the panel's frame.
        compare(floating.x, floating.panel.x * 10)
        compare(floating.y, floating.panel.y * 6)
        compare(floating.opacity, floating.panel.opacity / 100)
    }
}
