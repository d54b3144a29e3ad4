import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The buttons as the operator uses them: clicks of each mouse button,
// double and long clicks, keys, toggling, auto-repeat and hold-to-confirm.
// Durations are shortened; the verdicts follow the order of the events.
TestCase {
    id: testCase
    name: "UiButtons"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    Component {
        id: baseButton
        UiBaseButton {
            x: 100
            y: 100
            width: 80
            height: 80
        }
    }

    Component {
        id: textButton
        UiButton {
            x: 100
            y: 100
        }
    }

    Component {
        id: iconButton
        UiIconButton {
            x: 100
            y: 100
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function spies(button) {
        var names = ["clicked", "middleClicked", "rightClicked", "doubleClicked", "longClicked",
                     "repeatClicked", "pressed", "released", "moving", "validation"]
        var all = {}
        for (var i = 0; i < names.length; ++i)
            all[names[i]] = spy(button, names[i])
        return all
    }

    function counts(all) {
        var result = {}
        for (var name in all)
            result[name] = all[name].count
        return JSON.stringify(result)
    }

    function expected(changes) {
        var result = { "clicked": 0, "middleClicked": 0, "rightClicked": 0, "doubleClicked": 0,
                       "longClicked": 0, "repeatClicked": 0, "pressed": 0, "released": 0,
                       "moving": 0, "validation": 0 }
        for (var name in changes)
            result[name] = changes[name]
        return JSON.stringify(result)
    }

    function test_defaults() {
        var button = createTemporaryObject(baseButton, testCase)
        compare(button.delayToStartRepeat, 500)
        compare(button.repeatInterval, 250)
        compare(button.activeValidationTime, 1500)
        compare(button.validationTime, 0)
        compare(button.validationTickInterval, 50)
        compare(button.validatedSignDuration, 2000)
        compare(button.cancelledSignInterval, 500)
        compare(button.cancelledSignCycles, 6)
        compare(button.animationDuration, 50)
        compare(button.checkable, false)
        compare(button.checked, false)
        compare(button.toolTip, "")
    }

    function test_mouseButtons_data() {
        return [
            { tag: "left", button: Qt.LeftButton,
              signals: { "clicked": 1, "pressed": 1, "released": 1 } },
            { tag: "middle", button: Qt.MiddleButton, signals: { "middleClicked": 1 } },
            { tag: "right", button: Qt.RightButton, signals: { "rightClicked": 1 } },
        ]
    }

    function test_mouseButtons(data) {
        var button = createTemporaryObject(baseButton, testCase)
        var all = spies(button)
        mouseClick(button, 40, 40, data.button)
        compare(counts(all), expected(data.signals))
    }

    function test_doubleClick_data() {
        return [
            { tag: "double click", disable: false, signals: { "clicked": 1, "doubleClicked": 1 } },
            { tag: "turned into a click", disable: true, signals: { "clicked": 2 } },
        ]
    }

    function test_doubleClick(data) {
        var button = createTemporaryObject(baseButton, testCase, { "disableDoubleClicked": data.disable })
        var all = spies(button)
        mouseDoubleClickSequence(button, 40, 40)
        compare(all.clicked.count, data.signals.clicked)
        compare(all.doubleClicked.count, data.signals.doubleClicked || 0)
    }

    function test_longPress_data() {
        return [
            { tag: "long click", disable: false, clicked: 0, longClicked: 1 },
            { tag: "turned into a click", disable: true, clicked: 1, longClicked: 0 },
        ]
    }

    function test_longPress(data) {
        var button = createTemporaryObject(baseButton, testCase,
                                           { "disableLongClicked": data.disable, "pressAndHoldInterval": 50 })
        var all = spies(button)
        var target = data.disable ? all.clicked : all.longClicked
        mousePress(button, 40, 40)
        target.wait(5000)
        mouseRelease(button, 40, 40)
        compare(all.clicked.count, data.clicked)
        compare(all.longClicked.count, data.longClicked)
        compare(all.released.count, 1)
    }

    function test_keys_data() {
        return [
            { tag: "space", key: Qt.Key_Space },
            { tag: "enter", key: Qt.Key_Enter },
            { tag: "return", key: Qt.Key_Return },
        ]
    }

    function test_keys(data) {
        var button = createTemporaryObject(baseButton, testCase)
        var all = spies(button)
        button.forceActiveFocus()
        keyClick(data.key)
        compare(all.clicked.count, 1)
        button.checkable = true
        keyClick(data.key)
        compare(all.clicked.count, 2)
        compare(button.checked, true)
        keyClick(data.key)
        compare(button.checked, false)
        button.enabled = false
        keyClick(data.key)
        compare(all.clicked.count, 3)
        compare(button.checked, false)
    }

    function test_otherKeysDoNothing() {
        var button = createTemporaryObject(baseButton, testCase, { "checkable": true })
        var all = spies(button)
        button.forceActiveFocus()
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Tab)
        compare(all.clicked.count, 0)
        compare(button.checked, false)
    }

    function test_checkableClickToggles() {
        var button = createTemporaryObject(baseButton, testCase, { "checkable": true })
        var all = spies(button)
        mouseClick(button, 40, 40)
        compare(button.checked, true)
        mouseClick(button, 40, 40)
        compare(button.checked, false)
        compare(all.clicked.count, 2)
        button.checkable = false
        mouseClick(button, 40, 40)
        compare(button.checked, false)
    }

    function test_movingIsRelativeToThePressPoint() {
        var button = createTemporaryObject(baseButton, testCase)
        var moving = spy(button, "moving")
        mousePress(button, 20, 30)
        mouseMove(button, 35, 20)
        mouseRelease(button, 35, 20)
        verify(moving.count >= 1)
        var last = moving.signalArguments[moving.count - 1]
        compare(last[0], 15)
        compare(last[1], -10)
    }

    function test_repeatIterationsInOrder() {
        var button = createTemporaryObject(baseButton, testCase, {
            "enableRepeatClicked": true, "delayToStartRepeat": 80, "repeatInterval": 20 })
        var all = spies(button)
        mousePress(button, 40, 40)
        compare(all.repeatClicked.count, 0)
        verify(button.isRepeating)
        tryVerify(function() { return all.repeatClicked.count >= 5 }, 5000)
        mouseRelease(button, 40, 40)
        verify(!button.isRepeating)
        for (var i = 0; i < all.repeatClicked.count; ++i)
            compare(all.repeatClicked.signalArguments[i][0], i)
        // The held press was a repeat, not a click.
        compare(all.clicked.count, 0)
        compare(all.released.count, 1)

        // The next press starts again from iteration 0.
        var before = all.repeatClicked.count
        mousePress(button, 40, 40)
        tryVerify(function() { return all.repeatClicked.count > before }, 5000)
        mouseRelease(button, 40, 40)
        compare(all.repeatClicked.signalArguments[before][0], 0)
    }

    function test_shortPressOfARepeatButtonIsAClick() {
        var button = createTemporaryObject(baseButton, testCase, {
            "enableRepeatClicked": true, "delayToStartRepeat": 60000 })
        var all = spies(button)
        mouseClick(button, 40, 40)
        compare(all.clicked.count, 1)
        compare(all.repeatClicked.count, 0)
        verify(!button.isRepeating)
    }

    function test_repeatStops_data() {
        return [
            { tag: "disabled while held", change: function(b) { b.enabled = false }, released: 1 },
            { tag: "confirmation time set", change: function(b) { b.validationTime = 1500 }, released: 0 },
            { tag: "repeat switched off", change: function(b) { b.enableRepeatClicked = false }, released: 0 },
        ]
    }

    function test_repeatStops(data) {
        var button = createTemporaryObject(baseButton, testCase, {
            "enableRepeatClicked": true, "delayToStartRepeat": 20, "repeatInterval": 20 })
        var all = spies(button)
        mousePress(button, 40, 40)
        all.repeatClicked.wait(5000)
        data.change(button)
        verify(!button.isRepeating)
        compare(all.released.count, data.released)
        mouseRelease(button, 40, 40)
    }

    function test_confirmationReleasedEarly() {
        var button = createTemporaryObject(baseButton, testCase, {
            "validationTime": 60000, "cancelledSignInterval": 20 })
        var all = spies(button)
        var sign = findChild(button, "cancelledSign")
        var blinks = spy(sign, "visibleChanged")
        mousePress(button, 40, 40)
        verify(findChild(button, "validationProgressBar").visible)
        mouseRelease(button, 40, 40)
        compare(counts(all), expected({ "pressed": 1, "released": 1 }))
        verify(!findChild(button, "validationProgressBar").visible)
        verify(sign.visible)
        verify(!findChild(button, "validatedSign").visible)
        // Shown, then toggled until the count of six is spent.
        tryCompare(blinks, "count", 6, 5000)
        verify(!sign.visible)
        compare(all.clicked.count, 0)
    }

    function test_confirmationHeld() {
        var button = createTemporaryObject(baseButton, testCase, {
            "validationTime": 100, "validationTickInterval": 10, "validatedSignDuration": 60000 })
        var all = spies(button)
        mousePress(button, 40, 40)
        all.validation.wait(5000)
        verify(findChild(button, "validatedSign").visible)
        verify(!findChild(button, "cancelledSign").visible)
        verify(!findChild(button, "validationProgressBar").visible)
        mouseRelease(button, 40, 40)
        compare(counts(all), expected({ "pressed": 1, "released": 1, "validation": 1 }))
        // A completed confirmation is not cancelled by the release.
        verify(!findChild(button, "cancelledSign").visible)
        button.validatedSignDuration = 10
        mousePress(button, 40, 40)
        all.validation.wait(5000)
        mouseRelease(button, 40, 40)
        tryCompare(findChild(button, "validatedSign"), "visible", false, 5000)
        compare(all.clicked.count, 0)
        compare(all.longClicked.count, 0)
    }

    function test_confirmationProgressGrows() {
        var button = createTemporaryObject(baseButton, testCase, {
            "validationTime": 60000, "validationTickInterval": 10 })
        mousePress(button, 40, 40)
        tryVerify(function() { return button.validationProgress > 0 }, 5000)
        verify(button.validationProgress < 1)
        mouseRelease(button, 40, 40)
        compare(button.validationProgress, 0)
    }

    function test_newConfirmationStopsTheSigns() {
        var button = createTemporaryObject(baseButton, testCase, { "validationTime": 60000 })
        mousePress(button, 40, 40)
        mouseRelease(button, 40, 40)
        verify(findChild(button, "cancelledSign").visible)
        mousePress(button, 40, 40)
        verify(!findChild(button, "cancelledSign").visible)
        mouseRelease(button, 40, 40)
    }

    function test_confirmationIgnoresClicksAndKeys() {
        var button = createTemporaryObject(baseButton, testCase, {
            "validationTime": 60000, "pressAndHoldInterval": 20 })
        var all = spies(button)
        mouseDoubleClickSequence(button, 40, 40)
        button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(all.clicked.count, 0)
        compare(all.validation.count, 0)
    }

    function test_disabledWhilePressedActsAsRelease() {
        var button = createTemporaryObject(baseButton, testCase, { "validationTime": 60000 })
        var all = spies(button)
        mousePress(button, 40, 40)
        verify(button.isPressed)
        button.enabled = false
        verify(!button.isPressed)
        compare(all.released.count, 1)
        verify(findChild(button, "cancelledSign").visible)
        mouseRelease(button, 40, 40)
        compare(all.released.count, 1)
    }

    function test_faceStates() {
        var button = createTemporaryObject(baseButton, testCase, { "backgroundColor": "#808080" })
        var face = findChild(button, "buttonFace")
        var shadow = findChild(button, "buttonShadow")
        compare(face.color, button.backgroundColor)
        compare(face.x, 0)
        verify(shadow.visible)
        mouseMove(button, 40, 40)
        compare(face.color, Qt.darker(button.backgroundColor, 1.2))
        mousePress(button, 40, 40)
        compare(face.color, Qt.darker(button.backgroundColor, 3))
        tryCompare(face, "x", Style.buttonShadowXOffset)
        // Still pressed, with the pointer gone off the button.
        mouseMove(testCase, 400, 400)
        compare(face.color, Qt.darker(button.backgroundColor, 1.5))
        compare(face.x, Style.buttonShadowXOffset)
        mouseRelease(testCase, 400, 400)
        compare(face.color, button.backgroundColor)
        tryCompare(face, "x", 0)

        var checked = createTemporaryObject(baseButton, testCase, {
            "backgroundColor": "#808080", "checked": true, "x": 300 })
        face = findChild(checked, "buttonFace")
        shadow = findChild(checked, "buttonShadow")
        compare(face.color, Qt.darker(checked.backgroundColor, 2))
        tryCompare(face, "x", Style.buttonShadowXOffset)
        mouseMove(checked, 40, 40)
        compare(face.color, Qt.darker(checked.backgroundColor, 1.2))
        compare(face.x, Style.buttonShadowXOffset)
        mouseMove(testCase, 700, 500)
        checked.enabled = false
        compare(face.color, Qt.darker(checked.backgroundColor, 2))
        verify(!shadow.visible)
        checked.checked = false
        compare(face.color, Style.disabledColor)
        tryCompare(face, "x", Style.buttonShadowXOffset / 2)
    }

    function test_toolTipHiddenByAClick() {
        var button = createTemporaryObject(baseButton, testCase, { "toolTip": "Starts the cycle" })
        var tip = findChild(button, "buttonToolTip")
        tip.delay = 0
        mouseMove(button, 40, 40)
        tryCompare(tip, "visible", true)
        mouseClick(button, 40, 40)
        compare(tip.visible, false)
        mouseMove(testCase, 700, 500)
    }

    function test_borders() {
        var button = createTemporaryObject(baseButton, testCase)
        var face = findChild(button, "buttonFace")
        compare(face.border.width, 0)
        button.forceActiveFocus()
        compare(face.border.color, button.focusBorderColor)
        compare(face.border.width, face.height / 20)
        button.highlight = true
        compare(face.border.color, button.highlightColor)
        compare(face.border.width, face.height / 12)
    }

    function test_textButtonLayout() {
        var button = createTemporaryObject(textButton, testCase)
        compare(button.implicitHeight, Style.btBigSize)
        compare(button.implicitWidth, button.implicitHeight)
        verify(!findChild(button, "buttonGlyph").visible)
        button.title = "Start"
        compare(button.implicitWidth, 40 * Style.baseWidth)
        var title = findChild(button, "buttonTitle")
        compare(title.text, "Start")
        compare(title.horizontalAlignment, Text.AlignHCenter)
        button.iconName = "icon-ok"
        var glyph = findChild(button, "buttonGlyph")
        verify(glyph.visible)
        compare(glyph.name, "icon-ok")
        compare(title.horizontalAlignment, Text.AlignLeft)
        var clicked = spy(button, "clicked")
        mouseClick(button)
        compare(clicked.count, 1)
    }

    function test_iconButtonShowsCheckedIcon() {
        var button = createTemporaryObject(iconButton, testCase, {
            "iconName": "icon-play", "checkedIcon": "icon-pause", "checkable": true })
        compare(button.implicitWidth, Style.btBigSize)
        compare(button.implicitHeight, Style.btBigSize)
        var glyph = findChild(button, "buttonGlyph")
        compare(glyph.name, "icon-play")
        mouseClick(button)
        compare(button.checked, true)
        compare(glyph.name, "icon-pause")
        button.checkedIcon = ""
        compare(glyph.name, "icon-play")
    }
}
