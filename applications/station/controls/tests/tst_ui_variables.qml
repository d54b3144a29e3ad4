import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets/variables.js" as Variables

// The rules that keep variables ("{{NAME}}") whole in edited texts.
TestCase {
    name: "Variables"

    function range(variable) {
        return variable ? [variable.start, variable.end] : null
    }

    function test_cursorInVariable_data() {
        return [
            { tag: "inside the only variable", text: "ab{{x}}cd", position: 3, expected: [2, 7] },
            { tag: "on the last brace", text: "ab{{x}}cd", position: 6, expected: [2, 7] },
            { tag: "before the opening tag", text: "ab{{x}}cd", position: 2, expected: null },
            { tag: "after the closing tag", text: "ab{{x}}cd", position: 7, expected: null },
            { tag: "second variable", text: "{{a}} {{bc}}", position: 8, expected: [6, 12] },
            { tag: "between two variables", text: "{{a}}{{b}}", position: 5, expected: null },
            { tag: "empty name", text: "{{}}", position: 2, expected: [0, 4] },
            { tag: "unclosed tag is text", text: "ab{{x", position: 4, expected: null },
            { tag: "closing tag before opening", text: "}}{{x", position: 1, expected: null },
            { tag: "later variable after an unclosed one", text: "{{a {{b}}", position: 5, expected: [0, 9] },
            { tag: "no text", text: "", position: 0, expected: null },
        ]
    }

    function test_cursorInVariable(data) {
        compare(range(Variables.isCursorInVariable(data.text, data.position)), data.expected)
    }

    function test_expandSelection_data() {
        return [
            { tag: "overlaps the start", text: "ab{{x}}cd", start: 1, end: 4, expected: [1, 7] },
            { tag: "overlaps the end", text: "ab{{x}}cd", start: 5, end: 8, expected: [2, 8] },
            { tag: "inside", text: "ab{{xyz}}cd", start: 4, end: 5, expected: [2, 9] },
            { tag: "two variables", text: "{{a}} and {{b}}", start: 3, end: 12, expected: [0, 15] },
            { tag: "touching is not overlapping", text: "ab{{x}}cd", start: 7, end: 9, expected: [7, 9] },
            { tag: "empty selection unchanged", text: "ab{{x}}cd", start: 4, end: 4, expected: [4, 4] },
            { tag: "backwards keeps its direction", text: "ab{{x}}cd", start: 8, end: 4, expected: [8, 2] },
        ]
    }

    function test_expandSelection(data) {
        compare(range(Variables.expandSelectionToIncludeVariables(data.text, data.start, data.end)), data.expected)
    }

    function test_composeNewText_data() {
        return [
            { tag: "at the end", text: "Hello", insert: "NAME", selStart: 5, selEnd: 5, space: false,
              expected: "Hello{{NAME}}", cursor: 13 },
            { tag: "spaces added", text: "Hello", insert: "NAME", selStart: 5, selEnd: 5, space: true,
              expected: "Hello {{NAME}} ", cursor: 15 },
            { tag: "spaces already there", text: "a  b", insert: "V", selStart: 2, selEnd: 2, space: true,
              expected: "a {{V}} b", cursor: 7 },
            { tag: "no space before at the start", text: "rest", insert: "V", selStart: 0, selEnd: 0,
              space: true, expected: "{{V}} rest", cursor: 6 },
            { tag: "replaces the selection", text: "one two three", insert: "V", selStart: 4, selEnd: 7,
              space: false, expected: "one {{V}} three", cursor: 9 },
            { tag: "selection given backwards", text: "one two three", insert: "V", selStart: 7, selEnd: 4,
              space: false, expected: "one {{V}} three", cursor: 9 },
            { tag: "empty text", text: "", insert: "V", selStart: 0, selEnd: 0, space: true,
              expected: "{{V}} ", cursor: 6 },
        ]
    }

    function test_composeNewText(data) {
        var composed = Variables.composeNewText(data.text, data.insert, data.selStart, data.selEnd, data.space)
        compare(composed.text, data.expected)
        compare(composed.cursor, data.cursor)
    }

    function test_removeVariable_data() {
        return [
            { tag: "backspace after the closing tag", text: "a {{x}} b", cursor: 7, forward: false,
              expected: "a  b", at: 2 },
            { tag: "delete before the opening tag", text: "a {{x}} b", cursor: 2, forward: true,
              expected: "a  b", at: 2 },
            { tag: "backspace before the variable", text: "a {{x}} b", cursor: 2, forward: false,
              expected: null },
            { tag: "delete after the variable", text: "a {{x}} b", cursor: 7, forward: true, expected: null },
            { tag: "backspace at the start", text: "{{x}}", cursor: 0, forward: false, expected: null },
        ]
    }

    function test_removeVariable(data) {
        var removed = Variables.removeVariableNextTo(data.text, data.cursor, data.forward)
        if (data.expected === null) {
            compare(removed, null)
            return
        }
        compare(removed.text, data.expected)
        compare(removed.cursor, data.at)
    }

    function test_stepOverVariables_data() {
        return [
            { tag: "right into a variable jumps over it", text: "a{{x}}b", position: 1, direction: 1, expected: 6 },
            { tag: "left into a variable jumps over it", text: "a{{x}}b", position: 6, direction: -1, expected: 1 },
            { tag: "plain character", text: "a{{x}}b", position: 6, direction: 1, expected: 7 },
            { tag: "stops at the end", text: "ab", position: 2, direction: 1, expected: 2 },
            { tag: "stops at the start", text: "ab", position: 0, direction: -1, expected: 0 },
        ]
    }

    function test_stepOverVariables(data) {
        compare(Variables.stepOverVariables(data.text, data.position, data.direction), data.expected)
    }
}
