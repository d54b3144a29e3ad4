import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"

// The measurement and picking steps as the operator sets them up: the
// measure's condition and limits (±99999 standing for none) and the
// picking step's actions, one per item picked.
TestCase {
    id: testCase
    name: "MeasurementPickingForms"
    when: windowShown
    visible: true
    width: 1000
    height: 1000

    Component { id: measurementComponent; MeasurementStepParameters { width: 600 } }
    Component { id: pickingComponent; PickingStepParameters { width: 600 } }

    property var node: null
    readonly property var pickingChannels: [
        { "id": "m1.1", "name": "Shelf A", "value": [] },
        { "id": "m1.2", "name": "Shelf A bis", "value": [] },
        { "id": "m2.1", "name": "Shelf B", "value": [] },
        { "id": "m3", "name": "Shelf C", "value": [] },
    ]

    function init() {
        editor.clearCalls()
        application.clearTools()
        stepRecords.clearVariables()
        application.addTool("Caliper", AppData.C_toolTypeCaliper)
        application.addTool("Lights", AppData.C_toolTypePicking, pickingChannels)
        application.addTool("Lights 2", AppData.C_toolTypePicking,
                            [{ "id": "x.1", "name": "Bin X", "value": [] }, { "id": "m2.4", "name": "Bin B", "value": [] }])
    }

    function cleanup() {
        editor.selectedNode = null
        if (node)
            stepRecords.destroyRecord(node)
        node = null
    }

    function newNode(type, toolName) {
        node = stepRecords.createRecord(type, type.toUpperCase() + " 1")
        editor.selectedNode = node
        if (toolName)
            editor.setSelectedUsedTool("tools/tool", toolName)
        editor.clearCalls()
        return node
    }

    function child(parentItem, name) {
        var item = findChild(parentItem, name)
        verify(item !== null, name)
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

    // Waits until the field has committed what was typed.
    function typeAndCommit(item, text) {
        typeInto(item, text)
        tryCompare(item, "isCommitPending", false, 10000)
    }

    function createForm(component, properties) {
        var form = createTemporaryObject(component, testCase, properties)
        verify(form !== null)
        tryCompare(form, "isLoaded", true)
        return form
    }

    function conditionIndex(value) {
        return ["BTW", "EQU", "DIF", "IEQ", "SEQ"].indexOf(value)
    }

    function onlyAction() {
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        return actions[0]
    }

    // Measurement

    function test_measurementDefaults() {
        newNode("measurement")
        var form = createForm(measurementComponent, { "currentNode": node })
        compare(form.condition, "BTW")
        compare(child(form, "conditionCombo").contentText, "a ≤...≤ b")
        compare(child(form, "lowerLimitField").text, "")
        compare(child(form, "upperLimitField").text, "")
        compare(child(form, "retriesField").text, "0")
        compare(child(form, "unitField").placeholderText, "mm")
        compare(child(form, "toolSelector").title, "CaliperStepParameters_Outil_de_mesure")
        verify(child(form, "toolSelector").isInvalid)
        compare(editor.countOf("checkProjectModified"), 0)
        compare(node.getJsonActions().length, 0)
    }

    function test_betweenOutOfOrderIsNotSaved() {
        newNode("measurement", "Caliper")
        var form = createForm(measurementComponent, { "currentNode": node })
        var lower = child(form, "lowerLimitField")
        var upper = child(form, "upperLimitField")
        typeAndCommit(lower, "5")
        compare(onlyAction().lowerLimit, 5)
        compare(onlyAction().upperLimit, 99999)
        var saves = editor.countOf("checkProjectModified")
        typeAndCommit(upper, "3")
        verify(lower.isInvalid)
        verify(upper.isInvalid)
        compare(editor.countOf("checkProjectModified"), saves)
        compare(onlyAction().upperLimit, 99999)
        typeAndCommit(upper, "6")
        verify(!lower.isInvalid)
        verify(!upper.isInvalid)
        var action = onlyAction()
        compare(action.lowerLimit, 5)
        compare(action.upperLimit, 6)
        compare(action.condition, "BTW")
        compare(action.label, "Action")
        compare(action.unit, "mm")
        compare(action.retries, 0)
    }

    function test_otherEditsSaveEvenOutOfOrder() {
        newNode("measurement", "Caliper")
        node.setNodeData("actions", JSON.stringify([{ "id": "{1}", "label": "Action", "condition": "BTW",
                                                      "unit": "mm", "retries": 0, "lowerLimit": 5,
                                                      "upperLimit": 3, "saveIn": "" }]))
        var form = createForm(measurementComponent, { "currentNode": node })
        verify(form.limitsOutOfOrder)
        typeAndCommit(child(form, "retriesField"), "4")
        compare(onlyAction().retries, 4)
        // At most 256 retries.
        typeAndCommit(child(form, "retriesField"), "300")
        verify(onlyAction().retries <= 256, "retries " + onlyAction().retries)
        typeAndCommit(child(form, "retriesField"), "256")
        compare(onlyAction().retries, 256)
        compare(onlyAction().lowerLimit, 5)
        compare(onlyAction().upperLimit, 3)
    }

    function test_limitsByCondition_data() {
        return [
            { tag: "at least", condition: "SEQ", field: "lowerLimitField", typed: "2", lower: 2, upper: 99999 },
            { tag: "at least, emptied", condition: "SEQ", field: "lowerLimitField", typed: "", lower: -99999,
              upper: 99999 },
            { tag: "at most", condition: "IEQ", field: "upperLimitField", typed: "7.5", lower: -99999, upper: 7.5 },
            { tag: "equal", condition: "EQU", field: "upperLimitField", typed: "-4", lower: -4, upper: -4 },
            { tag: "equal, emptied", condition: "EQU", field: "upperLimitField", typed: "", lower: -99999,
              upper: 99999 },
            { tag: "different", condition: "DIF", field: "upperLimitField", typed: "5", lower: -99999, upper: 5 },
        ]
    }

    function test_limitsByCondition(data) {
        newNode("measurement", "Caliper")
        var form = createForm(measurementComponent, { "currentNode": node })
        choose(child(form, "conditionCombo"), conditionIndex(data.condition))
        compare(onlyAction().condition, data.condition)
        var field = child(form, data.field)
        verify(field.visible)
        var other = child(form, data.field === "lowerLimitField" ? "upperLimitField" : "lowerLimitField")
        verify(!other.visible)
        typeAndCommit(field, data.typed === "" ? "1" : data.typed)
        if (data.typed === "")
            typeAndCommit(field, "")
        compare(onlyAction().lowerLimit, data.lower)
        compare(onlyAction().upperLimit, data.upper)

        // Read back into the same field.
        var again = createForm(measurementComponent, { "currentNode": node })
        compare(again.condition, data.condition)
        compare(child(again, data.field).text, data.typed)
    }

    function test_valueTitleFollowsTheCondition_data() {
        return [
            { tag: "between", condition: "BTW", title: "CaliperStepParameters_Upper_limit" },
            { tag: "at most", condition: "IEQ", title: "CaliperStepParameters_Upper_limit" },
            { tag: "equal", condition: "EQU", title: "ConstantsList_Value" },
            { tag: "different", condition: "DIF", title: "ConstantsList_Value" },
        ]
    }

    function test_valueTitleFollowsTheCondition(data) {
        newNode("measurement")
        node.setNodeData("actions", JSON.stringify([{ "id": "{1}", "condition": data.condition }]))
        var form = createForm(measurementComponent, { "currentNode": node })
        compare(child(form, "upperLimitField").title, data.title)
        compare(child(form, "upperLimitField").placeholderText, "∞")
    }

    function test_measurementLoading() {
        newNode("measurement", "Caliper")
        node.setNodeData("actions", JSON.stringify([{ "id": "{1}", "label": "Action", "condition": "BTW",
                                                      "unit": "N", "retries": 3, "lowerLimit": -99999,
                                                      "upperLimit": 12.5, "saveIn": "" }]))
        var form = createForm(measurementComponent, { "currentNode": node })
        compare(child(form, "lowerLimitField").text, "")
        compare(child(form, "upperLimitField").text, "12.5")
        compare(child(form, "unitField").text, "N")
        compare(child(form, "retriesField").text, "3")
        compare(editor.countOf("checkProjectModified"), 0)
        // An unknown condition shows the first one.
        node.setNodeData("actions", JSON.stringify([{ "id": "{1}", "condition": "ABC" }]))
        var odd = createForm(measurementComponent, { "currentNode": node })
        compare(odd.condition, "BTW")
        compare(child(odd, "retriesField").text, "0")
    }

    function test_blankUnitIsStoredAsMillimetres() {
        newNode("measurement", "Caliper")
        var form = createForm(measurementComponent, { "currentNode": node })
        typeAndCommit(child(form, "unitField"), "kg")
        compare(onlyAction().unit, "kg")
        typeAndCommit(child(form, "unitField"), "")
        compare(onlyAction().unit, "mm")
        // A new identifier at every save.
        var id = onlyAction().id
        choose(child(form, "conditionCombo"), 1)
        verify(onlyAction().id !== id)
    }

    function test_measureSavedInAVariable() {
        sequence.addConstant("width", "")
        newNode("measurement", "Caliper")
        var form = createForm(measurementComponent, { "currentNode": node })
        choose(child(form, "saveInVariableCombo"), 0)
        compare(onlyAction().saveIn, "width")
        var again = createForm(measurementComponent, { "currentNode": node })
        compare(child(again, "saveInVariable").currentText, "width")
    }

    // Picking

    function test_pickingActions() {
        newNode("picking", "Lights")
        var form = createForm(pickingComponent, { "currentNode": node })
        compare(child(form, "activationTimeField").text, "200")
        typeAndCommit(child(form, "quantityField"), "3")
        typeAndCommit(child(form, "referenceField"), "R")
        var actions = node.getJsonActions()
        compare(actions.map(function (action) { return action.label }), ["R-1", "R-2", "R-3"])
        verify(actions[0].id !== actions[1].id)
        compare(node.nodeData["sequenceType"], "sequential")
        compare(node.nodeData["onDuration"], "200")
        verify(editor.callsNamed("setSelectedStepInfoData").some(function (args) {
            return args[0] === "actions" && typeof args[1] === "string"
        }))
        verify(editor.countOf("checkProjectModified") >= 2)
        typeAndCommit(child(form, "activationTimeField"), "350")
        compare(node.nodeData["onDuration"], "350")
        compare(node.getJsonActions().length, 3)
        // An emptied quantity counts as one.
        typeAndCommit(child(form, "quantityField"), "")
        compare(node.getJsonActions().map(function (action) { return action.label }), ["R-1"])
    }

    function test_pickingLoading_data() {
        return [
            { tag: "plain reference", labels: ["R-1", "R-2", "R-3"], reference: "R", quantity: "3" },
            { tag: "reference with a dash", labels: ["A-B-1", "A-B-2"], reference: "A-B", quantity: "2" },
            { tag: "no dash", labels: ["PART"], reference: "PART", quantity: "1" },
        ]
    }

    function test_pickingLoading(data) {
        newNode("picking", "Lights")
        node.setNodeData("onDuration", "420")
        node.setNodeData("actions", JSON.stringify(data.labels.map(function (label, i) {
            return { "id": "{" + i + "}", "label": label }
        })))
        editor.clearCalls()
        var form = createForm(pickingComponent, { "currentNode": node })
        compare(child(form, "referenceField").text, data.reference)
        compare(child(form, "quantityField").text, data.quantity)
        compare(child(form, "activationTimeField").text, "420")
        compare(editor.countOf("setSelectedStepInfoData"), 0)
    }

    function test_pickingPositions() {
        newNode("picking", "Lights")
        node.setNodeData("channel", "m2")
        var form = createForm(pickingComponent, { "currentNode": node })
        var positions = child(form, "positionCombo")
        // One entry per module, named after its first channel.
        compare(positions.count, 3)
        compare(positions.rowTextAt(0), "Shelf A")
        compare(positions.rowTextAt(1), "Shelf B")
        compare(positions.rowTextAt(2), "Shelf C")
        compare(form.position, "m2")
        choose(positions, 2)
        compare(node.nodeData["channel"], "m3")
        // Another tool: the list is rebuilt and the selection written.
        choose(child(form, "toolSelector"), 2)
        compare(node.toolsUsed["tools/tool"], "Lights 2")
        compare(positions.count, 2)
        compare(positions.rowTextAt(0), "Bin X")
        compare(node.nodeData["channel"], "")
        node.setNodeData("channel", "m2")
        choose(child(form, "toolSelector"), 2)
        compare(form.position, "m2")
        compare(node.nodeData["channel"], "m2")
    }

    function test_pickingWithoutPositionWritesTheEmptyOne() {
        newNode("picking", "Lights")
        var form = createForm(pickingComponent, { "currentNode": node })
        compare(form.position, "")
        compare(node.nodeData["channel"], "")
        compare(editor.countOf("checkProjectModified"), 1)
    }
}
