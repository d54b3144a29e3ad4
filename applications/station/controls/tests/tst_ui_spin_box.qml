import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The fixed-point spin box: what it shows, what it signals and when, its
// buttons with their growing steps, typing, rounding and clamping.
TestCase {
    id: testCase
    name: "UiSpinBox"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    Component {
        id: spinComponent
        UiSpinBox {
            objectName: "testSpinBox"
            x: 20
            y: 60
            width: 400
            signalDelay: 20
            setGuardInterval: 0
        }
    }

    Rectangle {
        id: elsewhere
        x: 600
        y: 500
        width: 50
        height: 50
        activeFocusOnTab: true
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function make(properties) {
        return createTemporaryObject(spinComponent, testCase, properties || {})
    }

    function editorOf(spin) {
        return findChild(spin, "spinBoxEditor")
    }

    function typeInto(spin, text) {
        var editor = editorOf(spin)
        mouseClick(editor)
        verify(editor.activeFocus)
        editor.selectAll()
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function init() {
        elsewhere.forceActiveFocus()
    }

    function test_defaults() {
        var spin = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiSpinBox.qml"), testCase)
        compare(spin.decimals, 2)
        compare(spin.factor, 100)
        compare(spin.from, 0)
        compare(spin.to, 10000)
        compare(spin.stepSize, 1)
        compare(spin.signalDelay, 300)
        compare(spin.setGuardInterval, 10)
        compare(spin.repeatFactors, [1, 5, 10])
        compare(spin.repeatThresholds, [10, 25])
        compare(spin.roundToStep, UiSpinBox.Nothing)
        compare(spin.delayToStartRepeat, 500)
        compare(spin.repeatInterval, 250)
        compare(spin.implicitWidth, 32 * Style.baseWidth)
        compare(spin.implicitHeight, 8 * Style.baseHeight)
        compare(findChild(spin, "spinBoxIncrease").toolTip, qsTrId("UiSpinBox_Increase"))
        compare(findChild(spin, "spinBoxDecrease").toolTip, qsTrId("UiSpinBox_Decrease"))
    }

    function test_display_data() {
        return [
            { tag: "two decimals", decimals: 2, value: 1234, suffix: "", shown: "12.34" },
            { tag: "with suffix", decimals: 2, value: 1234, suffix: "Nm", shown: "12.34 Nm" },
            { tag: "no decimals", decimals: 0, value: 42, suffix: "", shown: "42" },
            { tag: "three decimals", decimals: 3, value: 5, suffix: "s", shown: "0.005 s" },
            { tag: "thousands", decimals: 0, value: 18894, suffix: "", shown: "18,894" },
            // A port is an identifier: its digits stand together.
            { tag: "thousands, not grouped", decimals: 0, value: 18894, suffix: "", shown: "18894", grouped: false },
        ]
    }

    function test_display(data) {
        var spin = make({ "decimals": data.decimals, "suffix": data.suffix, "to": 100000, "value": data.value,
                          "groupDigits": data.grouped !== false, "locale": Qt.locale("en_GB") })
        compare(editorOf(spin).text, data.shown)
        compare(spin.realValue, data.value / Math.pow(10, data.decimals))
        // While editing, the plain number, its digits together.
        editorOf(spin).forceActiveFocus()
        compare(editorOf(spin).text, data.shown.replace(" " + data.suffix, "").split(",").join(""))
        elsewhere.forceActiveFocus()
        compare(editorOf(spin).text, data.shown)
    }

    function test_typedValueIsSignalledScaled() {
        var spin = make({ "suffix": "mm" })
        var changes = spy(spin, "sigValueChanged")
        typeInto(spin, "12.34")
        changes.wait(5000)
        compare(spin.value, 1234)
        compare(changes.signalArguments[changes.count - 1][0], 1234)
        elsewhere.forceActiveFocus()
        compare(editorOf(spin).text, "12.34 mm")
    }

    function test_valueModifiedComesAtOnceForTheOperatorsChangesOnly() {
        var spin = make({ "decimals": 0, "to": 10, "signalDelay": 5000 })
        var modified = spy(spin, "valueModified")
        spin.value = 4
        compare(modified.count, 0)
        mouseClick(findChild(spin, "spinBoxIncrease"))
        compare(modified.count, 1)
        compare(spin.value, 5)
        // At the bound nothing changes, and nothing is told.
        spin.value = 10
        mouseClick(findChild(spin, "spinBoxIncrease"))
        compare(modified.count, 1)
        typeInto(spin, "3")
        compare(modified.count, 2)
        compare(spin.value, 3)
    }

    function test_signalComesOnceAfterTheLastChange() {
        var spin = make({ "signalDelay": 200 })
        var changes = spy(spin, "sigValueChanged")
        spin.setValue(10, UiSpinBox.Buttons)
        spin.setValue(20, UiSpinBox.Buttons)
        spin.setValue(30, UiSpinBox.Buttons)
        verify(spin.isSignalPending)
        changes.wait(5000)
        compare(changes.count, 1)
        compare(changes.signalArguments[0][0], 30)
        verify(!spin.isSignalPending)
    }

    function test_typedBelowTheRangeWaits() {
        var spin = make({ "from": 1000, "value": 2000 })
        typeInto(spin, "5")
        compare(spin.value, 2000)
        keyClick("0")
        compare(spin.value, 5000)
    }

    function test_typedAboveTheRangeIsClamped() {
        var spin = make({ "to": 10000, "value": 5000 })
        var changes = spy(spin, "sigValueChanged")
        typeInto(spin, "150")
        compare(editorOf(spin).text, "150")
        compare(spin.value, 10000)
        changes.wait(5000)
        compare(changes.signalArguments[changes.count - 1][0], 10000)
        elsewhere.forceActiveFocus()
        compare(editorOf(spin).text, "100.00")
    }

    function test_outsideValues() {
        var spin = make({ "from": 100, "to": 900, "value": 500 })
        var changes = spy(spin, "sigValueChanged")
        // A value in range is current already: nothing to signal.
        spin.value = 600
        verify(!spin.isSignalPending)
        compare(editorOf(spin).text, "6.00")
        // One out of range is clamped, and that is signalled.
        spin.value = 2000
        compare(spin.value, 900)
        changes.wait(5000)
        compare(changes.signalArguments[0][0], 900)
        spin.value = 5
        compare(spin.value, 100)
    }

    function test_rounding_data() {
        return [
            { tag: "buttons rounded", flags: UiSpinBox.Buttons, start: 3, action: "plus", expected: 10 },
            { tag: "buttons not rounded", flags: UiSpinBox.Nothing, start: 3, action: "plus", expected: 8 },
            { tag: "typed rounded", flags: UiSpinBox.InputField, start: 0, action: "0.12", expected: 10 },
            { tag: "typed not rounded", flags: UiSpinBox.Buttons, start: 0, action: "0.12", expected: 12 },
            { tag: "outside rounded", flags: UiSpinBox.ExternalChanges, start: 0, action: 13, expected: 15 },
            { tag: "all changes", flags: UiSpinBox.AllChanges, start: 0, action: 12, expected: 10 },
        ]
    }

    function test_rounding(data) {
        var spin = make({ "stepSize": 5, "roundToStep": data.flags, "value": data.start })
        if (data.action === "plus")
            mouseClick(findChild(spin, "spinBoxIncrease"))
        else if (typeof data.action === "string")
            typeInto(spin, data.action)
        else
            spin.value = data.action
        compare(spin.value, data.expected)
    }

    function test_buttons() {
        var spin = make({ "from": 0, "to": 3, "decimals": 0 })
        var plus = findChild(spin, "spinBoxIncrease")
        var minus = findChild(spin, "spinBoxDecrease")
        verify(!minus.enabled)
        mouseClick(plus)
        compare(spin.value, 1)
        // A click puts the focus into the editor.
        verify(editorOf(spin).activeFocus)
        compare(editorOf(spin).text, "1")
        mouseClick(plus)
        mouseClick(plus)
        compare(spin.value, 3)
        verify(!plus.enabled)
        mouseClick(minus)
        compare(spin.value, 2)
        keyClick(Qt.Key_Up)
        compare(spin.value, 3)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(spin.value, 1)
    }

    function test_notEditableTakesButtonsAndArrowsOnly() {
        var spin = make({ "from": 0, "to": 60, "decimals": 0, "value": 5, "editable": false, "suffix": "min" })
        typeInto(spin, "42")
        compare(spin.value, 5)
        // Nothing is typed, so the suffix stays while it has the focus.
        verify(editorOf(spin).activeFocus)
        compare(editorOf(spin).text, "5 min")
        keyClick(Qt.Key_Up)
        compare(spin.value, 6)
        compare(editorOf(spin).text, "6 min")
        mouseClick(findChild(spin, "spinBoxDecrease"))
        compare(spin.value, 5)
    }

    function test_stepFactors_data() {
        var rows = []
        for (var n = 0; n < 30; ++n)
            rows.push({ tag: "iteration " + n, iteration: n, factor: n < 10 ? 1 : (n < 25 ? 5 : 10) })
        return rows
    }

    function test_stepFactors(data) {
        var spin = make()
        compare(spin.stepFactor(data.iteration), data.factor)
    }

    function test_heldButtonSpeedsUp() {
        var spin = make({ "to": 100000, "delayToStartRepeat": 20, "repeatInterval": 10 })
        var plus = findChild(spin, "spinBoxIncrease")
        var steps = []
        var previous = spin.value
        // Connected after the spin box's own handler: sees the new value.
        plus.repeatClicked.connect(function(iteration) {
            steps.push([iteration, spin.value - previous])
            previous = spin.value
        })
        mousePress(plus)
        tryVerify(function() { return steps.length >= 30 }, 10000)
        mouseRelease(plus)
        for (var n = 0; n < 30; ++n)
            compare(steps[n], [n, n < 10 ? 1 : (n < 25 ? 5 : 10)])
    }

    function test_burstOfSetsKeepsTheLast() {
        var spin = make({ "setGuardInterval": 300 })
        verify(spin.setValue(5, UiSpinBox.InputField))
        verify(!spin.setValue(7, UiSpinBox.InputField))
        verify(!spin.setValue(9, UiSpinBox.InputField))
        compare(spin.value, 5)
        tryCompare(spin, "value", 9, 5000)
    }

    function test_validRange() {
        var spin = make({ "redIfEmpty": true, "value": 50, "validMinRange": 10, "validMaxRange": 90 })
        verify(spin.acceptableInput)
        verify(!findChild(spin, "spinBoxBackground").isInvalid)
        spin.value = 5
        verify(!spin.acceptableInput)
        verify(findChild(spin, "spinBoxBackground").isInvalid)
        spin.redIfEmpty = false
        verify(!findChild(spin, "spinBoxBackground").isInvalid)
    }

    // Right to left, the minus button is on the right and the title beside
    // it, within the field.
    function test_mirroredLayout() {
        var spin = make({ "title": "Torque" })
        spin.LayoutMirroring.enabled = true
        var minus = findChild(spin, "spinBoxDecrease")
        var plus = findChild(spin, "spinBoxIncrease")
        var title = findChild(spin, "spinBoxTitle")
        verify(minus.x > plus.x)
        verify(title.x + title.width <= minus.x)
        verify(title.x >= plus.x + plus.width)
        mouseClick(minus)
        compare(spin.value, 0)
        mouseClick(plus)
        compare(spin.value, 1)
    }

    function test_titleMovesAboveWhenTooWide() {
        var spin = make({ "title": "Torque" })
        verify(!spin.titleAbove)
        compare(spin.implicitHeight, 8 * Style.baseHeight)
        var title = findChild(spin, "spinBoxTitle")
        verify(title.x > findChild(spin, "spinBoxDecrease").x)
        spin.title = "A title far too long to be drawn between the two buttons of this spin box"
        verify(spin.titleAbove)
        compare(spin.implicitHeight, 8 * Style.baseHeight + title.height)
        compare(findChild(spin, "spinBoxBackground").y, title.height)
    }
}
