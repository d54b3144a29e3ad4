import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The check box, radio button, switch and slider as the operator uses
// them, with the mouse and the keyboard.
TestCase {
    id: testCase
    name: "UiToggles"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    Component {
        id: checkBoxComponent
        UiCheckBox {
            x: 20
            y: 20
            text: "Enabled"
        }
    }

    Component {
        id: radioGroupComponent
        Column {
            x: 20
            y: 20
            property alias first: first
            property alias second: second
            UiRadioButton { id: first; objectName: "first"; text: "First" }
            UiRadioButton { id: second; objectName: "second"; text: "Second"; checked: false }
        }
    }

    Component {
        id: switchComponent
        UiSwitch {
            x: 20
            y: 20
        }
    }

    Component {
        id: sliderComponent
        UiSlider {
            x: 20
            y: 20
            width: 600
            title: "Volume"
            to: 100
            fieldEditDelay: 20
            valueUpdateDelay: 20
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function test_checkBox() {
        var box = createTemporaryObject(checkBoxComponent, testCase)
        var mark = findChild(box, "checkBoxMark")
        verify(box.checked)
        verify(mark.visible)
        compare(findChild(box, "checkBoxIndicator").height, Style.field.markSize)
        compare(mark.width, findChild(box, "checkBoxIndicator").width * 2 / 3)
        mouseClick(box)
        verify(!box.checked)
        verify(!mark.visible)
        box.forceActiveFocus()
        keyClick(Qt.Key_Space)
        verify(box.checked)
    }

    function test_checkBoxDetached() {
        var box = createTemporaryObject(checkBoxComponent, testCase, { "detachChangingOnClick": true })
        var clicks = spy(box, "clicked")
        mouseClick(box)
        compare(clicks.count, 1)
        verify(box.checked)
        // The owner decides.
        box.checked = false
        verify(!findChild(box, "checkBoxMark").visible)
        mouseClick(box)
        verify(!box.checked)
        compare(clicks.count, 2)
    }

    function test_radioButtonsExcludeEachOther() {
        var group = createTemporaryObject(radioGroupComponent, testCase)
        verify(group.first.checked)
        verify(!group.second.checked)
        verify(findChild(group.first, "radioButtonMark").visible)
        mouseClick(group.second)
        verify(group.second.checked)
        verify(!group.first.checked)
        var indicator = findChild(group.second, "radioButtonIndicator")
        compare(indicator.radius, indicator.width / 2)
    }

    function test_switch() {
        var aSwitch = createTemporaryObject(switchComponent, testCase)
        var toggles = spy(aSwitch, "toggled")
        var left = findChild(aSwitch, "switchLeftLabel")
        var right = findChild(aSwitch, "switchRightLabel")
        compare(left.text, "False")
        compare(right.text, "True")
        compare(aSwitch.knobAnimationDuration, 200)
        verify(!aSwitch.checked)
        compare(right.color, Style.paletteColorNotificationGray)
        verify(left.color !== right.color)
        mouseClick(right)
        verify(aSwitch.checked)
        compare(left.color, Style.paletteColorNotificationGray)
        // Clicking the active side again changes nothing.
        mouseClick(right)
        verify(aSwitch.checked)
        compare(toggles.count, 1)
        mouseClick(left)
        verify(!aSwitch.checked)
        mouseClick(findChild(aSwitch, "switchTrack"))
        verify(aSwitch.checked)
        aSwitch.forceActiveFocus()
        keyClick(Qt.Key_Space)
        verify(!aSwitch.checked)
        compare(toggles.count, 4)
        var track = findChild(aSwitch, "switchTrack")
        compare(track.width, 12 * Style.baseWidth)
        compare(track.height, 6 * Style.baseHeight)
        compare(track.border.width, Style.field.borderSizeSelected)
        aSwitch.enabled = false
        mouseClick(right)
        verify(!aSwitch.checked)
    }

    function test_sliderDefaults() {
        var slider = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiSlider.qml"), testCase)
        compare(slider.fieldEditDelay, 500)
        compare(slider.valueUpdateDelay, 200)
    }

    function test_sliderValueFieldShowsPrecision() {
        var slider = createTemporaryObject(sliderComponent, testCase, { "precision": 1, "stepSize": 0.5,
                                                                        "value": 12.5 })
        compare(findChild(slider, "sliderValueField").text, "12.5")
        slider.precision = 0
        slider.value = 40
        compare(findChild(slider, "sliderValueField").text, "40")
    }

    function test_sliderTypedValue() {
        var slider = createTemporaryObject(sliderComponent, testCase)
        var updates = spy(slider, "valueUpdated")
        var field = findChild(slider, "sliderValueField")
        mouseClick(field)
        field.selectAll()
        keyClick("6")
        keyClick("5")
        tryCompare(slider, "value", 65, 5000)
        updates.wait(5000)
        compare(updates.signalArguments[updates.count - 1][0], 65)
        // An emptied field is left alone.
        field.selectAll()
        keyClick(Qt.Key_Backspace)
        var commits = spy(field, "sigTextChanged")
        commits.wait(5000)
        compare(slider.value, 65)
        // Beyond the range is not taken, and shown invalid.
        field.selectAll()
        keyClick("1")
        keyClick("2")
        keyClick("0")
        commits.wait(5000)
        compare(slider.value, 65)
        verify(field.isInvalid)
        field.focus = false
        findChild(slider, "sliderControl").forceActiveFocus()
        compare(field.text, "65")
    }

    function test_sliderTypedValueKeptWhenLeavingAtOnce() {
        var slider = createTemporaryObject(sliderComponent, testCase, { "fieldEditDelay": 60 })
        var field = findChild(slider, "sliderValueField")
        var updates = spy(slider, "valueUpdated")
        mouseClick(field)
        field.selectAll()
        keyClick("4")
        keyClick("2")
        findChild(slider, "sliderControl").forceActiveFocus()
        compare(field.text, "42")
        updates.wait(5000)
        compare(slider.value, 42)
        compare(updates.signalArguments[updates.count - 1][0], 42)
        compare(field.text, "42")
    }

    function test_sliderReportsOnceAfterADrag() {
        var slider = createTemporaryObject(sliderComponent, testCase, { "valueUpdateDelay": 200 })
        var updates = spy(slider, "valueUpdated")
        var presses = spy(slider, "pressed")
        var releases = spy(slider, "released")
        var control = findChild(slider, "sliderControl")
        mousePress(control, 5, control.height / 2)
        compare(presses.count, 1)
        mouseMove(control, control.width / 4, control.height / 2)
        mouseMove(control, control.width / 2, control.height / 2)
        mouseRelease(control, control.width / 2, control.height / 2)
        compare(releases.count, 1)
        verify(slider.value > 0)
        verify(slider.isUpdatePending)
        updates.wait(5000)
        compare(updates.count, 1)
        compare(updates.signalArguments[0][0], slider.value)
    }
}
