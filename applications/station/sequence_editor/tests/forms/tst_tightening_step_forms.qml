import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"

// The tightening and vision step forms as the operator uses them, over
// real step records: the defaults a new step gets when its form opens,
// the stored values shown again, each choice written into the step, and
// the tightening step's actions list, whose bit column follows the tray.
TestCase {
    id: testCase
    name: "TighteningStepForms"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    readonly property int tighteningType: 0
    readonly property int positioningType: 1
    readonly property int bitSocketType: 5
    readonly property int visionType: 7

    Component {
        id: tighteningComponent
        TighteningStepParameters { width: 500 }
    }
    Component {
        id: visionComponent
        VisionStepParameters { width: 500 }
    }
    Component {
        id: externalComponent
        ExternalTighteningStepParameters { width: 900; height: 600 }
    }

    SignalSpy {
        id: panelSpy
        signalName: "setRightPanel"
    }

    property var node: null

    function init() {
        editor.clearCalls()
        editor.setResolvableTools([])
        application.clearTools()
        stepRecords.clearVariables()
        panelSpy.clear()
    }

    function cleanup() {
        editor.selectedNode = null
        if (node)
            stepRecords.destroyRecord(node)
        node = null
    }

    function newNode(type) {
        node = stepRecords.createRecord(type, type.toUpperCase() + " 1")
        editor.selectedNode = node
        return node
    }

    function createForm(component) {
        var form = createTemporaryObject(component, testCase, { "currentNode": node })
        verify(form !== null)
        panelSpy.target = form
        return form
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

    function lastPanel() {
        verify(panelSpy.count > 0)
        return panelSpy.signalArguments[panelSpy.count - 1]
    }

    function columnNames(properties) {
        return properties.dataModel.map(function (column) { return column.name })
    }

    function storedParameters() {
        return JSON.parse(node.nodeData["parametersList"])
    }

    function parameterNames(list) {
        return list.map(function (entry) { return entry.name })
    }

    function entryNamed(list, name) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].name === name)
                return list[i]
        }
        return null
    }

    function selectParameterRow(form, index) {
        var row = null
        tryVerify(function () { row = findChild(form, "parameterRow_" + index); return row !== null })
        mouseClick(row)
        tryCompare(findChild(form, "tighteningParametersView"), "selectedRow", index)
    }

    // Tightening step

    function test_newTighteningStepGetsItsDefaults() {
        newNode("tightening")
        compare(node.containsValue("sequenceType"), false)
        compare(node.actionType, "")
        var form = createForm(tighteningComponent)
        compare(node.nodeData["sequenceType"], "sequential")
        compare(node.nodeData["continueOnNok"], true)
        compare(node.actionType, "fastening")
        compare(findChild(form, "sequenceTypeSwitch").checked, true)
        compare(findChild(form, "continueOnNokCheckBox").checked, true)
        verify(editor.callsNamed("setSelectedStepInfoData").length >= 2)
        verify(editor.countOf("checkProjectModified") >= 1)
        verify(form.stepRequiresMedia && form.stepUsesTemplateMode && form.stepShowsRightPanel)
        verify(form.isLoaded)
    }

    function test_storedValuesAreShown_data() {
        return [
            { tag: "not sequential, no NOK continuation, loosening", sequenceType: "non-sequential",
              continueOnNok: false, actionType: "loosening", switchOn: false, written: "non-sequential",
              checkBox: false },
            { tag: "sequential", sequenceType: "sequential", continueOnNok: true, actionType: "fastening",
              switchOn: true, written: "sequential", checkBox: true },
            { tag: "an empty sequence type reads as sequential", sequenceType: "", continueOnNok: false,
              actionType: "fastening", switchOn: true, written: "sequential", checkBox: false },
            { tag: "any other text is not sequential", sequenceType: "parallel", continueOnNok: true,
              actionType: "fastening", switchOn: false, written: "non-sequential", checkBox: true },
        ]
    }

    function test_storedValuesAreShown(data) {
        newNode("tightening")
        node.setNodeData("sequenceType", data.sequenceType)
        node.setNodeData("continueOnNok", data.continueOnNok)
        node.actionType = data.actionType
        editor.clearCalls()
        var form = createForm(tighteningComponent)
        compare(findChild(form, "sequenceTypeSwitch").checked, data.switchOn)
        compare(node.nodeData["sequenceType"], data.written)
        compare(findChild(form, "continueOnNokCheckBox").checked, data.checkBox)
        compare(node.nodeData["continueOnNok"], data.continueOnNok)
        // A stored flag is not written back.
        compare(editor.callsNamed("setSelectedStepInfoData").filter(function (call) {
            return call[0] === "continueOnNok" }).length, 0)
        // Without a tool that may loosen, the direction is not offered; the stored one stays.
        compare(findChild(form, "toolDirectionRow").visible, false)
        compare(node.actionType, data.actionType)
    }

    function test_operatorChoicesAreWritten() {
        application.addTool("Nutrunner A", tighteningType)
        application.addTool("Arm A", positioningType)
        application.addTool("Vision A", visionType)
        newNode("tightening")
        var form = createForm(tighteningComponent)
        editor.clearCalls()

        mouseClick(findChild(findChild(form, "sequenceTypeSwitch"), "switchLeftLabel"))
        compare(node.nodeData["sequenceType"], "non-sequential")
        mouseClick(findChild(findChild(form, "sequenceTypeSwitch"), "switchRightLabel"))
        compare(node.nodeData["sequenceType"], "sequential")
        compare(editor.callsNamed("setSelectedStepInfoData"),
                [["sequenceType", "non-sequential"], ["sequenceType", "sequential"]])

        mouseClick(findChild(form, "continueOnNokCheckBox"))
        compare(node.nodeData["continueOnNok"], false)

        // Only tightening tools are offered, the first row standing for none.
        var tool = findChild(form, "toolSelector")
        compare(tool.count, 2)
        verify(tool.isInvalid)
        choose(tool, 1)
        compare(node.toolsUsed["tools/tool"], "Nutrunner A")
        verify(!tool.isInvalid)

        // A new positioning tool forgets the last edited action's values.
        var positioning = findChild(form, "positioningSelector")
        compare(positioning.count, 2)
        choose(positioning, 1)
        compare(node.toolsUsed["tools/positioning"], "Arm A")
        compare(editor.callsNamed("saveLastActionValues"), [[{}]])
        compare(editor.callsNamed("setSelectedUsedTool"),
                [["tools/tool", "Nutrunner A"], ["tools/positioning", "Arm A"]])
    }

    function test_trayChangesTheActionsColumns() {
        application.addTool("Tray A", bitSocketType)
        newNode("tightening")
        var form = createForm(tighteningComponent)
        compare(panelSpy.count, 0)
        form.connectionsReady()
        compare(panelSpy.count, 1)
        compare(lastPanel()[0], "step-edition-parameters/GenericActionsList.qml")
        var twoColumns = lastPanel()[1]
        compare(twoColumns.currentNode, node)
        compare(columnNames(twoColumns), ["label", "prog"])
        compare(twoColumns.columnWidthModel, ["65%", "35%"])
        compare(twoColumns.itemsAlignmentModel, [Text.AlignLeft, Text.AlignHCenter])
        compare(twoColumns.headerAlignmentModel, [Text.AlignLeft, Text.AlignHCenter])

        var tray = findChild(form, "bitSocketSelector")
        verify(tray.visible)
        choose(tray, 1)
        compare(node.toolsUsed["tools/bitSocket"], "Tray A")
        compare(panelSpy.count, 2)
        var threeColumns = lastPanel()[1]
        compare(columnNames(threeColumns), ["label", "prog", "bitId"])
        compare(threeColumns.dataModel.map(function (column) { return column.displayName }),
                ["StepEditionView_Name", "StepEditionView_Program", "StepEditionView_Bit_Id"])
        compare(threeColumns.columnWidthModel, ["40%", "30%", "30%"])
        compare(threeColumns.itemsAlignmentModel, [Text.AlignLeft, Text.AlignHCenter, Text.AlignHCenter])

        // No tray: back to two columns.
        choose(tray, 0)
        compare(node.toolsUsed["tools/bitSocket"], "")
        compare(panelSpy.count, 3)
        compare(lastPanel()[1].columnWidthModel, ["65%", "35%"])
    }

    function test_storedTrayOpensWithThreeColumns() {
        application.addTool("Tray A", bitSocketType)
        newNode("tightening")
        editor.setSelectedUsedTool("tools/bitSocket", "Tray A")
        var form = createForm(tighteningComponent)
        form.connectionsReady()
        compare(panelSpy.count, 1)
        compare(columnNames(lastPanel()[1]), ["label", "prog", "bitId"])
        compare(findChild(form, "bitSocketSelector").currentIndex, 1)
    }

    function test_toolDirectionWritesTheActionType() {
        newNode("tightening")
        var form = createForm(tighteningComponent)
        var direction = findChild(form, "toolDirectionSwitch")
        // The switch is there for a tool that may loosen; operated directly here.
        direction.setChecked(false)
        compare(node.actionType, "loosening")
        direction.setChecked(true)
        compare(node.actionType, "fastening")
        // The step changed elsewhere: the switch follows.
        node.actionType = "loosening"
        compare(direction.checked, false)
    }

    // Vision step

    function test_visionStepLoads_data() {
        return [
            { tag: "new step", stored: false, continueOnNok: true },
            { tag: "stored values", stored: true, continueOnNok: false },
        ]
    }

    function test_visionStepLoads(data) {
        application.addTool("Camera A", visionType)
        application.addTool("Nutrunner A", tighteningType)
        newNode("vision")
        if (data.stored) {
            node.setNodeData("sequenceType", "non-sequential")
            node.setNodeData("continueOnNok", false)
            editor.setSelectedUsedTool("tools/positioning", "Arm A")
            editor.setSelectedUsedTool("tools/bitSocket", "Tray A")
            editor.clearCalls()
        }
        var form = createForm(visionComponent)
        compare(node.nodeData["sequenceType"], "sequential")
        compare(node.toolsUsed["tools/positioning"], "")
        compare(node.toolsUsed["tools/bitSocket"], "")
        compare(node.nodeData["continueOnNok"], data.continueOnNok)
        compare(findChild(form, "continueOnNokCheckBox").checked, data.continueOnNok)
        verify(form.stepRequiresMedia && form.stepUsesTemplateMode && form.stepShowsRightPanel)

        // Only vision tools are offered.
        var tool = findChild(form, "toolSelector")
        compare(tool.count, 2)
        verify(tool.isInvalid)
        choose(tool, 1)
        compare(node.toolsUsed["tools/tool"], "Camera A")
        mouseClick(findChild(form, "continueOnNokCheckBox"))
        compare(node.nodeData["continueOnNok"], !data.continueOnNok)
    }

    // External tightening step

    function test_newExternalTighteningStepGetsItsDefaults() {
        newNode("externalTightening")
        var form = createForm(externalComponent)
        compare(node.nodeData["showDetailsTile"], false)
        compare(node.nodeData["showCountersTile"], false)
        compare(node.nodeData["extractFrom"], "")
        compare(node.nodeData["continueOnNok"], true)
        compare(node.nodeData["sequenceType"], "sequential")
        compare(storedParameters(), [{ "name": "Label", "value": "label" }, { "name": "Program", "value": "prog" },
                                     { "name": "Retries", "value": "retries" },
                                     { "name": "Retry Prog", "value": "retryProg" }])
        verify(node.containsValue("actions"))
        verify(editor.countOf("checkProjectModified") >= 1)
        compare(findChild(form, "sequentialCheckBox").checked, true)
        compare(findChild(form, "continueOnNokCheckBox").checked, true)
        compare(findChild(form, "showDetailsTileCheckBox").checked, false)
        compare(findChild(form, "numberOfPositionsLabel").text,
                "ExternalTighteningStepParameters_Number_of_positions: 0")
        verify(findChild(form, "parametersSourceCombo").isInvalid)
    }

    function test_externalStoredStepLoadsWithoutWriting() {
        newNode("externalTightening")
        stepRecords.sequence.addConstant("Targets", "")
        node.setNodeData("showDetailsTile", true)
        node.setNodeData("showCountersTile", true)
        node.setNodeData("extractFrom", "Targets")
        node.setNodeData("continueOnNok", false)
        node.setNodeData("sequenceType", "non-sequential")
        var stored = [{ "name": "Label", "value": "name" }, { "name": "Program", "value": "pset" },
                      { "name": "Retries", "value": "" }, { "name": "Retry Prog", "value": "retryProg" },
                      { "name": "Details text", "value": "detailsText" },
                      { "name": "Details image filename", "value": "detailsImageFilename" }]
        node.setNodeData("parametersList", JSON.stringify(stored))
        node.createAction()
        editor.clearCalls()
        var form = createForm(externalComponent)
        compare(editor.countOf("checkProjectModified"), 0)
        compare(storedParameters(), stored)
        compare(findChild(form, "sequentialCheckBox").checked, false)
        compare(findChild(form, "continueOnNokCheckBox").checked, false)
        compare(findChild(form, "showDetailsTileCheckBox").checked, true)
        compare(findChild(form, "showCountersTileCheckBox").checked, true)
        compare(findChild(form, "parametersSourceCombo").currentIndex, 0)
        compare(findChild(form, "numberOfPositionsLabel").text,
                "ExternalTighteningStepParameters_Number_of_positions: 1")
    }

    function test_externalSequenceType_data() {
        return [
            { tag: "non-sequential", stored: "non-sequential", checked: false, written: "non-sequential" },
            { tag: "sequential", stored: "sequential", checked: true, written: "sequential" },
            { tag: "empty", stored: "", checked: true, written: "sequential" },
            { tag: "another text", stored: "parallel", checked: true, written: "sequential" },
        ]
    }

    function test_externalSequenceType(data) {
        newNode("externalTightening")
        node.setNodeData("sequenceType", data.stored)
        var form = createForm(externalComponent)
        var box = findChild(form, "sequentialCheckBox")
        compare(box.checked, data.checked)
        compare(node.nodeData["sequenceType"], data.written)
        mouseClick(box)
        compare(node.nodeData["sequenceType"], data.checked ? "non-sequential" : "sequential")
    }

    function test_externalParametersFollowTheTrayAndTheDetailsTile() {
        application.addTool("Tray A", bitSocketType)
        editor.setResolvableTools(["Tray A"])
        newNode("externalTightening")
        var form = createForm(externalComponent)
        var tray = findChild(form, "bitSocketSelector")
        verify(tray.visible)
        choose(tray, 1)
        compare(node.toolsUsed["tools/bitSocket"], "Tray A")
        compare(parameterNames(storedParameters()), ["Label", "Program", "Bit Id", "Retries", "Retry Prog"])
        compare(entryNamed(storedParameters(), "Bit Id").value, "bitId")

        mouseClick(findChild(form, "showDetailsTileCheckBox"))
        compare(node.nodeData["showDetailsTile"], true)
        compare(parameterNames(storedParameters()),
                ["Label", "Program", "Bit Id", "Retries", "Retry Prog", "Details text", "Details image filename"])
        mouseClick(findChild(form, "showDetailsTileCheckBox"))
        compare(parameterNames(storedParameters()), ["Label", "Program", "Bit Id", "Retries", "Retry Prog"])

        choose(tray, 0)
        compare(parameterNames(storedParameters()), ["Label", "Program", "Retries", "Retry Prog"])
    }

    function test_externalAdjustmentKeepsUnknownEntriesLast() {
        newNode("externalTightening")
        node.setNodeData("parametersList", JSON.stringify([{ "name": "Torque", "value": "torque" },
                                                           { "name": "Retries", "value": "r" }]))
        createForm(externalComponent)
        compare(storedParameters(), [{ "name": "Label", "value": "label" }, { "name": "Program", "value": "prog" },
                                     { "name": "Retries", "value": "r" },
                                     { "name": "Retry Prog", "value": "retryProg" },
                                     { "name": "Torque", "value": "torque" }])
    }

    function test_externalParameterEditing() {
        newNode("externalTightening")
        var form = createForm(externalComponent)
        var edit = findChild(form, "editParameterButton")
        var remove = findChild(form, "deleteParameterButton")
        verify(!edit.enabled)

        // "Label" is required: it cannot be emptied.
        selectParameterRow(form, 0)
        verify(edit.enabled)
        verify(!remove.enabled)

        // "Retries" is emptied, not removed.
        selectParameterRow(form, 2)
        verify(remove.enabled)
        mouseClick(remove)
        compare(entryNamed(storedParameters(), "Retries").value, "")
        compare(storedParameters().length, 4)

        // Its editor puts the default field name back.
        mouseDoubleClickSequence(findChild(form, "parameterRow_2"))
        var popup = findChild(form, "externalTighteningActionPopup")
        tryCompare(popup, "opened", true)
        compare(findChild(popup.contentItem, "parameterPopupTitle").text,
                "ExternalTighteningActionPopup_Parameter: \"Retries\"")
        var field = findChild(popup.contentItem, "parameterFieldNameField")
        compare(field.text, "")
        mouseClick(findChild(popup.contentItem, "parameterResetButton"))
        compare(field.text, "retries")
        mouseClick(findChild(popup.contentItem, "parameterOkButton"))
        tryCompare(popup, "opened", false)
        compare(entryNamed(storedParameters(), "Retries").value, "retries")

        // A typed name is stored trimmed; Cancel changes nothing.
        selectParameterRow(form, 1)
        mouseClick(edit)
        tryCompare(popup, "opened", true)
        compare(field.text, "prog")
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var c of "  pset ")
            keyClick(c)
        keyClick(Qt.Key_Return)
        tryCompare(popup, "opened", false)
        compare(entryNamed(storedParameters(), "Program").value, "pset")
        mouseClick(edit)
        tryCompare(popup, "opened", true)
        mouseClick(findChild(popup.contentItem, "parameterCancelButton"))
        tryCompare(popup, "opened", false)
        compare(entryNamed(storedParameters(), "Program").value, "pset")
    }

    function test_externalToolMustResolve_data() {
        return [
            { tag: "an element bears it", resolvable: ["Nutrunner A"], stored: "Nutrunner A", index: 1 },
            { tag: "no element bears it", resolvable: [], stored: "", index: -1 },
        ]
    }

    function test_externalToolMustResolve(data) {
        application.addTool("Nutrunner A", tighteningType)
        editor.setResolvableTools(data.resolvable)
        newNode("externalTightening")
        var form = createForm(externalComponent)
        var tool = findChild(form, "toolSelector")
        choose(tool, 1)
        compare(editor.callsNamed("getUuidFromToolName"), [["Nutrunner A"]])
        compare(node.toolsUsed["tools/tool"], data.stored)
        compare(tool.currentIndex, data.index)
    }

    function test_externalSourceAndActions() {
        newNode("externalTightening")
        stepRecords.sequence.addConstant("Targets", "")
        stepRecords.sequence.addConstant("Other", "")
        var form = createForm(externalComponent)
        var source = findChild(form, "parametersSourceCombo")
        tryCompare(source, "count", 2)
        choose(source, 1)
        compare(node.nodeData["extractFrom"], source.contentText)
        verify(source.contentText !== "")
        verify(!source.isInvalid)

        var editAll = findChild(form, "editActionsButton")
        var spy = createTemporaryObject(signalSpyComponent, testCase, { "target": form, "signalName": "editAllActions" })
        mouseClick(editAll)
        compare(spy.count, 1)
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
