import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"
import "qrc:/view-sequence-editor/step-edition-parameters/step_form_rules.js" as Rules

// The pieces the step forms share, as the operator uses them: the tool
// selector, the channel and steps-list rules, the sub-sequence exit form
// and the variable chooser, over real step records and the real sequence.
TestCase {
    id: testCase
    name: "StepFormWidgets"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: toolSelectorComponent
        StepToolSelector { width: 400 }
    }
    Component {
        id: subOutComponent
        SubOutStepParameter { width: 400 }
    }
    Component {
        id: variableComponent
        UiSaveInVariableItem {
            width: 500
            constantPopupSource: Qt.resolvedUrl("FakeEditConstantPopup.qml")
        }
    }

    Component {
        id: variablePopupComponent
        UiSaveInVariableItem { width: 500 }
    }

    property var node: null
    readonly property var gpioChannels: [
        { "id": "di1", "name": "Start", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "di2", "name": "Stop", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "do1", "name": "Lamp", "value": [{ "id": "type", "value": "digitalOutput" }] },
        { "id": "ai1", "name": "Pressure", "value": [{ "id": "type", "value": "analogInput" }] },
    ]

    function init() {
        editor.clearCalls()
        application.clearTools()
        stepRecords.clearVariables()
    }

    function cleanup() {
        editor.selectedNode = null
        editor.setSteps({}, {})
        if (node)
            stepRecords.destroyRecord(node)
        node = null
    }

    function newNode(type) {
        node = stepRecords.createRecord(type, type.toUpperCase() + " 1")
        editor.selectedNode = node
        return node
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

    // Tools

    function test_toolSelector() {
        application.addTool("GPIO A", 3)
        application.addTool("GPIO B", 3)
        application.addTool("Nutrunner", 1)
        newNode("digitalInput")
        var selector = createTemporaryObject(toolSelectorComponent, testCase,
                                             { "currentNode": node, "toolType": 3, "redIfEmpty": true })
        compare(selector.count, 3)
        compare(selector.currentIndex, -1)
        verify(selector.isInvalid)
        choose(selector, 2)
        compare(editor.callsNamed("setSelectedUsedTool"), [["tools/tool", "GPIO B"]])
        compare(node.toolsUsed["tools/tool"], "GPIO B")
        compare(selector.toolName, "GPIO B")
        verify(!selector.isInvalid)
        // The first row stands for no tool.
        choose(selector, 0)
        compare(editor.callsNamed("setSelectedUsedTool")[1], ["tools/tool", ""])
        compare(selector.currentIndex, -1)
        compare(selector.displayText, "")
    }

    function test_toolSelectorFollowsTheStepAndTheTopology() {
        application.addTool("GPIO A", 3)
        newNode("digitalInput")
        editor.setSelectedUsedTool("tools/tool", "GPIO B")
        editor.clearCalls()
        var selector = createTemporaryObject(toolSelectorComponent, testCase, { "currentNode": node, "toolType": 3 })
        // A tool that is not in the station shows nothing; its name stays stored.
        compare(selector.currentIndex, -1)
        compare(node.toolsUsed["tools/tool"], "GPIO B")
        // It is shown once the station has it.
        application.addTool("GPIO B", 3)
        tryCompare(selector, "currentIndex", 2)
        compare(selector.displayText, "GPIO B")
        editor.setSelectedUsedTool("tools/tool", "GPIO A")
        compare(selector.currentIndex, 1)
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_qualifyingChannels_data() {
        return [
            { tag: "linked inputs", type: "digitalInput", linked: ["di1", "di2", "do1"],
              channels: [{ "text": "Start", "value": "di1" }, { "text": "Stop", "value": "di2" }] },
            { tag: "unlinked left out", type: "digitalInput", linked: ["di2"],
              channels: [{ "text": "Stop", "value": "di2" }] },
            { tag: "outputs", type: "digitalOutput", linked: ["di1", "do1"],
              channels: [{ "text": "Lamp", "value": "do1" }] },
            { tag: "none linked", type: "analogInput", linked: [], channels: [] },
        ]
    }

    function test_qualifyingChannels(data) {
        application.addTool("GPIO", 3, gpioChannels, data.linked)
        compare(Rules.qualifyingChannels(application, "GPIO", data.type), data.channels)
        compare(Rules.qualifyingChannels(application, "Missing", data.type), [])
        // The same from the tool entry of the tools list.
        var tools = application.getToolsModel(application.modelUpdated, 3)
        compare(Rules.qualifyingChannelsOfTool(tools.item(1), data.type), data.channels)
        compare(Rules.qualifyingChannelsOfTool(tools.item(0), data.type), [])
        compare(Rules.channelName(application, "GPIO", "do1"), "Lamp")
        compare(Rules.channelName(application, "GPIO", "zz"), "")
    }

    function test_stepChoices() {
        compare(Rules.stepChoices({ "{b}": "B 1", "{a}": "A 1" }),
                [{ "text": "B 1", "value": "{b}" }, { "text": "A 1", "value": "{a}" }])
        compare(Rules.stepChoices(undefined), [])
    }

    // The sub-sequence exit

    function test_exitDestinationOnOpening_data() {
        return [
            { tag: "stored and listed", stored: "{b}", shown: 1, written: [] },
            { tag: "stored, no longer listed", stored: "{gone}", shown: -1, written: [] },
            { tag: "stored empty: the first step at once", stored: "", shown: 0, written: ["{a}"] },
            { tag: "not stored: nothing", stored: undefined, shown: -1, written: [] },
        ]
    }

    function test_exitDestinationOnOpening(data) {
        editor.setSteps({ "{a}": "SCREW 1", "{b}": "SCREW 2" })
        newNode("subOut")
        if (data.stored !== undefined)
            node.setNodeData("destination", data.stored)
        var form = createTemporaryObject(subOutComponent, testCase, { "currentNode": node })
        var combo = findChild(form, "stepDestinationCombo")
        compare(combo.currentIndex, data.shown)
        compare(editor.countOf("checkProjectModified"), data.written.length)
        compare(editor.countOf("updateLinkout"), data.written.length)
        if (data.written.length > 0)
            compare(node.getNodeValue("destination", ""), data.written[0])
        else if (data.stored === undefined)
            verify(!node.nodeData.hasOwnProperty("destination"))
        else
            compare(node.getNodeValue("destination", "x"), data.stored)
    }

    function test_exitDestinationPicked() {
        editor.setSteps({ "{a}": "SCREW 1", "{b}": "SCREW 2" })
        newNode("subOut")
        var form = createTemporaryObject(subOutComponent, testCase, { "currentNode": node })
        var combo = findChild(form, "stepDestinationCombo")
        compare(combo.count, 2)
        choose(combo, 1)
        compare(node.getNodeValue("destination", ""), "{b}")
        compare(editor.countOf("checkProjectModified"), 1)
        compare(editor.callsNamed("updateLinkout"), [[editor.getSelectedNodeUid()]])
        verify(editor.getSelectedNodeUid() !== "")
        // The list is read again each time the form is shown.
        editor.setSteps({ "{c}": "SCREW 3", "{b}": "SCREW 2" })
        form.visible = false
        form.visible = true
        // The map's key order: {b} before {c}.
        compare(combo.count, 2)
        compare(combo.rowTextAt(1), "SCREW 3")
        compare(combo.currentIndex, 0)
        compare(combo.displayText, "SCREW 2")
    }

    // The variable chooser

    function test_variableChooser() {
        sequence.addConstant("torque", "12")
        sequence.addConstant("angle", "90")
        var chooser = createTemporaryObject(variableComponent, testCase)
        var combo = findChild(chooser, "saveInVariableCombo")
        compare(combo.title, "UiSaveInVariableItem_Save_in_variable")
        compare(combo.count, 2)
        compare(chooser.currentText, "")
        chooser.setParameter("angle")
        compare(chooser.currentText, "angle")
        chooser.setParameter("missing")
        compare(chooser.currentIndex, -1)
        compare(chooser.currentText, "")

        var activations = 0
        chooser.activated.connect(function () { ++activations })
        var torqueRow = combo.model[0].text === "torque" ? 0 : 1
        choose(combo, torqueRow)
        compare(activations, 1)
        compare(chooser.currentText, "torque")
        // Another variable keeps the choice.
        sequence.addConstant("speed", "3")
        tryCompare(combo, "count", 3)
        compare(chooser.currentText, "torque")
    }

    function test_variableChooserShowsAllOnRequest() {
        sequence.addConstant("torque", "12")
        var chooser = createTemporaryObject(variableComponent, testCase, { "showAll": true, "title": "Output" })
        var combo = findChild(chooser, "saveInVariableCombo")
        compare(combo.title, "Output")
        compare(combo.count, sequence.constants.rowCount())
        verify(combo.count >= 1)
        chooser.setParameter("torque")
        compare(chooser.currentText, "torque")
        chooser.showAll = false
        compare(combo.count, sequence.editableConstants.rowCount())
        compare(chooser.currentText, "torque")
    }

    function test_variableAddedFromTheChooser() {
        var chooser = createTemporaryObject(variableComponent, testCase)
        var activations = 0
        chooser.activated.connect(function () { ++activations })
        mouseClick(findChild(chooser, "saveInVariableAddButton"))
        var loader = findChild(chooser, "constantPopupLoader")
        tryCompare(loader, "status", Loader.Ready)
        tryCompare(loader.item, "opened", true)
        loader.item.add("result", "")
        compare(chooser.currentText, "result")
        compare(activations, 1)
        tryCompare(loader.item, "opened", false)
        compare(editor.countOf("checkProjectModified"), 1)
    }

    // The station's own variable popup: it opens in add mode with the
    // focus in an empty name, and the added variable is chosen.
    function test_variableAddedThroughTheVariablePopup() {
        sequence.addConstant("torque", "12")
        var chooser = createTemporaryObject(variablePopupComponent, testCase)
        var activations = 0
        chooser.activated.connect(function () { ++activations })
        mouseClick(findChild(chooser, "saveInVariableAddButton"))
        var loader = findChild(chooser, "constantPopupLoader")
        tryCompare(loader, "status", Loader.Ready)
        var popup = loader.item
        tryCompare(popup, "opened", true)
        verify(!popup.isEditMode)
        var name = findChild(popup.contentItem, "constantNameField")
        tryCompare(name, "activeFocus", true)
        compare(name.text, "")
        compare(popup.errorText, "EditConstantPopup_Name_cannot_be_empty")
        verify(!findChild(popup.contentItem, "constantOkButton").enabled)
        var typed = "result"
        for (var i = 0; i < typed.length; ++i)
            keyClick(typed.charAt(i))
        mouseClick(findChild(popup.contentItem, "constantOkButton"))
        tryCompare(popup, "opened", false)
        compare(chooser.currentText, "result")
        compare(activations, 1)
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_variableChooserWithoutPopup() {
        var chooser = createTemporaryObject(variableComponent, testCase,
                                            { "constantPopupSource": "NoSuchPopup.qml" })
        mouseClick(findChild(chooser, "saveInVariableAddButton"))
        compare(chooser.currentText, "")
        compare(editor.countOf("checkProjectModified"), 0)
    }
}
