import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The glyph: its character and size, and, as a button, its answer to the
// pointer, driven by real mouse events.
TestCase {
    id: testCase
    name: "UiGlyph"
    when: windowShown
    // A test case is hidden unless told otherwise, and so would be its
    // children, which then get no pointer events.
    visible: true
    width: 400
    height: 300

    Component {
        id: glyphComponent
        UiGlyph {
            name: "icon-ok"
            height: 40
            color: "#2080c0"
        }
    }

    function makeGlyph(properties) {
        var glyph = createTemporaryObject(glyphComponent, testCase, properties || {})
        verify(glyph)
        return glyph
    }

    function face(glyph) {
        return findChild(glyph, "glyphFace")
    }

    function same(a, b) {
        return Qt.colorEqual(a, b)
    }

    function test_characterAndSize() {
        var glyph = makeGlyph()
        compare(glyph.text, glyphFont.code("icon-ok"))
        verify(glyph.text.length > 0)
        compare(glyph.width, 40)
        compare(face(glyph).font.pixelSize, 40)
        compare(face(glyph).font.family, glyphFont.family)
        glyph.height = 24
        compare(glyph.width, 24)
        compare(face(glyph).font.pixelSize, 24)
        glyph.name = "icon-cancel"
        compare(glyph.text, glyphFont.code("icon-cancel"))
        verify(glyph.text !== glyphFont.code("icon-ok"))
        glyph.name = ""
        compare(glyph.text, "")
    }

    function test_defaults() {
        var glyph = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiGlyph.qml"), testCase)
        verify(glyph)
        verify(same(glyph.color, "black"))
        verify(same(glyph.disabledColor, Qt.lighter(Style.disabledColor, 1.5)))
        compare(glyph.isButton, false)
        compare(glyph.width, glyph.height)
    }

    function test_buttonAnswersThePointer() {
        var glyph = makeGlyph({ isButton: true })
        var clickedSpy = createTemporaryObject(spyComponent, testCase, { target: glyph, signalName: "clicked" })
        compare(findChild(glyph, "glyphMouseArea").cursorShape, Qt.PointingHandCursor)
        verify(same(face(glyph).color, "#2080c0"))

        mouseMove(glyph, 20, 20)
        tryVerify(function() { return same(face(glyph).color, Qt.darker("#2080c0", 2)) })
        mousePress(glyph, 20, 20)
        verify(same(face(glyph).color, Qt.darker("#2080c0", 4)))
        mouseRelease(glyph, 20, 20)
        compare(clickedSpy.count, 1)
        verify(same(face(glyph).color, Qt.darker("#2080c0", 2)))

        // Pressed, then dragged out: no press colour, no click.
        mousePress(glyph, 20, 20)
        mouseMove(testCase, 300, 200)
        verify(same(face(glyph).color, "#2080c0"))
        mouseRelease(testCase, 300, 200)
        compare(clickedSpy.count, 1)
        verify(same(face(glyph).color, "#2080c0"))
    }

    function test_plainGlyphIgnoresThePointer() {
        var glyph = makeGlyph()
        var clickedSpy = createTemporaryObject(spyComponent, testCase, { target: glyph, signalName: "clicked" })
        mouseMove(glyph, 20, 20)
        mouseClick(glyph, 20, 20)
        compare(clickedSpy.count, 0)
        verify(same(face(glyph).color, "#2080c0"))
    }

    function test_disabledButton() {
        var glyph = makeGlyph({ isButton: true, enabled: false })
        var clickedSpy = createTemporaryObject(spyComponent, testCase, { target: glyph, signalName: "clicked" })
        verify(same(face(glyph).color, glyph.disabledColor))
        mouseMove(glyph, 20, 20)
        mouseClick(glyph, 20, 20)
        compare(clickedSpy.count, 0)
        verify(same(face(glyph).color, glyph.disabledColor))
        glyph.disabledColor = "#ff00ff"
        verify(same(face(glyph).color, "#ff00ff"))
    }

    function test_keyboard() {
        var glyph = makeGlyph({ isButton: true })
        var clickedSpy = createTemporaryObject(spyComponent, testCase, { target: glyph, signalName: "clicked" })
        glyph.forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(clickedSpy.count, 2)

        var plain = makeGlyph()
        var plainSpy = createTemporaryObject(spyComponent, testCase, { target: plain, signalName: "clicked" })
        plain.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(plainSpy.count, 0)
    }

    function test_pressAndHold() {
        var glyph = makeGlyph({ isButton: true, pressAndHoldInterval: 30 })
        var holdSpy = createTemporaryObject(spyComponent, testCase, { target: glyph, signalName: "pressAndHold" })
        var clickedSpy = createTemporaryObject(spyComponent, testCase, { target: glyph, signalName: "clicked" })
        mousePress(glyph, 20, 20)
        holdSpy.wait()
        mouseRelease(glyph, 20, 20)
        compare(holdSpy.count, 1)
        // A held press is not also a click.
        compare(clickedSpy.count, 0)
    }

    function test_toolTipOnHover() {
        var glyph = makeGlyph({ toolTip: "Delete the step" })
        var tip = findChild(glyph, "glyphToolTip")
        tip.delay = 0
        mouseMove(glyph, 20, 20)
        tryCompare(tip, "visible", true)
        compare(tip.text, "Delete the step")
        mouseMove(testCase, 300, 200)
        tryCompare(tip, "visible", false)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
