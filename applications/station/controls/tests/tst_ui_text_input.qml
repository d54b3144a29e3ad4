import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/widgets"

// The text editors (UiTextInput, UiTextArea) as the operator uses them:
// the commit debounce, Enter and Tab, the owner's value, and variables kept
// whole under the cursor, the selection, deletion and insertion.
TestCase {
    id: testCase
    name: "UiTextInput"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    property var events: []

    Component {
        id: inputComponent
        UiTextInput {
            objectName: "testInput"
            x: 20
            y: 20
            width: 400
        }
    }

    Component {
        id: areaComponent
        UiTextArea {
            objectName: "testArea"
            x: 20
            y: 150
            width: 400
            height: 200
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
        id: markComponent
        Timer {
            onTriggered: testCase.events.push("mark")
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function make(component, properties) {
        var field = createTemporaryObject(component, testCase, properties || {})
        field.sigTextChanged.connect(function(text) { testCase.events.push("commit:" + text) })
        return field
    }

    function editorOf(field) {
        return findChild(field, "textEditor")
    }

    function type(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    // Gives the editor focus with the cursor at the end of its text.
    function focusAtEnd(field) {
        mouseClick(field, field.width - 10, field.height - 4)
        verify(editorOf(field).activeFocus)
        compare(editorOf(field).cursorPosition, editorOf(field).length)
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
        var field = make(inputComponent)
        compare(field.commitDelay, 500)
        compare(field.tripleClickInterval, 400)
        compare(field.updateLocally, true)
        compare(field.implicitHeight, 8 * Style.baseHeight)
        compare(editorOf(field).wrapMode, TextEdit.NoWrap)
        var area = make(areaComponent)
        compare(editorOf(area).wrapMode, TextEdit.Wrap)
        verify(area.tabNavigation)
        verify(area.moveCursorToEndOnFocus)
    }

    function test_editCommitsAfterTheDelay() {
        var field = make(inputComponent, { "commitDelay": 200 })
        var commits = spy(field, "sigTextChanged")
        focusAtEnd(field)
        type("abc")
        compare(field.text, "abc")
        verify(field.isCommitPending)
        startMark(300)
        commits.wait(5000)
        tryCompare(testCase, "events", ["commit:abc", "mark"], 5000)
    }

    function test_emptiedFieldWaitsTwice() {
        var field = make(inputComponent, { "commitDelay": 200, "text": "x" })
        var commits = spy(field, "sigTextChanged")
        focusAtEnd(field)
        // Started before the emptying keystroke, due after one delay and a
        // half: the emptied field commits only after two.
        startMark(300)
        keyClick(Qt.Key_Backspace)
        compare(field.text, "")
        commits.wait(5000)
        compare(events, ["mark", "commit:"])
    }

    function test_leavingCommitsAtOnce_data() {
        return [ { tag: "input", component: inputComponent }, { tag: "area", component: areaComponent } ]
    }

    function test_leavingCommitsAtOnce(data) {
        var field = make(data.component, { "commitDelay": 60000 })
        focusAtEnd(field)
        type("ok")
        elsewhere.forceActiveFocus()
        compare(events, ["commit:ok"])
        verify(!field.isCommitPending)
        // Nothing pending: leaving again commits nothing.
        focusAtEnd(field)
        elsewhere.forceActiveFocus()
        compare(events, ["commit:ok"])
    }

    // Selecting, with the keys, the pointer or from the owner, is no edit.
    function test_selectingCommitsNothing() {
        var field = make(inputComponent, { "text": "two words", "commitDelay": 60000, "tripleClickInterval": 0 })
        var editor = editorOf(field)
        focusAtEnd(field)
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        compare(editor.selectedText, "ds")
        editor.select(0, 3)
        var rect = editor.positionToRectangle(5)
        mouseDoubleClickSequence(field, rect.x + editor.leftPadding, rect.y + rect.height / 2)
        compare(editor.selectedText, "words")
        verify(!field.isCommitPending)
        elsewhere.forceActiveFocus()
        compare(events, [])
    }

    function test_commitPending() {
        var field = make(inputComponent, { "commitDelay": 60000 })
        focusAtEnd(field)
        type("x")
        field.commitPending()
        compare(events, ["commit:x"])
        field.commitPending()
        compare(events, ["commit:x"])
    }

    function test_enterTrimsAndCommits_data() {
        return [ { tag: "enter", key: Qt.Key_Enter }, { tag: "return", key: Qt.Key_Return } ]
    }

    function test_enterTrimsAndCommits(data) {
        var field = make(inputComponent, { "commitDelay": 60000 })
        var done = spy(field, "editionDone")
        focusAtEnd(field)
        type("  padded ")
        keyClick(data.key)
        compare(events, ["commit:padded"])
        compare(field.text, "padded")
        compare(done.count, 1)
        verify(editorOf(field).text.indexOf("\n") < 0)
        verify(!field.isCommitPending)
    }

    function test_areaKeys() {
        var area = make(areaComponent, { "commitDelay": 60000, "text": "line" })
        var editor = editorOf(area)
        // A click below the text: the cursor goes to the end when the area
        // takes focus.
        mouseClick(area, area.width - 10, area.height - 10)
        compare(editor.cursorPosition, 4)
        keyClick(Qt.Key_Return)
        type("two")
        compare(editor.text, "line\ntwo")
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        compare(editor.text, "line\ntwo\t")
        keyClick(Qt.Key_Tab)
        verify(!editor.activeFocus)
        compare(events, ["commit:line\ntwo\t"])
        compare(area.positionOfLine(0), 0)
        compare(area.positionOfLine(-3), 0)
        compare(area.positionOfLine(1), 5)
        compare(area.positionOfLine(2), -1)
    }

    function test_tabWalksTheForm() {
        var first = make(inputComponent, { "objectName": "first" })
        var area = make(areaComponent)
        var last = make(inputComponent, { "objectName": "last", "y": 400 })
        area.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(last.textEditor.activeFocus)
        area.forceActiveFocus()
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(first.textEditor.activeFocus)
        compare(editorOf(area).text, "")
    }

    // A one-line text never holds a tab: Tab and Shift+Tab walk the form
    // from it as from any field, and Ctrl+Tab types nothing.
    function test_tabLeavesAOneLineInput() {
        var first = make(inputComponent, { "objectName": "first", "text": "one", "commitDelay": 60000 })
        var second = make(inputComponent, { "objectName": "second", "y": 100, "text": "two" })
        focusAtEnd(first)
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        verify(first.textEditor.activeFocus)
        type("!")
        keyClick(Qt.Key_Tab)
        verify(second.textEditor.activeFocus)
        compare(first.text, "one!")
        compare(events, ["commit:one!"])
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(first.textEditor.activeFocus)
        compare(second.text, "two")
    }

    function test_ctrlTabReplacesTheSelection() {
        var area = make(areaComponent, { "text": "abcd" })
        var editor = editorOf(area)
        area.forceActiveFocus()
        editor.select(1, 3)
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        compare(editor.text, "a\td")
    }

    function test_selectionClearedOnLeaving() {
        var field = make(inputComponent, { "text": "some text" })
        var editor = editorOf(field)
        field.forceActiveFocus()
        editor.select(0, 4)
        compare(editor.selectedText, "some")
        elsewhere.forceActiveFocus()
        compare(editor.selectedText, "")
    }

    function test_ownerText() {
        var field = make(inputComponent, { "text": "from owner" })
        compare(editorOf(field).text, "from owner")
        field.text = "changed"
        compare(editorOf(field).text, "changed")
        // Typing writes the text.
        focusAtEnd(field)
        type("!")
        compare(field.text, "changed!")
    }

    function test_externalValue() {
        var field = make(inputComponent, { "externalValue": "stored value" })
        var editor = editorOf(field)
        compare(editor.text, "stored value")
        editor.cursorPosition = 10
        field.externalValue = "short"
        compare(editor.text, "short")
        compare(editor.cursorPosition, 5)
        // Not while the operator edits; taken again on leaving.
        focusAtEnd(field)
        type("er")
        field.externalValue = "from the back-end"
        compare(editor.text, "shorter")
        elsewhere.forceActiveFocus()
        compare(events, ["commit:shorter"])
        compare(editor.text, "from the back-end")
    }

    function test_invalidStates() {
        var field = make(inputComponent, { "redIfEmpty": true })
        verify(field.isInvalid)
        field.text = "x"
        verify(!field.isInvalid)
        field.validator = Qt.createQmlObject("import QtQuick 2.15; IntValidator { bottom: 0; top: 99 }", field)
        verify(field.isInvalid)
        field.text = "42"
        verify(!field.isInvalid)
        field.enabled = false
        field.text = ""
        verify(!field.isInvalid)
    }

    function test_resolvedText() {
        var resolver = Qt.createQmlObject(
            "import QtQuick 2.15; QtObject { function resolve(text) { return text.replace('{{LINE}}', 'L1') } }",
            testCase)
        var field = make(inputComponent, { "text": "plain", "variablesResolver": resolver })
        verify(!field.hasResolvableVariables)
        compare(field.resolvedText, "plain")
        field.text = "Line {{LINE}}"
        verify(field.hasResolvableVariables)
        compare(field.resolvedText, "Line L1")
        resolver.destroy()
    }

    function test_cursorIntoAVariableSelectsIt() {
        var field = make(inputComponent, { "text": "ab{{x}}cd" })
        var editor = editorOf(field)
        field.forceActiveFocus()
        editor.cursorPosition = 0
        editor.cursorPosition = 3
        compare(editor.selectionStart, 2)
        compare(editor.selectionEnd, 7)
        // The next move to the right leaves the variable.
        keyClick(Qt.Key_Right)
        compare(editor.selectedText, "")
        compare(editor.cursorPosition, 7)
        // Coming from the right, the arrow keys step over it as well.
        keyClick(Qt.Key_Left)
        compare(editor.selectedText, "{{x}}")
        compare(editor.cursorPosition, 2)
        keyClick(Qt.Key_Left)
        compare(editor.selectedText, "")
        compare(editor.cursorPosition, 2)
    }

    function test_typingAfterAVariable() {
        var field = make(inputComponent, { "text": "{{x}}" })
        var editor = editorOf(field)
        focusAtEnd(field)
        type("y")
        compare(editor.text, "{{x}}y")
        compare(editor.selectedText, "")
        compare(editor.cursorPosition, 6)
    }

    function test_deletingNextToAVariable_data() {
        return [
            { tag: "backspace after the closing tag", text: "a {{x}} b", cursor: 7, key: Qt.Key_Backspace,
              expected: "a  b", at: 2 },
            { tag: "delete before the opening tag", text: "a {{x}} b", cursor: 2, key: Qt.Key_Delete,
              expected: "a  b", at: 2 },
            { tag: "backspace of a plain character", text: "a {{x}} b", cursor: 9, key: Qt.Key_Backspace,
              expected: "a {{x}} ", at: 8 },
        ]
    }

    function test_deletingNextToAVariable(data) {
        var field = make(inputComponent, { "text": data.text })
        var editor = editorOf(field)
        field.forceActiveFocus()
        editor.cursorPosition = data.cursor
        keyClick(data.key)
        compare(editor.text, data.expected)
        compare(editor.cursorPosition, data.at)
    }

    function test_shiftArrowsJumpOverVariables() {
        var field = make(inputComponent, { "text": "a{{x}}b" })
        var editor = editorOf(field)
        field.forceActiveFocus()
        editor.cursorPosition = 1
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        compare(editor.selectedText, "{{x}}")
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        compare(editor.selectedText, "{{x}}b")
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        compare(editor.selectedText, "")
        compare(editor.cursorPosition, 1)
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        compare(editor.selectedText, "a")
    }

    function test_selectionCoversWholeVariables() {
        var field = make(inputComponent, { "text": "ab{{xyz}}cd" })
        var editor = editorOf(field)
        field.forceActiveFocus()
        editor.select(1, 4)
        compare(editor.selectionStart, 1)
        compare(editor.selectionEnd, 9)
        // Made from right to left, it keeps its anchor on the right.
        editor.select(10, 5)
        compare(editor.selectionStart, 2)
        compare(editor.selectionEnd, 10)
        compare(editor.cursorPosition, 2)
    }

    function test_mouseOnVariables() {
        var field = make(inputComponent, { "text": "ab {{VARIABLE}} cd" })
        var editor = editorOf(field)
        var inside = editor.positionToRectangle(8)
        var point = editor.mapToItem(field, inside.x, inside.y + inside.height / 2)
        mouseClick(field, point.x, point.y)
        verify(editor.activeFocus)
        compare(editor.selectedText, "{{VARIABLE}}")
        // Dragging from the start into the variable selects it whole.
        var start = editor.positionToRectangle(0)
        var startPoint = editor.mapToItem(field, start.x + 1, start.y + start.height / 2)
        mousePress(field, startPoint.x, startPoint.y)
        mouseMove(field, point.x, point.y)
        mouseRelease(field, point.x, point.y)
        compare(editor.selectionStart, 0)
        compare(editor.selectionEnd, 15)
        // A click below the text puts the cursor at the end.
        elsewhere.forceActiveFocus()
        mouseClick(field, field.width - 10, field.height - 4)
        compare(editor.cursorPosition, editor.length)
    }

    function test_tripleClickSelectsEverything() {
        var field = make(inputComponent, { "text": "two words", "tripleClickInterval": 60000 })
        var editor = editorOf(field)
        var rect = editor.positionToRectangle(1)
        var point = editor.mapToItem(field, rect.x, rect.y + rect.height / 2)
        mouseDoubleClickSequence(field, point.x, point.y)
        compare(editor.selectedText, "two")
        mousePress(field, point.x, point.y)
        mouseRelease(field, point.x, point.y)
        compare(editor.selectedText, "two words")
    }

    function test_insertingAVariable_data() {
        return [
            { tag: "written into the text", updateLocally: true, text: "Hi {{NAME}}" },
            { tag: "only into the editor", updateLocally: false, text: "Hi " },
        ]
    }

    function test_insertingAVariable(data) {
        var field = make(inputComponent, { "text": "Hi ", "updateLocally": data.updateLocally,
                                           "commitDelay": 60000 })
        var editor = editorOf(field)
        focusAtEnd(field)
        findChild(field, "insertVariableItem").insertText("NAME")
        compare(events, ["commit:Hi {{NAME}}"])
        compare(editor.text, "Hi {{NAME}}")
        compare(field.text, data.text)
        verify(editor.activeFocus)
        compare(editor.cursorPosition, 11)
        compare(editor.selectedText, "")
        // The insertion is committed, not left pending.
        verify(!field.isCommitPending)
        verify(!field.commitLocked)
    }

    function test_insertionReplacesTheSelection() {
        var field = make(inputComponent, { "text": "one two three", "commitDelay": 60000 })
        var editor = editorOf(field)
        field.forceActiveFocus()
        editor.select(4, 7)
        findChild(field, "insertVariableItem").insertText("V")
        compare(editor.text, "one {{V}} three")
        compare(editor.cursorPosition, 9)
    }

    function test_insertButtonNeedsVariables() {
        var field = make(inputComponent, { "insertVariableMenu": true })
        var item = findChild(field, "insertVariableItem")
        verify(item.visible)
        var button = findChild(item, "insertVariableButton")
        verify(!button.enabled)
        field.variablesModel = [ { "name": "LINE", "value": "L1" } ]
        verify(button.enabled)
        field.insertVariableMenu = false
        verify(!item.visible)
    }

    function test_multiLineViewer() {
        var area = make(areaComponent, { "isMultiLineViewer": true, "height": 60,
                                         "text": "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12" })
        var editor = editorOf(area)
        verify(editor.readOnly)
        mouseClick(area, 30, 30)
        verify(!editor.activeFocus)
        verify(area.contentHeight > area.viewportHeight)
        area.contentY = 40
        compare(findChild(area, "textFlickable").contentY, 40)
        verify(area.topTextPadding >= 0)
    }

    function test_oneLineHasNoScrollBar() {
        var field = make(inputComponent, { "text": "a\nb\nc\nd\ne\nf" })
        compare(findChild(field, "textScrollBar").policy, ScrollBar.AlwaysOff)
    }

    function test_wheelScrolls() {
        var area = make(areaComponent, { "height": 60, "text": "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12" })
        compare(area.contentY, 0)
        mouseWheel(area, 30, 30, 0, -120)
        compare(area.contentY, 2 * Style.baseHeight)
        compare(findChild(area, "textScrollBar").policy, ScrollBar.AlwaysOn)
    }

    function test_cursorStaysVisible() {
        var field = make(inputComponent, { "width": 120 })
        focusAtEnd(field)
        type("a long line of text that cannot fit into the field")
        verify(field.contentX > 0)
        var cursor = editorOf(field).cursorRectangle
        verify(cursor.x >= field.contentX)
        verify(cursor.x + cursor.width <= field.contentX + field.viewportWidth)
    }

    Component {
        id: constantsComponent
        ListModel {
            ListElement { name: "LINE"; value: "L1" }
            ListElement { name: "TORQUE"; value: "12" }
        }
    }

    function test_insertingThroughTheList_data() {
        return [
            { tag: "array of maps", model: [ { "name": "LINE", "value": "L1" }, { "name": "TORQUE", "value": "12" } ] },
            { tag: "list model", model: null },
        ]
    }

    function test_insertingThroughTheList(data) {
        var model = data.model !== null ? data.model : createTemporaryObject(constantsComponent, testCase)
        var field = make(inputComponent, { "text": "Set ", "insertVariableMenu": true, "variablesModel": model,
                                           "commitDelay": 60000 })
        var item = findChild(field, "insertVariableItem")
        var button = findChild(item, "insertVariableButton")
        verify(button.enabled)
        mouseClick(button)
        tryVerify(function() { return item.listOpen })
        var popup = findChild(item, "insertVariablePopup")
        compare(popup.title, qsTrId("UiTextInput_Insert_a_variable"))
        // Kept beside the field, within the window.
        verify(popup.width <= testCase.width / 4 + 0.5)
        compare(popup.height, testCase.height / 2)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !item.listOpen })
        compare(events, ["commit:Set {{TORQUE}}"])
        var editor = editorOf(field)
        compare(editor.text, "Set {{TORQUE}}")
        tryVerify(function() { return editor.activeFocus })
        compare(editor.cursorPosition, 14)
        compare(application.logLines, [])
    }

    function test_chosenVariableReplacesTheSelection_data() {
        return [ { tag: "input", component: inputComponent }, { tag: "area", component: areaComponent } ]
    }

    // The list takes the focus from the editor, which drops its selection:
    // the variable still replaces what was selected when the list opened.
    function test_chosenVariableReplacesTheSelection(data) {
        var field = make(data.component, { "text": "one two three", "insertVariableMenu": true,
                                           "variablesModel": [ { "name": "V", "value": "1" } ],
                                           "commitDelay": 60000 })
        var editor = editorOf(field)
        var item = findChild(field, "insertVariableItem")
        field.forceActiveFocus()
        editor.select(4, 7)
        compare(editor.selectedText, "two")
        mouseClick(findChild(item, "insertVariableButton"))
        tryVerify(function() { return item.listOpen })
        verify(!editor.activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !item.listOpen })
        compare(editor.text, "one {{V}} three")
        compare(events, ["commit:one {{V}} three"])
        tryVerify(function() { return editor.activeFocus })
        compare(editor.cursorPosition, 9)
    }

    function test_sequenceConstantsByDefault() {
        // Without a model of its own, the field offers the constants of the
        // sequence being edited; here there is none.
        var field = make(inputComponent, { "insertVariableMenu": true })
        compare(findChild(field, "insertVariableItem").model, null)
        verify(!findChild(field, "insertVariableButton").enabled)
    }
}
