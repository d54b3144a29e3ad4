import QtQuick 2.15
import QtQuick.Controls 2.15
import "variables.js" as Variables

// The base of the station's text editors (UiTextInput, UiTextArea): a field
// background holding a plain-text editor that scrolls inside it.
//
// Edits are committed through sigTextChanged() after a pause in the typing
// (commitDelay after the last keystroke, twice that for an emptied field),
// and at once when the editor loses focus. The editor treats the variables
// of its text ("{{NAME}}") as single characters: the cursor never rests
// inside one, selections cover them whole and a deletion next to one takes
// it whole. The optional insertion button offers the variables to insert.
UiFieldBackground {
    id: root

    property string text: ""
    property string title: ""
    property string placeholderText: ""
    property bool redIfEmpty: false

    // The variable insertion button, and what it offers: null means the
    // constants of the sequence being edited.
    property bool insertVariableMenu: false
    property var variablesModel: null
    // Adds a space around an inserted variable where the text lacks one.
    property bool insertSpaceAroundVariables: false
    // An object with resolve(text), for showing what the variables give.
    property var variablesResolver: null
    // Whether an inserted variable is written to `text` or only to the editor.
    property bool updateLocally: true

    property bool enableScrolling: true
    property bool moveCursorToEndOnFocus: false
    property bool tabNavigation: false
    property int textFormat: TextEdit.PlainText
    property int wrapMode: TextEdit.Wrap
    // Any validator; the field is invalid unless its text is acceptable.
    property var validator: null
    // The source of truth, taken into the editor while the user is not editing.
    property var externalValue: undefined
    property var fontOverride: undefined
    // A read-only viewer whose owner drives the scrolling.
    property bool isMultiLineViewer: false

    // Pause after the last keystroke before an edit is committed.
    property int commitDelay: 500
    // A press this soon after a double click selects everything.
    property int tripleClickInterval: 400

    readonly property bool hasResolvableVariables: variablesResolver !== null && variablesResolver !== undefined
                                                   && editor.text.indexOf(Variables.startTag) >= 0
    readonly property string resolvedText: hasResolvableVariables ? variablesResolver.resolve(editor.text)
                                                                  : editor.text
    readonly property bool isCommitPending: commitTimer.running
    readonly property bool commitLocked: d.locked
    // The header line: the title, or the placeholder when there is no title.
    readonly property string headerText: title !== "" ? title : placeholderText

    // The editor itself, and its geometry for viewers driven by their owner.
    readonly property alias textEditor: editor
    property alias contentX: flick.contentX
    property alias contentY: flick.contentY
    readonly property alias contentHeight: flick.contentHeight
    readonly property alias contentWidth: flick.contentWidth
    readonly property real viewportHeight: flick.height
    readonly property real viewportWidth: flick.width
    readonly property real topTextPadding: editor.topPadding

    // Set by UiTextInput: one line, scrolled sideways, selection cleared on
    // leaving.
    property bool oneLine: false

    signal sigTextChanged(string contentText)
    signal focusTaken()
    signal lostFocus()
    signal editionDone()

    // Commits a pending edit at once, for owners about to destroy the field.
    function commitPending() {
        if (commitTimer.running)
            d.commit()
        d.takeExternalValue()
    }

    function forceActiveFocus() {
        editor.forceActiveFocus()
    }

    // The rectangle of the character at position, in the field's coordinates.
    function rectangleAtPosition(position) {
        var rect = editor.positionToRectangle(position)
        var point = editor.mapToItem(root, rect.x, rect.y)
        return Qt.rect(point.x, point.y, rect.width, rect.height)
    }

    // The index of the first character of a line: 0 for line 0 or less, -1
    // beyond the last line.
    function positionOfLine(line) {
        if (line <= 0)
            return 0
        var lines = editor.text.split("\n")
        if (line >= lines.length)
            return -1
        var position = 0
        for (var i = 0; i < line; ++i)
            position += lines[i].length + 1
        return position
    }

    focused: editor.activeFocus
    isInvalid: enabled && ((redIfEmpty && editor.text === "")
                           || (validator !== null && validator !== undefined && !validatorProbe.acceptableInput))
    implicitWidth: Style.textArea.implicitWidth
    implicitHeight: Style.textArea.implicitHeight
    clip: true

    onTextChanged: d.pushTextToEditor()
    onExternalValueChanged: d.takeExternalValue()
    Component.onCompleted: {
        editor.text = root.text
        d.takeExternalValue()
        d.placeCursor(editor.length)
    }

    QtObject {
        id: d

        property bool locked: false
        property bool emptyWaited: false
        // While set, editor changes are not written back to `text`.
        property bool editorOnly: false
        // While set, cursor and selection changes are the editor's own
        // doing and are not adjusted to the variables.
        property bool adjusting: false
        property bool typing: false
        property int lastCursor: 0
        // The editor's text as last seen.
        property string editorText: ""
        // The variable the last adjustment selected.
        property var lastSelected: null
        property int pressPosition: 0
        property double lastDoubleClick: 0
        // The selection a variable chosen from the list replaces: the list
        // takes the focus, and the editor loses its selection with it.
        property var insertionRange: null

        readonly property bool overflowsX: flick.contentWidth > flick.width + 0.5
        readonly property bool overflowsY: flick.contentHeight > flick.height + 0.5
        readonly property bool plain: root.textFormat === TextEdit.PlainText

        function commit() {
            commitTimer.stop()
            emptyWaited = false
            root.sigTextChanged(editor.text)
        }

        // The owner's text, with the cursor at its end: that is where a
        // variable goes when the operator has not placed the cursor.
        function pushTextToEditor() {
            if (editor.activeFocus || editor.text === root.text)
                return
            editor.text = root.text
            placeCursor(editor.length)
        }

        function takeExternalValue() {
            if (root.externalValue === undefined || editor.activeFocus)
                return
            var value = root.externalValue === null ? "" : String(root.externalValue)
            if (value === editor.text)
                return
            var position = editor.cursorPosition
            root.text = value
            editor.text = value
            adjusting = true
            editor.cursorPosition = Math.min(position, editor.length)
            adjusting = false
        }

        function selectRange(anchor, cursor) {
            adjusting = true
            editor.select(anchor, cursor)
            adjusting = false
            lastCursor = editor.cursorPosition
        }

        function placeCursor(position) {
            adjusting = true
            editor.deselect()
            editor.cursorPosition = position
            adjusting = false
            lastCursor = editor.cursorPosition
        }

        function anchorOfSelection() {
            if (editor.selectionStart === editor.selectionEnd)
                return editor.cursorPosition
            return editor.cursorPosition === editor.selectionEnd ? editor.selectionStart : editor.selectionEnd
        }

        // Keeps the cursor out of variables and selections made of whole
        // variables.
        function followVariables() {
            if (adjusting || typing || root.isMultiLineViewer || !plain)
                return
            var text = editor.text
            var cursor = editor.cursorPosition
            if (editor.selectionStart !== editor.selectionEnd) {
                var anchor = anchorOfSelection()
                var grown = Variables.expandSelectionToIncludeVariables(text, anchor, cursor)
                if (grown.start !== anchor || grown.end !== cursor)
                    selectRange(grown.start, grown.end)
                lastCursor = editor.cursorPosition
                return
            }
            var variable = Variables.isCursorInVariable(text, cursor)
            if (!variable) {
                lastSelected = null
                lastCursor = cursor
                return
            }
            var leftwards = cursor < lastCursor
            if (lastSelected && lastSelected.start === variable.start && lastSelected.end === variable.end) {
                // The variable was selected a moment ago: the cursor steps
                // out of it, on the side it moves to.
                lastSelected = null
                placeCursor(leftwards ? variable.start : variable.end)
                return
            }
            lastSelected = variable
            if (leftwards)
                selectRange(variable.end, variable.start)
            else
                selectRange(variable.start, variable.end)
        }

        // Makes the cursor rectangle visible inside the view, with the text
        // padding as margin, while the operator edits.
        function ensureCursorVisible() {
            if (root.isMultiLineViewer || !editor.activeFocus)
                return
            var rect = editor.cursorRectangle
            var marginX = editor.leftPadding
            var marginY = editor.topPadding
            if (rect.x - marginX < flick.contentX)
                flick.contentX = Math.max(0, rect.x - marginX)
            else if (rect.x + rect.width + marginX > flick.contentX + flick.width)
                flick.contentX = Math.min(flick.contentWidth - flick.width, rect.x + rect.width + marginX - flick.width)
            if (rect.y - marginY < flick.contentY)
                flick.contentY = Math.max(0, rect.y - marginY)
            else if (rect.y + rect.height + marginY > flick.contentY + flick.height)
                flick.contentY = Math.min(flick.contentHeight - flick.height,
                                          rect.y + rect.height + marginY - flick.height)
        }

        function insertVariable(name) {
            locked = true
            commitTimer.stop()
            var range = !editor.activeFocus && insertionRange ? insertionRange
                                                              : { "start": editor.selectionStart,
                                                                  "end": editor.selectionEnd }
            insertionRange = null
            var composed = Variables.composeNewText(editor.text, name, range.start, range.end,
                                                    root.insertSpaceAroundVariables)
            editorOnly = !root.updateLocally
            if (root.updateLocally)
                root.text = composed.text
            editor.text = composed.text
            editorOnly = false
            root.sigTextChanged(composed.text)
            editor.forceActiveFocus()
            placeCursor(composed.cursor)
            locked = false
        }
    }

    Timer {
        id: commitTimer
        interval: root.commitDelay
        onTriggered: {
            if (editor.text === "" && !d.emptyWaited) {
                d.emptyWaited = true
                restart()
                return
            }
            d.commit()
        }
    }

    // Answers whether the text is acceptable to the validator.
    TextInput {
        id: validatorProbe
        visible: false
        validator: root.validator
        text: editor.text
    }

    Text {
        id: header
        objectName: "textHeader"
        x: Style.field.titlePaddingLeft
        y: Style.field.titlePaddingTop
        width: parent.width - 2 * x
        visible: root.headerText !== ""
        text: root.headerText
        font: root.styles.fontTitle
        // A placeholder is not made faint: it is read too.
        color: root.styles.foregroundColor
        elide: Text.ElideRight
    }

    Flickable {
        id: flick
        objectName: "textFlickable"
        anchors.fill: parent
        anchors.margins: root.borderMargin
        // The text ends before the insert button, which it never runs under.
        anchors.rightMargin: root.borderMargin + (insertItem.visible ? insertItem.width + Style.baseHeight : 0)
        clip: true
        contentWidth: editor.width
        contentHeight: editor.height
        interactive: !root.isMultiLineViewer && (d.overflowsX || d.overflowsY)
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: root.oneLine ? Flickable.HorizontalFlick : Flickable.VerticalFlick

        ScrollBar.vertical: ScrollBar {
            objectName: "textScrollBar"
            policy: root.enableScrolling && !root.oneLine && d.overflowsY ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        TextEdit {
            id: editor
            objectName: "textEditor"
            width: root.wrapMode === TextEdit.NoWrap ? Math.max(flick.width, implicitWidth) : flick.width
            height: Math.max(flick.height, implicitHeight)
            leftPadding: Style.field.textPaddingLeft - root.borderMargin
            rightPadding: Style.textArea.textPaddingLeft
            topPadding: (root.headerText !== "" ? Style.field.textPaddingTop : Style.textArea.textPaddingTop)
                        - root.borderMargin
            bottomPadding: Style.textArea.textPaddingBottom
            textFormat: root.textFormat
            wrapMode: root.wrapMode
            readOnly: root.readOnly || root.isMultiLineViewer
            selectByMouse: false
            activeFocusOnPress: false
            activeFocusOnTab: !root.isMultiLineViewer
            font: root.fontOverride !== undefined ? root.fontOverride : root.styles.fontText
            color: root.styles.foregroundColor
            selectionColor: Style.widgetBackgroundColor
            selectedTextColor: Style.widgetForegroundColor
            cursorVisible: activeFocus && !root.isMultiLineViewer

            onTextChanged: {
                // The editor reports selection changes as text changes too:
                // only a new text is an edit.
                if (text === d.editorText)
                    return
                d.editorText = text
                if (activeFocus && !d.editorOnly && root.text !== text)
                    root.text = text
                if (activeFocus && !d.locked) {
                    d.emptyWaited = false
                    commitTimer.restart()
                }
            }
            onCursorPositionChanged: d.followVariables()
            onSelectionStartChanged: d.followVariables()
            onSelectionEndChanged: d.followVariables()
            onCursorRectangleChanged: d.ensureCursorVisible()

            onActiveFocusChanged: {
                if (activeFocus) {
                    d.insertionRange = null
                    if (root.moveCursorToEndOnFocus)
                        d.placeCursor(length)
                    d.ensureCursorVisible()
                    root.focusTaken()
                    return
                }
                if (commitTimer.running)
                    d.commit()
                if (root.externalValue !== undefined)
                    d.takeExternalValue()
                else
                    d.pushTextToEditor()
                if (root.oneLine)
                    deselect()
                root.lostFocus()
            }

            Keys.onPressed: {
                if (root.isMultiLineViewer)
                    return
                var ctrl = (event.modifiers & Qt.ControlModifier) !== 0
                var shift = (event.modifiers & Qt.ShiftModifier) !== 0
                if (root.oneLine && (event.key === Qt.Key_Enter || event.key === Qt.Key_Return)) {
                    event.accepted = true
                    var trimmed = text.trim()
                    if (trimmed !== text) {
                        text = trimmed
                        d.placeCursor(length)
                    }
                    d.commit()
                    root.editionDone()
                    return
                }
                // Tab walks the form; a one-line text never takes a tab
                // character, a multi-line one takes it with Ctrl+Tab.
                if ((root.tabNavigation || root.oneLine)
                        && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                    event.accepted = true
                    if (ctrl && event.key === Qt.Key_Tab) {
                        if (!root.oneLine && !readOnly) {
                            var start = selectionStart
                            remove(selectionStart, selectionEnd)
                            insert(start, "\t")
                        }
                        return
                    }
                    var forward = event.key === Qt.Key_Tab && !shift
                    var next = editor.nextItemInFocusChain(forward)
                    if (next && next !== editor)
                        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    return
                }
                if (!d.plain)
                    return
                if (shift && !ctrl && (event.key === Qt.Key_Left || event.key === Qt.Key_Right)) {
                    event.accepted = true
                    d.selectRange(d.anchorOfSelection(),
                                  Variables.stepOverVariables(text, cursorPosition,
                                                              event.key === Qt.Key_Left ? -1 : 1))
                    return
                }
                if (!readOnly && selectionStart === selectionEnd
                        && (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete)) {
                    var variable = Variables.variableNextTo(text, cursorPosition, event.key === Qt.Key_Delete)
                    if (variable) {
                        event.accepted = true
                        remove(variable.start, variable.end)
                        d.placeCursor(variable.start)
                    }
                    return
                }
                if (event.text.length > 0 && !ctrl) {
                    // The editor moves the cursor as it inserts the character:
                    // that move is no cursor placement of the operator's.
                    d.typing = true
                    Qt.callLater(function() {
                        d.typing = false
                        d.lastCursor = editor.cursorPosition
                    })
                }
            }
        }
    }

    // The pointer: clicks place the cursor or select a whole variable,
    // drags select from the press point, a double click selects a word and a
    // third press selects everything. A click below the text puts the cursor
    // at the end.
    MouseArea {
        id: pointer
        objectName: "textPointerArea"
        anchors.fill: parent
        enabled: !root.isMultiLineViewer
        preventStealing: true
        cursorShape: Qt.IBeamCursor

        function editorPosition(mouse) {
            var point = mapToItem(editor, mouse.x, mouse.y)
            if (point.y > editor.topPadding + editor.contentHeight)
                return editor.length
            return editor.positionAt(point.x, point.y)
        }

        onPressed: {
            if (!editor.activeFocus)
                editor.forceActiveFocus(Qt.MouseFocusReason)
            if (Date.now() - d.lastDoubleClick < root.tripleClickInterval) {
                d.lastDoubleClick = 0
                d.selectRange(0, editor.length)
                return
            }
            var position = editorPosition(mouse)
            d.pressPosition = position
            var variable = d.plain ? Variables.isCursorInVariable(editor.text, position) : null
            if (variable) {
                d.lastSelected = variable
                d.selectRange(variable.start, variable.end)
            } else {
                d.placeCursor(position)
            }
        }
        onPositionChanged: {
            if (!pressed)
                return
            var position = editorPosition(mouse)
            if (position !== d.pressPosition) {
                editor.select(d.pressPosition, position)
                d.lastCursor = editor.cursorPosition
            }
        }
        onDoubleClicked: {
            d.placeCursor(editorPosition(mouse))
            editor.selectWord()
            d.lastDoubleClick = Date.now()
        }
        onWheel: {
            var overflows = root.oneLine ? d.overflowsX : d.overflowsY
            if (!overflows) {
                wheel.accepted = false
                return
            }
            var delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
            var step = 2 * Style.baseHeight * delta / 120
            if (root.oneLine)
                flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, flick.contentX - step))
            else
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY - step))
        }
    }

    UiInsertVariableItem {
        id: insertItem
        objectName: "insertVariableItem"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Style.baseHeight
        visible: root.insertVariableMenu
        enabled: root.enabled && !root.readOnly && !root.isMultiLineViewer
        field: root
        model: root.variablesModel !== null && root.variablesModel !== undefined
               ? root.variablesModel
               : (typeof sequence !== "undefined" && sequence && sequence.constants ? sequence.constants : null)
        onAboutToOpen: d.insertionRange = { "start": editor.selectionStart, "end": editor.selectionEnd }
        onInsertText: d.insertVariable(text)
    }
}
