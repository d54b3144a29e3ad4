import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"
import "qrc:/view-sequence-editor/step-edition-parameters/user_input_rules.js" as Rules

// The user input step's form as the operator uses it: the validator kinds,
// the numeric condition, the alphanumeric conditions with their popup and
// its test, over a real step record; the patterns the conditions store are
// tried with the real editor's expression check.
TestCase {
    id: testCase
    name: "UserInputStepForm"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    Component {
        id: formComponent
        UserInputStepParameters { width: 1100; height: 600 }
    }

    property var node: null

    function init() {
        editor.clearCalls()
        stepRecords.clearVariables()
        node = stepRecords.createRecord("userInput", "USER INPUT 1")
        editor.selectedNode = node
    }

    function cleanup() {
        editor.selectedNode = null
        stepRecords.destroyRecord(node)
        node = null
    }

    function createForm() {
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        verify(form !== null)
        return form
    }

    function child(parent, name) {
        var item = null
        tryVerify(function () { item = findChild(parent, name); return item !== null }, 5000, name)
        return item
    }

    function choose(combo, index) {
        mouseClick(combo)
        var popup = findChild(combo, "comboBoxPopup")
        tryCompare(popup, "opened", true)
        var row = null
        tryVerify(function () { row = findChild(popup.contentItem, "comboBoxRow_" + index); return row !== null })
        mouseClick(row)
        tryCompare(popup, "opened", false)
    }

    function typeInto(item, text) {
        mouseClick(item)
        tryCompare(item, "activeFocus", true)
        item.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function storedActions() {
        return JSON.parse(node.getNodeValue("actions", "[]"))
    }

    // Adds a condition through the popup as the operator does.
    function addCondition(form, kindIndex, expression) {
        var list = child(form, "userInputActionsList")
        mouseClick(child(list, "addConditionButton"))
        var popup = list.conditionPopup
        tryCompare(popup, "opened", true)
        if (kindIndex > 0)
            choose(child(popup.contentItem, "conditionKindCombo"), kindIndex)
        typeInto(child(popup.contentItem, "conditionExpressionField"), expression)
        mouseClick(child(popup.contentItem, "conditionOkButton"))
        tryCompare(popup, "opened", false)
    }

    function test_newStepIsWrittenAtOnce() {
        var form = createForm()
        compare(node.actionType, "none")
        compare(node.getNodeValue("operator", ""), "AND")
        compare(node.getNodeValue("errorMessage", ""), "UserInputStepParameters_Invalid_input")
        // No variable: the key is written, empty.
        verify(node.nodeData.hasOwnProperty("saveIn"))
        compare(String(node.getNodeValue("saveIn", "")), "")
        var actions = storedActions()
        compare(actions.length, 1)
        compare(actions[0].label, "User input")
        verify(actions[0].id !== "")
        verify(!actions[0].hasOwnProperty("condition"))
        compare(node.getJsonActions().length, 1)
        compare(editor.countOf("checkProjectModified"), 1)
        compare(child(form, "errorMessageField").text, "UserInputStepParameters_Invalid_input")
    }

    function test_stepGivenAfterCreation() {
        var form = createTemporaryObject(formComponent, testCase)
        verify(!form.isLoaded)
        compare(editor.countOf("checkProjectModified"), 0)
        form.currentNode = node
        verify(form.isLoaded)
        compare(node.actionType, "none")
        compare(storedActions()[0].label, "User input")
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_storedValuesAreShownWithoutWriting() {
        node.actionType = "number"
        node.setNodeData("errorMessage", "Too big")
        node.setNodeData("operator", "OR")
        node.setNodeData("actions", JSON.stringify([{ "id": "{n1}", "label": "Numeric input", "condition": "BTW",
                                                      "limit1": "2", "limit2": "9.5" }]))
        editor.clearCalls()
        var form = createForm()
        compare(form.validatorKind, "number")
        compare(child(form, "numericConditionCombo").currentIndex, 4)
        compare(child(form, "numberAField").text, "2")
        compare(child(form, "numberBField").text, "9.5")
        verify(child(form, "numberBField").visible)
        compare(child(form, "errorMessageField").text, "Too big")
        compare(editor.countOf("checkProjectModified"), 0)
        compare(editor.countOf("generateUuid"), 0)
    }

    function test_unknownKindLoadsAsNone() {
        node.actionType = "barcode"
        var form = createForm()
        compare(form.validatorKind, "none")
        compare(node.actionType, "none")
    }

    function test_numericCondition() {
        var form = createForm()
        choose(child(form, "validatorCombo"), 1)
        compare(node.actionType, "number")
        var numberB = child(form, "numberBField")
        verify(!numberB.visible)
        choose(child(form, "numericConditionCombo"), 4)
        verify(numberB.visible)
        typeInto(child(form, "numberAField"), "12.5")
        tryVerify(function () { return storedActions()[0].limit1 === "12.5" }, 10000)
        var action = storedActions()[0]
        compare(action.label, "Numeric input")
        compare(action.condition, "BTW")
        compare(action.limit2, "5")
        compare(node.getJsonActions().length, 1)
        // A letter is not a number.
        typeInto(child(form, "numberAField"), "1a")
        compare(child(form, "numberAField").text, "1")
    }

    function test_numericIdentifierSurvivesKindSwitches() {
        var form = createForm()
        var id = storedActions()[0].id
        choose(child(form, "validatorCombo"), 1)
        compare(storedActions()[0].id, id)
        choose(child(form, "validatorCombo"), 2)
        compare(node.actionType, "string")
        compare(storedActions(), [])
        choose(child(form, "validatorCombo"), 1)
        compare(node.actionType, "number")
        compare(storedActions()[0].id, id)
    }

    function test_conditionPatterns_data() {
        return [
            { tag: "mask", kind: "mask", text: "AA00", pattern: "^[a-zA-Z][a-zA-Z]\\d\\d$",
              accepted: ["ab12", "XY00"], refused: ["ab123", "a123", "1b12", "AA0"] },
            { tag: "mask with literals", kind: "mask", text: "A.0?*", pattern: "^[a-zA-Z]\\.\\d..*$",
              accepted: ["a.1x", "a.1xyz"], refused: ["ab1x", "a.1"] },
            { tag: "mask with brackets", kind: "mask", text: "(0)[A]", pattern: "^\\(\\d\\)\\[[a-zA-Z]\\]$",
              accepted: ["(1)[a]"], refused: ["1a", "(1)a"] },
            { tag: "starts with special characters", kind: "starts", text: "A+", pattern: "^(A\\+.*)",
              accepted: ["A+B", "A+"], refused: ["AAB", "B+A"] },
            { tag: "equals a decimal", kind: "equals", text: "12.5", pattern: "^(12\\.5)$",
              accepted: ["12.5"], refused: ["1205", "12.50"] },
            { tag: "contains a bracket", kind: "contains", text: "(x", pattern: "^(.*\\(x.*)$",
              accepted: ["a(x)", "(x"], refused: ["ax"] },
            { tag: "ends", kind: "ends", text: "-01", pattern: "(.*\\-01)$",
              accepted: ["AB-01"], refused: ["AB-012"] },
            { tag: "regex as typed", kind: "regex", text: "^A+$", pattern: "^A+$",
              accepted: ["AAA"], refused: ["A+"] },
            { tag: "empty expression", kind: "starts", text: "", pattern: "", accepted: [], refused: [] },
        ]
    }

    function test_conditionPatterns(data) {
        compare(Rules.conditionPattern(data.kind, data.text), data.pattern)
        for (var i = 0; i < data.accepted.length; ++i)
            verify(editor.checkRegex(data.pattern, data.accepted[i]).indexOf("Match found") === 0, data.accepted[i])
        for (var j = 0; j < data.refused.length; ++j)
            compare(editor.checkRegex(data.pattern, data.refused[j]), "", data.refused[j])
    }

    function test_alphanumericConditions() {
        var form = createForm()
        choose(child(form, "validatorCombo"), 2)
        var list = child(form, "userInputActionsList")
        verify(list.visible)
        verify(!child(form, "numericConditionRow").visible)
        var operatorSwitch = child(list, "operatorSwitch")
        verify(!operatorSwitch.visible)

        addCondition(form, 4, "AA00")
        var actions = storedActions()
        compare(actions.length, 1)
        compare(actions[0].condition, "mask")
        compare(actions[0].validator, "mask")
        compare(actions[0].subString, "AA00")
        compare(actions[0].reg_string, "^[a-zA-Z][a-zA-Z]\\d\\d$")
        compare(actions[0].label, "mask: AA00")
        verify(!operatorSwitch.visible)

        addCondition(form, 0, "A+")
        actions = storedActions()
        compare(actions.length, 2)
        compare(actions[1].reg_string, "^(A\\+.*)")
        compare(node.getJsonActions().length, 2)
        verify(operatorSwitch.visible)

        // The operator's switch: OR, then AND again.
        editor.clearCalls()
        mouseClick(child(operatorSwitch, "switchRightLabel"))
        compare(node.getNodeValue("operator", ""), "OR")
        compare(editor.countOf("checkProjectModified"), 1)
        mouseClick(child(operatorSwitch, "switchLeftLabel"))
        compare(node.getNodeValue("operator", ""), "AND")

        // Editing by double click: the popup shows the condition, and the
        // edited condition gets a new identifier.
        var oldId = storedActions()[1].id
        mouseDoubleClickSequence(child(list, "conditionRow_1"))
        var popup = list.conditionPopup
        tryCompare(popup, "opened", true)
        compare(child(popup.contentItem, "conditionKindCombo").currentIndex, 0)
        compare(child(popup.contentItem, "conditionExpressionField").text, "A+")
        choose(child(popup.contentItem, "conditionKindCombo"), 2)
        mouseClick(child(popup.contentItem, "conditionOkButton"))
        tryCompare(popup, "opened", false)
        actions = storedActions()
        compare(actions.length, 2)
        compare(actions[1].condition, "equals")
        compare(actions[1].reg_string, "^(A\\+)$")
        verify(actions[1].id !== oldId)

        // Deleting the first one.
        mouseClick(child(list, "conditionRow_0"))
        tryCompare(list, "selectedRow", 0)
        mouseClick(child(list, "deleteConditionButton"))
        actions = storedActions()
        compare(actions.length, 1)
        compare(actions[0].condition, "equals")
        verify(!operatorSwitch.visible)
    }

    function test_popupRefusesAnEmptyExpressionAndCancels() {
        var form = createForm()
        choose(child(form, "validatorCombo"), 2)
        var list = child(form, "userInputActionsList")
        mouseClick(child(list, "addConditionButton"))
        var popup = list.conditionPopup
        tryCompare(popup, "opened", true)
        editor.clearCalls()
        mouseClick(child(popup.contentItem, "conditionOkButton"))
        verify(popup.opened)
        compare(editor.countOf("checkProjectModified"), 0)
        mouseClick(child(popup.contentItem, "conditionCancelButton"))
        tryCompare(popup, "opened", false)
        compare(storedActions(), [])
        // Opening again for an addition starts empty, whatever was typed.
        mouseClick(child(list, "addConditionButton"))
        tryCompare(popup, "opened", true)
        choose(child(popup.contentItem, "conditionKindCombo"), 3)
        typeInto(child(popup.contentItem, "conditionExpressionField"), "abc")
        mouseClick(child(popup.contentItem, "conditionCancelButton"))
        tryCompare(popup, "opened", false)
        compare(storedActions(), [])
        mouseClick(child(list, "addConditionButton"))
        tryCompare(popup, "opened", true)
        compare(child(popup.contentItem, "conditionExpressionField").text, "")
        compare(child(popup.contentItem, "conditionKindCombo").currentIndex, 0)
    }

    function test_popupTest_data() {
        return [
            { tag: "starts match", kind: 0, expression: "A+", sample: "A+B", result: "UserInputActionPopup_Match_found", success: true },
            { tag: "starts no match", kind: 0, expression: "A+", sample: "AAB", result: "UserInputActionPopup_No_match", success: false },
            { tag: "mask match", kind: 4, expression: "AA00", sample: "xy42", result: "UserInputActionPopup_Match_found", success: true },
            { tag: "invalid regex", kind: 5, expression: "(", sample: "(", result: "UserInputActionPopup_No_match", success: false },
        ]
    }

    function test_popupTest(data) {
        var form = createForm()
        choose(child(form, "validatorCombo"), 2)
        var list = child(form, "userInputActionsList")
        mouseClick(child(list, "addConditionButton"))
        var popup = list.conditionPopup
        tryCompare(popup, "opened", true)
        var result = child(popup.contentItem, "conditionTestResult")
        // Nothing to test without an expression.
        mouseClick(child(popup.contentItem, "conditionTestButton"))
        verify(!result.visible)
        compare(editor.countOf("checkRegex"), 0)
        if (data.kind > 0)
            choose(child(popup.contentItem, "conditionKindCombo"), data.kind)
        typeInto(child(popup.contentItem, "conditionExpressionField"), data.expression)
        typeInto(child(popup.contentItem, "conditionTestField"), data.sample)
        mouseClick(child(popup.contentItem, "conditionTestButton"))
        verify(result.visible)
        compare(result.text, data.result)
        compare(result.isSuccess, data.success)
        compare(result.isError, !data.success)
        compare(editor.callsNamed("checkRegex")[0][1], data.sample)
        mouseClick(child(popup.contentItem, "conditionCancelButton"))
        tryCompare(popup, "opened", false)
    }

    function test_storedPatternsStayUntilEdited() {
        // Written before expressions were escaped.
        node.actionType = "string"
        node.setNodeData("actions", JSON.stringify([
            { "id": "{c1}", "condition": "starts", "validator": "starts", "subString": "A+",
              "reg_string": "^(A+.*)", "label": "starts: A+" },
            { "id": "{c2}", "condition": "contains", "validator": "contains", "subString": "x",
              "reg_string": "^(.*x.*)$", "label": "contains: x" }]))
        node.setNodeData("operator", "AND")
        var form = createForm()
        var list = child(form, "userInputActionsList")
        compare(list.conditionsList.length, 2)
        mouseClick(child(child(list, "operatorSwitch"), "switchRightLabel"))
        var actions = storedActions()
        compare(node.getNodeValue("operator", ""), "OR")
        compare(actions[0].reg_string, "^(A+.*)")
        compare(actions[0].id, "{c1}")
        // Once edited, the condition's pattern is built again.
        mouseClick(child(list, "conditionRow_0"))
        tryCompare(list, "selectedRow", 0)
        mouseClick(child(list, "editConditionButton"))
        var popup = list.conditionPopup
        tryCompare(popup, "opened", true)
        mouseClick(child(popup.contentItem, "conditionOkButton"))
        tryCompare(popup, "opened", false)
        actions = storedActions()
        compare(actions[0].reg_string, "^(A\\+.*)")
        compare(actions[1].reg_string, "^(.*x.*)$")
    }

    function test_errorMessageAndVariable() {
        sequence.addConstant("serial", "")
        sequence.addConstant("code", "")
        var form = createForm()
        typeInto(child(form, "errorMessageField"), "Scan again")
        tryVerify(function () { return node.getNodeValue("errorMessage", "") === "Scan again" }, 10000)
        var combo = child(form, "saveInVariableCombo")
        var index = -1
        tryVerify(function () { return combo.count === 2 })
        for (var i = 0; i < combo.count; ++i) {
            if (combo.rowTextAt(i) === "code")
                index = i
        }
        verify(index >= 0)
        choose(combo, index)
        compare(node.getNodeValue("saveIn", ""), "code")
        compare(node.getNodeValue("errorMessage", ""), "Scan again")
        compare(storedActions()[0].label, "User input")
    }
}
