import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"
import "qrc:/view-sequence-editor/action-creation-popup"

// The switch step's form, its branches list and its branch page, as the
// operator uses them, over a real editor: every case starts a new sequence
// "link in" → BEFORE → SWITCH → AFTER → "link out" with the switch
// selected on the drawn graph, and reads the step graph's links after each
// change of the branches.
TestCase {
    id: testCase
    name: "SwitchStepForms"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    Component {
        id: formComponent
        SwitchStepParameter { width: 500 }
    }
    Component {
        id: listComponent
        SwitchActionsList { width: 700; height: 400 }
    }
    Component {
        id: pageComponent
        SwitchActionCreationPopup { width: 500 }
    }

    SignalSpy { id: rightPanelSpy; signalName: "setRightPanel" }
    SignalSpy { id: errorSpy; signalName: "sigErrorMsg" }

    property string before: ""
    property string after: ""
    property string switchId: ""
    property var node: null

    function init() {
        verify(bench.newSequence())
        // The graph view's window must not keep the keyboard from the forms.
        var window = testCase.Window.window
        window.requestActivate()
        tryVerify(function () { return window.active })
        before = bench.addStep("link in", "message")
        after = bench.addStep(before, "message")
        switchId = bench.addStep(before, "switch")
        verify(switchId !== "")
        verify(bench.select(switchId))
        compare(editor.getSelectedNodeUid(), switchId)
        node = bench.record(switchId)
        verify(node !== null)
        editor.clearCalls()
        rightPanelSpy.clear()
        errorSpy.clear()
    }

    // The links leaving the switch, as the step graph holds them.
    function switchLinks() {
        return bench.links(switchId)
    }

    function expectedLinks(branchTargets) {
        var links = ["0:" + after]
        for (var i = 0; i < branchTargets.length; ++i)
            links.push("1:" + branchTargets[i])
        return links.sort()
    }

    function labels() {
        var actions = node.getJsonActions()
        var texts = []
        for (var i = 0; i < actions.length; ++i)
            texts.push(actions[i].label)
        return texts
    }

    function indexOfLabel(label) {
        return labels().indexOf(label)
    }

    // A branch added behind the form's back, with its link.
    function addBranch(label, value, output) {
        node.createAction({ "label": label, "condition": "EQU", "dispCondition": "=", "val": value, "val2": "",
                            "output": output })
        editor.updateSwitch(switchId)
        editor.clearCalls()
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

    function indexOfText(combo, text) {
        for (var i = 0; i < combo.count; ++i) {
            if (combo.rowTextAt(i) === text)
                return i
        }
        return -1
    }

    function typeInto(field, text) {
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        if (text === "") {
            keyClick(Qt.Key_Delete)
            return
        }
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function child(parentItem, name) {
        var item = findChild(parentItem, name)
        verify(item !== null, name)
        return item
    }

    // What the action-creation popup does with its page on OK: the page
    // checks its fields; when they are valid they are written into the
    // edited branch (a new one when creating) and the page is told.
    function validatePage(page, action) {
        page.saveAll()
        if (!page.valid)
            return null
        var target = action ? action : node.createAction()
        page.writeActionProperties(target)
        page.propertiesSaved()
        editor.checkProjectModified()
        return target
    }

    function createPage(action) {
        var page = createTemporaryObject(pageComponent, testCase, { "currentNode": node, "currentAction": action })
        verify(page !== null)
        page.load()
        errorSpy.target = page
        errorSpy.clear()
        return page
    }

    // The form

    function test_newSwitchHasTheDefaultBranchesAndLinks() {
        compare(labels(), ["= AAA", "ELSE"])
        var actions = node.getJsonActions()
        compare(actions[0].output, after)
        compare(actions[1].output, "link out")
        compare(actions[1].canDelete, false)
        compare(switchLinks(), expectedLinks([after, "link out"]))
    }

    function test_formOfANewSwitch() {
        compare(node.actionType, "")
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        rightPanelSpy.target = form
        compare(node.actionType, "alphanumericValue")
        verify(child(form, "switchAlphanumericButton").checked)
        verify(!child(form, "switchNumericButton").checked)
        compare(child(form, "switchVariableChooser").currentText, "")
        verify(form.stepShowsRightPanel)
        form.connectionsReady()
        compare(rightPanelSpy.count, 1)
        compare(rightPanelSpy.signalArguments[0][0], "step-edition-parameters/SwitchActionsList.qml")
        compare(rightPanelSpy.signalArguments[0][1].currentNode, node)
    }

    function test_formShowsTheStoredChoice_data() {
        return [
            { tag: "numeric", type: "numericValue", numeric: true },
            { tag: "alphanumeric", type: "alphanumericValue", numeric: false },
            { tag: "unknown type", type: "other", numeric: true },
        ]
    }

    function test_formShowsTheStoredChoice(data) {
        sequence.addConstant("partCode", "")
        node.actionType = data.type
        node.setNodeData("parameter", "partCode")
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        compare(child(form, "switchNumericButton").checked, data.numeric)
        compare(child(form, "switchAlphanumericButton").checked, !data.numeric)
        compare(child(form, "switchVariableChooser").currentText, "partCode")
        // Loading writes nothing back.
        compare(node.actionType, data.type)
        compare(editor.countOf("clearSwitches"), 0)
    }

    function test_variablePickSaves() {
        sequence.addConstant("partCode", "")
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        editor.clearCalls()
        var combo = child(form, "saveInVariableCombo")
        choose(combo, indexOfText(combo, "partCode"))
        compare(node.getNodeValue("parameter", "none"), "partCode")
        compare(node.actionType, "alphanumericValue")
        compare(editor.countOf("checkProjectModified"), 1)
        // The branches are left alone.
        compare(labels(), ["= AAA", "ELSE"])
    }

    function test_conditionTypeRestartsTheBranches_data() {
        return [
            { tag: "to numbers", button: "switchNumericButton", type: "numericValue" },
            { tag: "the type already chosen", button: "switchAlphanumericButton", type: "alphanumericValue" },
        ]
    }

    function test_conditionTypeRestartsTheBranches(data) {
        addBranch("= B", "B", before)
        addBranch("= C", "C", after)
        verify(bench.branchTargets(switchId).indexOf(before) >= 0)
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        editor.clearCalls()

        mouseClick(child(form, data.button))
        compare(node.actionType, data.type)
        compare(labels(), ["= AAA", "ELSE"])
        var actions = node.getJsonActions()
        compare(actions[0].output, after)
        compare(actions[1].output, "link out")
        compare(switchLinks(), expectedLinks([after, "link out"]))
        compare(bench.savedLinks(switchId), expectedLinks([after, "link out"]))
        compare(editor.callsNamed("clearSwitches"), [[switchId]])
        verify(editor.countOf("checkProjectModified") >= 1)
        // The stored actions follow.
        compare(node.nodeData["actions"] !== undefined, true)

        // Clicking the chosen one again does it all again.
        addBranch("= D", "D", before)
        mouseClick(child(form, data.button))
        compare(labels(), ["= AAA", "ELSE"])
        compare(switchLinks(), expectedLinks([after, "link out"]))
    }

    function test_formSavesWhenDestroyed() {
        sequence.addConstant("partCode", "")
        var form = formComponent.createObject(testCase, { "currentNode": node })
        mouseClick(child(form, "switchNumericButton"))
        var combo = child(form, "saveInVariableCombo")
        choose(combo, indexOfText(combo, "partCode"))
        // Written behind the form's back: the last save is the form's.
        node.actionType = "alphanumericValue"
        node.setNodeData("parameter", "other")
        editor.clearCalls()
        form.destroy()
        tryVerify(function () { return editor.countOf("checkProjectModified") === 1 })
        compare(node.actionType, "numericValue")
        compare(node.getNodeValue("parameter", ""), "partCode")
    }

    // The branches list

    function test_columnsFollowTheConditionType_data() {
        return [
            { tag: "alphanumeric", type: "alphanumericValue",
              headers: ["SwitchActionsList_Operator", "SwitchActionsList_Value", "SwitchActionsList_State_destination"],
              widths: ["20%", "*", "40%"], firstRow: ["=", "AAA", "AFTER"] },
            { tag: "numeric", type: "numericValue",
              headers: ["SwitchActionsList_Operator", "SwitchActionsList_Value_1", "SwitchActionsList_Value_2",
                        "SwitchActionsList_Step_destination"],
              widths: ["20%", "*", "*", "40%"], firstRow: ["=", "AAA", "", "AFTER"] },
            { tag: "unknown", type: "other", headers: [], widths: [], firstRow: [] },
        ]
    }

    function test_columnsFollowTheConditionType(data) {
        node.actionType = data.type
        var list = createTemporaryObject(listComponent, testCase, { "currentNode": node })
        tryCompare(list, "actionsCount", 2)
        compare(findChild(list, "listHeader").model, data.headers)
        compare(list.columnWidthModel, data.widths)
        var row = null
        tryVerify(function () { row = findChild(list, "actionRow_0"); return row !== null })
        var afterLabel = bench.record(after).label
        compare(row.model, data.firstRow.map(function (text) { return text === "AFTER" ? afterLabel : text }))
        compare(list.displayModel["INF"] !== undefined, data.type === "numericValue")
        // The columns follow a change of type.
        node.actionType = "alphanumericValue"
        compare(findChild(list, "listHeader").model.length, 3)
    }

    function test_fallbackBranchStaysLast() {
        node.actionType = "alphanumericValue"
        addBranch("= B", "B", before)
        compare(labels(), ["= AAA", "ELSE", "= B"])
        var list = createTemporaryObject(listComponent, testCase, { "currentNode": node })
        compare(labels(), ["= AAA", "= B", "ELSE"])
        // The fallback can be neither deleted nor duplicated.
        mouseClick(findChild(list, "actionRow_2"))
        tryCompare(list, "selectedRow", 2)
        verify(!child(list, "deleteActionButton").enabled)
        verify(!child(list, "duplicateActionButton").enabled)
    }

    function test_deletingABranchRemovesItsLink_data() {
        return [
            { tag: "own destination", output: "before", left: ["after", "link out"] },
            { tag: "destination shared with another branch", output: "after", left: ["after", "link out"] },
            { tag: "destination shared with the fallback", output: "link out", left: ["after", "link out"] },
        ]
    }

    function test_deletingABranchRemovesItsLink(data) {
        var ids = { "before": before, "after": after, "link out": "link out" }
        node.actionType = "alphanumericValue"
        addBranch("= B", "B", ids[data.output])
        var list = createTemporaryObject(listComponent, testCase, { "currentNode": node })
        tryCompare(list, "actionsCount", 3)
        var row = indexOfLabel("= B")
        mouseClick(findChild(list, "actionRow_" + row))
        tryCompare(list, "selectedRow", row)
        editor.clearCalls()

        mouseClick(child(list, "deleteActionButton"))
        compare(labels(), ["= AAA", "ELSE"])
        var left = []
        for (var i = 0; i < data.left.length; ++i)
            left.push(ids[data.left[i]])
        // Once the list is done, the links are those of the branches left.
        tryVerify(function () { return typeof node.nodeData["actions"] === "string" })
        compare(switchLinks(), expectedLinks(left))
        compare(bench.savedLinks(switchId), expectedLinks(left))
        // The graph was asked to drop the link, then to follow the branches left.
        compare(editor.callsNamed("deleteSwitch"), [[switchId, ids[data.output]]])
        var names = editor.callNames()
        verify(names.lastIndexOf("updateSwitch") > names.indexOf("deleteSwitch"), names)
        verify(names.indexOf("checkProjectModified") > names.indexOf("deleteSwitch"), names)
        // The stored actions are the JSON text of what is left.
        var stored = JSON.parse(node.nodeData["actions"])
        compare(stored.length, 2)
        compare(stored[1].label, "ELSE")
        compare(stored[1].canDelete, false)
        // The fallback is still fixed after the list was rebuilt.
        mouseClick(findChild(list, "actionRow_1"))
        tryCompare(list, "selectedRow", 1)
        verify(!child(list, "deleteActionButton").enabled)
    }

    // The branch page

    function test_numericBranch_data() {
        return [
            { tag: "between", condition: "a ≤...≤ b", a: "1", b: "10",
              label: "1 ≤...≤ 10", code: "BTW", val: "1", val2: "10" },
            { tag: "different", condition: "≠ a", a: "5", b: null, label: "≠ 5", code: "DIF", val: "5", val2: "" },
            { tag: "at most", condition: "≤ a", a: "2.5", b: null, label: "≤ 2.5", code: "IEQ", val: "2.5", val2: "" },
            { tag: "at least", condition: "≥ a", a: "7", b: null, label: "≥ 7", code: "SEQ", val: "7", val2: "" },
            { tag: "default equal", condition: null, a: null, b: null, label: "= 0", code: "EQU", val: "0", val2: "" },
        ]
    }

    function test_numericBranch(data) {
        node.actionType = "numericValue"
        var page = createPage(null)
        verify(!child(page, "switchOperatorCombo").visible)
        verify(!child(page, "switchValueField").visible)
        var conditionCombo = child(page, "switchConditionCombo")
        verify(conditionCombo.visible)
        compare(conditionCombo.currentIndex, 0)
        compare(child(page, "switchNumberAField").text, "0")
        compare(child(page, "switchNumberBField").text, "10")
        verify(!child(page, "switchNumberBField").visible)
        if (data.condition !== null)
            choose(conditionCombo, indexOfText(conditionCombo, data.condition))
        compare(child(page, "switchNumberBField").visible, data.code === "BTW")
        if (data.a !== null)
            typeInto(child(page, "switchNumberAField"), data.a)
        if (data.b !== null)
            typeInto(child(page, "switchNumberBField"), data.b)
        var destination = child(page, "switchDestinationCombo")
        choose(destination, indexOfText(destination, bench.record(before).label))

        var branch = validatePage(page, null)
        verify(branch !== null)
        compare(branch.label, data.label)
        compare(branch.optionalData["condition"], data.code)
        compare(branch.optionalData["dispCondition"], data.condition !== null ? data.condition : "= a")
        compare(branch.optionalData["val"], data.val)
        compare(branch.optionalData["val2"], data.val2)
        compare(branch.optionalData["output"], before)
        // The new branch has its link, and the graph was redrawn from the branches.
        compare(switchLinks(), expectedLinks([after, "link out", before]))
        verify(editor.countOf("updateSwitch") >= 1)
        verify(editor.countOf("checkProjectModified") >= 1)
    }

    function test_alphanumericBranch() {
        node.actionType = "alphanumericValue"
        var page = createPage(null)
        verify(!child(page, "switchConditionCombo").visible)
        verify(!child(page, "switchNumberAField").visible)
        var operatorCombo = child(page, "switchOperatorCombo")
        compare(operatorCombo.currentIndex, 0)
        choose(operatorCombo, indexOfText(operatorCombo, "≠"))
        typeInto(child(page, "switchValueField"), "XY")
        var destination = child(page, "switchDestinationCombo")
        choose(destination, indexOfText(destination, bench.record(before).label))
        var branch = validatePage(page, null)
        verify(branch !== null)
        compare(branch.label, "≠ XY")
        compare(branch.optionalData["condition"], "DIF")
        compare(branch.optionalData["dispCondition"], "≠")
        compare(branch.optionalData["val"], "XY")
        compare(branch.optionalData["val2"], "")
        compare(switchLinks(), expectedLinks([after, "link out", before]))
    }

    function test_refusedBranch_data() {
        return [
            { tag: "no destination", type: "alphanumericValue", value: "X", a: null, condition: null,
              destination: false, message: "SwitchActionCreationPopup_Error__step_destination_is_empty" },
            { tag: "empty value", type: "alphanumericValue", value: "", a: null, condition: null,
              destination: true, message: "SwitchActionCreationPopup_Error__value_is_empty" },
            { tag: "empty value and no destination", type: "alphanumericValue", value: "", a: null,
              condition: null, destination: false,
              message: "SwitchActionCreationPopup_Error__step_destination_is_empty" },
            { tag: "empty a", type: "numericValue", value: null, a: "", condition: null,
              destination: true, message: "SwitchActionCreationPopup_Error__number__a__is_empty" },
            { tag: "between without b", type: "numericValue", value: null, a: "1", condition: "a ≤...≤ b", b: "",
              destination: true, message: "SwitchActionCreationPopup_Error__number__b__is_empty" },
        ]
    }

    function test_refusedBranch(data) {
        node.actionType = data.type
        var page = createPage(null)
        if (data.value !== null)
            typeInto(child(page, "switchValueField"), data.value)
        if (data.condition !== null)
            choose(child(page, "switchConditionCombo"), indexOfText(child(page, "switchConditionCombo"),
                                                                     data.condition))
        if (data.a !== null)
            typeInto(child(page, "switchNumberAField"), data.a)
        if (data.b !== undefined && data.b !== null)
            typeInto(child(page, "switchNumberBField"), data.b)
        if (data.destination) {
            var destination = child(page, "switchDestinationCombo")
            choose(destination, indexOfText(destination, bench.record(before).label))
        }
        var linksBefore = switchLinks()
        compare(validatePage(page, null), null)
        verify(!page.valid)
        verify(errorSpy.count >= 1)
        compare(errorSpy.signalArguments[errorSpy.count - 1][0], data.message)
        compare(labels(), ["= AAA", "ELSE"])
        compare(switchLinks(), linksBefore)
        compare(editor.countOf("updateSwitch"), 0)
    }

    function test_editingTheFallbackShowsOnlyTheDestination_data() {
        return [{ tag: "alphanumeric", type: "alphanumericValue" }, { tag: "numeric", type: "numericValue" }]
    }

    function test_editingTheFallbackShowsOnlyTheDestination(data) {
        node.actionType = data.type
        var fallback = node.getActionAtIndex(1)
        compare(fallback.label, "ELSE")
        var page = createPage(fallback)
        for (var name of ["switchOperatorCombo", "switchValueField", "switchConditionCombo", "switchNumberAField",
                          "switchNumberBField"])
            verify(!child(page, name).visible, name)
        var destination = child(page, "switchDestinationCombo")
        verify(destination.visible)
        compare(destination.currentValue, "link out")
        choose(destination, indexOfText(destination, bench.record(before).label))
        verify(validatePage(page, fallback) !== null)
        compare(fallback.label, "ELSE")
        compare(fallback.optionalData["condition"], "ELSE")
        compare(fallback.optionalData["dispCondition"], "ELSE")
        compare(fallback.optionalData["output"], before)
        compare(switchLinks(), expectedLinks([after, before]))
    }

    function test_editingABranchShowsItsValues() {
        node.actionType = "alphanumericValue"
        var branch = node.getActionAtIndex(0)
        var page = createPage(branch)
        compare(child(page, "switchOperatorCombo").currentValue, "EQU")
        compare(child(page, "switchValueField").text, "AAA")
        compare(child(page, "switchDestinationCombo").currentValue, after)
        typeInto(child(page, "switchValueField"), "BBB")
        var destination = child(page, "switchDestinationCombo")
        choose(destination, indexOfText(destination, bench.record(before).label))
        verify(validatePage(page, branch) !== null)
        compare(branch.label, "= BBB")
        compare(branch.id, node.getActionAtIndex(0).id)
        // The branch's link moved with it.
        compare(switchLinks(), expectedLinks([before, "link out"]))
    }

    function test_editingANumericBranchShowsItsValues() {
        node.actionType = "numericValue"
        var branch = node.createAction({ "label": "1 ≤...≤ 10", "condition": "BTW", "dispCondition": "a ≤...≤ b",
                                         "val": "1", "val2": "10", "output": before })
        editor.updateSwitch(switchId)
        var page = createPage(branch)
        compare(child(page, "switchConditionCombo").currentValue, "BTW")
        compare(child(page, "switchNumberAField").text, "1")
        verify(child(page, "switchNumberBField").visible)
        compare(child(page, "switchNumberBField").text, "10")
        compare(child(page, "switchDestinationCombo").currentValue, before)
        typeInto(child(page, "switchNumberAField"), "2")
        verify(validatePage(page, branch) !== null)
        compare(branch.label, "2 ≤...≤ 10")
        compare(branch.optionalData["val"], "2")
        compare(branch.optionalData["val2"], "10")
        compare(switchLinks(), expectedLinks([after, "link out", before]))
    }
}
