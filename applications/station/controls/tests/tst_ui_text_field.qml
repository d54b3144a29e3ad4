import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The one-line text field as the operator uses it: typing and its commit
// debounce with the lock rules, Enter, scanned codes, the password eye,
// upper case, the owner's value and the overflow overlay.
TestCase {
    id: testCase
    name: "UiTextField"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    property var events: []

    Component {
        id: fieldComponent
        UiTextField {
            objectName: "testField"
            x: 20
            y: 20
            width: 300
        }
    }

    // Somewhere else to put the focus.
    Rectangle {
        id: elsewhere
        x: 600
        y: 500
        width: 50
        height: 50
        focus: false
        activeFocusOnTab: true
    }

    // Fires at a point of the debounce so that the test can tell which of
    // the two came first.
    Component {
        id: markComponent
        Timer {
            property string label: "mark"
            onTriggered: testCase.events.push(label)
        }
    }

    Component {
        id: nameComponent
        UiNameField {
            objectName: "nameField"
            x: 20
            y: 120
            width: 300
        }
    }

    // Puts a text on the clipboard the way an operator's copy does.
    TextInput {
        id: clipboardSource
        visible: false
    }

    // A field without rules, to show that the clipboard works here.
    TextInput {
        id: plainField
        x: 20
        y: 300
        width: 200
        height: 30
    }

    function copyToClipboard(text) {
        clipboardSource.text = text
        clipboardSource.selectAll()
        clipboardSource.copy()
        plainField.text = ""
        plainField.paste()
        compare(plainField.text, text)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function makeField(properties) {
        var field = createTemporaryObject(fieldComponent, testCase, properties || {})
        field.sigTextChanged.connect(function(text) { testCase.events.push("commit:" + text) })
        return field
    }

    function focusAndType(field, text) {
        mouseClick(field, 10, field.height - 10)
        verify(field.activeFocus)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function startMark(interval) {
        var mark = createTemporaryObject(markComponent, testCase, { "interval": interval })
        mark.start()
        return mark
    }

    function init() {
        events = []
        application.clearLog()
        elsewhere.forceActiveFocus()
    }

    function test_defaults() {
        var field = makeField()
        compare(field.commitDelay, 500)
        compare(field.overflowScrollStartPause, 600)
        compare(field.overflowScrollEndPause, 800)
        compare(field.updateLocally, true)
        compare(field.passwordMode, false)
    }

    function test_editCommitsAfterTheDelay() {
        var field = makeField({ "commitDelay": 200 })
        var commits = spy(field, "sigTextChanged")
        focusAndType(field, "ab")
        verify(field.isCommitPending)
        // Started after the last keystroke, due half a delay after the commit.
        startMark(300)
        commits.wait(5000)
        compare(commits.signalArguments[0][0], "ab")
        tryCompare(testCase, "events", ["commit:ab", "mark"], 5000)
    }

    function test_emptiedFieldWaitsTwice() {
        var field = makeField({ "commitDelay": 200 })
        var commits = spy(field, "sigTextChanged")
        focusAndType(field, "x")
        commits.wait(5000)
        events = []
        // Started before the emptying keystroke, due after one delay and a
        // half: an emptied field commits only after two.
        startMark(300)
        keyClick(Qt.Key_Backspace)
        compare(field.text, "")
        commits.wait(5000)
        compare(commits.signalArguments[1][0], "")
        compare(events, ["mark", "commit:"])
    }

    function test_nothingCommitsBeforeTheFirstFocus() {
        var field = makeField({ "commitDelay": 10 })
        verify(field.commitLocked)
        field.text = "set by the owner"
        verify(!field.isCommitPending)
        field.forceActiveFocus()
        verify(!field.commitLocked)
    }

    function test_leavingLetsThePendingCommitFireThenLocks() {
        var field = makeField({ "commitDelay": 40 })
        var commits = spy(field, "sigTextChanged")
        focusAndType(field, "abc")
        elsewhere.forceActiveFocus()
        // Leaving does not commit at once...
        compare(commits.count, 0)
        verify(field.isCommitPending)
        verify(!field.commitLocked)
        // ...the pending commit fires, then the field is locked.
        commits.wait(5000)
        compare(commits.signalArguments[0][0], "abc")
        verify(field.commitLocked)
        field.text = "changed by the owner"
        verify(!field.isCommitPending)
    }

    function test_commitPending() {
        var field = makeField({ "commitDelay": 60000 })
        focusAndType(field, "now")
        field.commitPending()
        compare(events, ["commit:now"])
        verify(!field.isCommitPending)
        field.commitPending()
        compare(events, ["commit:now"])
    }

    function test_leavingWithNothingPendingLocks() {
        var field = makeField()
        field.forceActiveFocus()
        verify(!field.commitLocked)
        elsewhere.forceActiveFocus()
        verify(field.commitLocked)
    }

    function test_enterCommitsAtOnce_data() {
        return [ { tag: "enter", key: Qt.Key_Enter }, { tag: "return", key: Qt.Key_Return } ]
    }

    function test_enterCommitsAtOnce(data) {
        var field = makeField({ "commitDelay": 60000 })
        var done = spy(field, "editionDone")
        focusAndType(field, "42")
        keyClick(data.key)
        compare(events, ["commit:42"])
        compare(done.count, 1)
        verify(!field.isCommitPending)
    }

    function test_barcode_data() {
        return [
            { tag: "with carriage return", carriageReturn: true, updateLocally: true,
              line: "....... Text of testField set by Barcode to AB-12 with carriageReturn",
              text: "AB-12", done: 1 },
            { tag: "without carriage return", carriageReturn: false, updateLocally: true,
              line: "....... Text of testField set by Barcode to AB-12 without carriageReturn",
              text: "AB-12", done: 0 },
            { tag: "not written locally", carriageReturn: true, updateLocally: false,
              line: "....... Text of testField set by Barcode to AB-12 with carriageReturn",
              text: "", done: 1 },
        ]
    }

    function test_barcode(data) {
        var field = makeField({ "commitDelay": 10, "updateLocally": data.updateLocally })
        var done = spy(field, "editionDone")
        field.forceActiveFocus()
        application.sigTextSetByBarcode("AB-12", data.carriageReturn)
        compare(application.logLines, [data.line])
        compare(field.text, data.text)
        compare(events, ["commit:AB-12"])
        compare(done.count, data.done)
        // The scan is committed once: nothing is left pending.
        verify(!field.isCommitPending)
        verify(!field.commitLocked)
    }

    function test_barcodeIgnored_data() {
        return [
            { tag: "without focus", focus: false, disable: false },
            { tag: "listening disabled", focus: true, disable: true },
        ]
    }

    function test_barcodeIgnored(data) {
        var field = makeField({ "disableBarecodeListen": data.disable })
        var other = makeField({ "objectName": "otherField", "y": 200 })
        if (data.focus)
            field.forceActiveFocus()
        application.sigTextSetByBarcode("AB-12", true)
        compare(field.text, "")
        compare(application.logLines, [])
        compare(events, [])
        verify(other.text === "")
    }

    function test_passwordEye() {
        var field = makeField({ "passwordMode": true, "text": "secret" })
        var eye = findChild(field, "passwordEye")
        verify(eye.visible)
        compare(field.echoMode, TextInput.Password)
        compare(eye.name, "icon-eye")
        compare(field.overflowShown, false)
        mouseClick(eye)
        compare(field.echoMode, TextInput.Normal)
        verify(field.passwordShown)
        compare(eye.name, "icon-eye-off")
        mouseClick(eye)
        compare(field.echoMode, TextInput.Password)
        // Shown again, then covered by the next change of focus.
        mouseClick(eye)
        compare(field.echoMode, TextInput.Normal)
        field.forceActiveFocus()
        compare(field.echoMode, TextInput.Password)
        field.passwordMode = false
        compare(field.echoMode, TextInput.Normal)
        verify(!eye.visible)
    }

    function test_forceUpperCaseKeepsTheCursor() {
        var field = makeField({ "forceUpperCase": true })
        focusAndType(field, "abd")
        compare(field.text, "ABD")
        keyClick(Qt.Key_Left)
        keyClick("c")
        compare(field.text, "ABCD")
        compare(field.cursorPosition, 3)
    }

    function test_externalValue() {
        var field = makeField({ "externalValue": "first" })
        compare(field.text, "first")
        field.cursorPosition = 5
        field.externalValue = "abc"
        compare(field.text, "abc")
        compare(field.cursorPosition, 3)
    }

    function test_leavingCommitsTheEditBeforeTakingTheOwnersValue_data() {
        return [
            { tag: "owner keeps its value", ownerTakesTheEdit: false, shown: "from outside" },
            { tag: "owner takes the edit", ownerTakesTheEdit: true, shown: "abcz" },
        ]
    }

    // The owner's value never replaces an edit that is still to be
    // committed: the commit carries what the operator typed, and only then
    // is the owner's value shown.
    function test_leavingCommitsTheEditBeforeTakingTheOwnersValue(data) {
        var field = makeField({ "externalValue": "abc", "commitDelay": 40 })
        if (data.ownerTakesTheEdit)
            field.sigTextChanged.connect(function(text) { field.externalValue = text })
        var commits = spy(field, "sigTextChanged")
        focusAndType(field, "")
        field.cursorPosition = field.length
        keyClick("z")
        field.externalValue = "from outside"
        compare(field.text, "abcz")
        elsewhere.forceActiveFocus()
        compare(field.text, "abcz")
        commits.wait(5000)
        compare(commits.signalArguments[0][0], "abcz")
        compare(field.text, data.shown)
        verify(field.commitLocked)
    }

    function test_ownersValueWaitsForThePendingCommit() {
        var field = makeField({ "externalValue": "abc", "commitDelay": 40 })
        focusAndType(field, "")
        field.cursorPosition = field.length
        keyClick("d")
        elsewhere.forceActiveFocus()
        verify(field.isCommitPending)
        field.externalValue = "new"
        compare(field.text, "abcd")
        tryCompare(field, "text", "new", 5000)
        compare(events, ["commit:abcd"])
    }

    function test_selectAllOnFocus() {
        var field = makeField({ "selectAllOnFocus": true, "text": "whole text" })
        field.forceActiveFocus()
        compare(field.selectedText, "whole text")
        elsewhere.forceActiveFocus()
        compare(field.selectedText, "")
    }

    function test_headerLine() {
        var field = makeField({ "placeholderText": "Type here" })
        var header = findChild(field, "textFieldHeader")
        compare(header.text, "Type here")
        field.title = "Name"
        compare(header.text, "Name")
    }

    function test_invalidStyle() {
        var field = makeField({ "redIfEmpty": true })
        verify(field.isInvalid)
        field.text = "x"
        verify(!field.isInvalid)
        field.isInvalidInput = true
        verify(field.isInvalid)
    }

    function test_overflowOverlay() {
        var field = makeField({ "overflowScrollStartPause": 0,
                                "text": "A text far too long to fit into the three hundred pixels of this field" })
        verify(field.overflowShown)
        compare(field.color, Qt.rgba(0, 0, 0, 0))
        var shown = findChild(field, "overflowShownText")
        compare(shown.elide, Text.ElideRight)
        // Hovering scrolls the text instead of eliding it.
        mouseMove(field, 20, 20)
        tryVerify(function() { return shown.x < 0 }, 5000)
        mouseMove(testCase, 700, 300)
        tryCompare(shown, "x", 0, 5000)
        // Editing shows the field's own text.
        field.forceActiveFocus()
        verify(!field.overflowShown)
        verify(field.color !== Qt.rgba(0, 0, 0, 0))
        elsewhere.forceActiveFocus()
        field.text = "short"
        verify(!field.overflowShown)
    }

    function test_readOnlyScrollsForGood() {
        var field = makeField({ "overflowScrollStartPause": 0, "readOnly": true, "scrollOnReadOnly": true,
                                "text": "A text far too long to fit into the three hundred pixels of this field" })
        var shown = findChild(field, "overflowShownText")
        tryVerify(function() { return shown.x < 0 }, 5000)
    }

    function test_nameFieldRefusesControlCharacters_data() {
        return [
            { tag: "tab", pasted: "a\tb" },
            { tag: "line break", pasted: "a\nb" },
            { tag: "carriage return", pasted: "a\rb" },
            { tag: "escape", pasted: "a\u001bb" },
            { tag: "delete", pasted: "a\u007fb" },
        ]
    }

    function test_nameFieldRefusesControlCharacters(data) {
        var field = createTemporaryObject(nameComponent, testCase, { "text": "Step" })
        copyToClipboard(data.pasted)
        field.forceActiveFocus()
        field.cursorPosition = 4
        field.paste()
        compare(field.text, "Step")
    }

    function test_nameFieldTakesPrintableText() {
        var field = createTemporaryObject(nameComponent, testCase)
        copyToClipboard("Vissage n\u00b01 \u2013 \u00e9tape")
        field.forceActiveFocus()
        field.paste()
        compare(field.text, "Vissage n\u00b01 \u2013 \u00e9tape")
        verify(field.acceptableInput)
    }

    function test_nameFieldLengthLimit() {
        var field = createTemporaryObject(nameComponent, testCase)
        compare(field.maximumLength, 64)
        var name = ""
        for (var i = 0; i < 64; ++i)
            name += String.fromCharCode(97 + i % 26)
        field.text = name
        mouseClick(field, 10, field.height - 10)
        field.cursorPosition = 64
        keyClick("z")
        compare(field.text, name)
        copyToClipboard("zz")
        field.paste()
        compare(field.text, name)
    }

    function test_nameFieldCustomPatternAndEmptyWarning() {
        var field = createTemporaryObject(nameComponent, testCase, { "customPattern": "[A-Z]*" })
        verify(!field.isInvalid)
        field.showEmptyWarning = true
        verify(field.isInvalid)
        mouseClick(field, 10, field.height - 10)
        keyClick("a")
        keyClick("B")
        compare(field.text, "B")
        verify(!field.isInvalid)
    }
}
