import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"
import "qrc:/view-sequence-editor/action-creation-popup"

// The digital input, digital output and input polling steps as the operator
// sets them up: their forms over real step records, and the pages of the
// action-creation popup that add one action per channel of the step's
// GPIO tool.
TestCase {
    id: testCase
    name: "IoStepForms"
    when: windowShown
    visible: true
    width: 1000
    height: 800

    Component { id: inputFormComponent; InputStepParameters { width: 600 } }
    Component { id: outputFormComponent; OutputStepParameters { width: 600 } }
    Component { id: pollingFormComponent; InputPollingStepParameters { width: 600 } }
    Component { id: inputPageComponent; DigitalInputActionCreationPopup { width: 600 } }
    Component { id: outputPageComponent; DigitalOutputActionCreationPopup { width: 600 } }
    Component { id: pollingPageComponent; InputPollingActionCreationPopup { width: 600 } }

    SignalSpy { id: nonBlockingSpy; signalName: "nonBlockingChanged" }

    property var node: null
    // The tool's inputs are the station's outputs: a digital output step
    // drives the tool's "digitalInput" channels, and reads "digitalOutput" ones.
    readonly property var gpioChannels: [
        { "id": "do1", "name": "Lamp", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "do2", "name": "Horn", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "di1", "name": "Start", "value": [{ "id": "type", "value": "digitalOutput" }] },
        { "id": "di2", "name": "Stop", "value": [{ "id": "type", "value": "digitalOutput" }] },
        { "id": "ai1", "name": "Pressure", "value": [{ "id": "type", "value": "analogOutput" }] },
    ]

    function init() {
        editor.clearCalls()
        application.clearTools()
        application.clearRecords()
        stepRecords.clearVariables()
        nonBlockingSpy.clear()
        application.addTool("GPIO A", AppData.C_toolTypeGpio, gpioChannels, ["do1", "di1", "di2", "ai1"])
    }

    function cleanup() {
        editor.selectedNode = null
        editor.setSteps({}, {})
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

    function rowTexts(combo) {
        var texts = []
        for (var i = 0; i < combo.count; ++i)
            texts.push(combo.rowTextAt(i))
        return texts
    }

    // What the popup does with a page once the operator confirms it: a
    // refused page changes nothing; an accepted one is written into the
    // edited action (or a new one), and the step's actions are rewritten.
    function confirmPage(page, action) {
        page.saveAll()
        if (!page.valid)
            return null
        var target = action ? action : node.createAction()
        page.writeActionProperties(target)
        node.setNodeData("actions", node.actions)
        editor.checkProjectModified()
        return target
    }

    function createForm(component, properties) {
        var form = createTemporaryObject(component, testCase, properties)
        verify(form !== null)
        tryCompare(form, "isLoaded", true)
        return form
    }

    // The digital input form, its signal watched from the start.
    function createInputForm() {
        var form = createTemporaryObject(inputFormComponent, testCase, { "currentNode": node })
        verify(form !== null)
        nonBlockingSpy.target = form
        tryCompare(form, "isLoaded", true)
        return form
    }

    function createPage(component, action) {
        var page = createTemporaryObject(component, testCase,
                                         { "currentNode": node, "currentAction": action ? action : null,
                                           "isEditing": action ? true : false })
        verify(page !== null)
        page.load()
        return page
    }

    // The action-creation pages

    function test_outputPageOffersTheToolsLinkedDigitalInputs() {
        newNode("digitalOutput", "GPIO A")
        var page = createPage(outputPageComponent)
        var combo = child(page, "channelCombo")
        compare(combo.title, "DigitalOutputActionCreationPopup_Output_Name")
        compare(rowTexts(combo), ["Lamp"])
    }

    function test_outputPageWithoutChannelIsRefused() {
        newNode("digitalOutput", "GPIO A")
        var page = createPage(outputPageComponent)
        var errors = []
        page.sigErrorMsg.connect(function (message) { errors.push(message) })
        mouseClick(child(page, "stateOption_BLINK"))
        compare(confirmPage(page), null)
        compare(errors, ["DigitalOutputActionCreationPopup_Invalid_channel"])
        verify(child(page, "invalidChannelText").visible)
        compare(child(page, "invalidChannelText").text, "DigitalOutputActionCreationPopup_Invalid_channel")
        compare(Object.keys(page.actionProperties).length, 0)
        compare(node.getJsonActions().length, 0)
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_outputStates_data() {
        return [
            { tag: "on", option: "ON", duration: "", stored: { "state": "ON" }, absent: ["duration", "dutyCycle"] },
            { tag: "off", option: "OFF", duration: "", stored: { "state": "OFF" }, absent: ["duration", "dutyCycle"] },
            { tag: "pulse", option: "PULSE", duration: "250", stored: { "state": "PULSE", "duration": "250" },
              absent: ["dutyCycle"] },
            { tag: "blink", option: "BLINK", duration: "400",
              stored: { "state": "BLINK", "duration": "400", "dutyCycle": "50" }, absent: [] },
        ]
    }

    function test_outputStates(data) {
        newNode("digitalOutput", "GPIO A")
        var page = createPage(outputPageComponent)
        choose(child(page, "channelCombo"), 0)
        mouseClick(child(page, "stateOption_" + data.option))
        var duration = child(page, "durationField")
        compare(duration.visible, data.duration !== "")
        if (data.duration !== "")
            typeInto(duration, data.duration)
        verify(confirmPage(page) !== null)
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].label, "do1")
        compare(actions[0].channel, "do1")
        compare(actions[0].role, "tool")
        for (var key in data.stored)
            compare(actions[0][key], data.stored[key], key)
        data.absent.forEach(function (key) { verify(!actions[0].hasOwnProperty(key), key) })
        // The step's actions were rewritten and the change state re-evaluated.
        verify(node.containsValue("actions"))
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_durationTitleFollowsTheState() {
        newNode("digitalOutput", "GPIO A")
        var page = createPage(outputPageComponent)
        mouseClick(child(page, "stateOption_PULSE"))
        compare(child(page, "durationField").title, "DigitalOutputActionCreationPopup_ON_Duration__ms_")
        mouseClick(child(page, "stateOption_BLINK"))
        compare(child(page, "durationField").title, "DigitalOutputActionCreationPopup_Period_Duration__ms_")
        mouseClick(child(page, "stateOption_OFF"))
        verify(!child(page, "durationField").visible)
    }

    function test_blinkEditedToOnLosesItsTiming() {
        newNode("digitalOutput", "GPIO A")
        var action = node.createAction({ "label": "do1", "channel": "do1", "state": "BLINK", "duration": "400",
                                         "dutyCycle": "50", "role": "tool" })
        var id = action.id
        var page = createPage(outputPageComponent, action)
        // The stored action is shown.
        compare(child(page, "channelCombo").currentIndex, 0)
        verify(child(page, "stateOption_BLINK").checked)
        compare(child(page, "durationField").text, "400")
        mouseClick(child(page, "stateOption_ON"))
        verify(confirmPage(page, action) !== null)
        var stored = node.getJsonActions()
        compare(stored.length, 1)
        compare(stored[0].id, id)
        compare(stored[0].state, "ON")
        verify(!stored[0].hasOwnProperty("duration"))
        verify(!stored[0].hasOwnProperty("dutyCycle"))
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_inputPageConditions_data() {
        return [
            { tag: "on", option: "HL" },
            { tag: "off", option: "LL" },
            { tag: "rising edge", option: "RE" },
            { tag: "falling edge", option: "FE" },
        ]
    }

    function test_inputPageConditions(data) {
        newNode("digitalInput", "GPIO A")
        var page = createPage(inputPageComponent)
        var combo = child(page, "channelCombo")
        compare(rowTexts(combo), ["Start", "Stop"])
        choose(combo, 1)
        mouseClick(child(page, "stateOption_" + data.option))
        verify(confirmPage(page) !== null)
        var action = node.getJsonActions()[0]
        compare(action.label, "di2")
        compare(action.channel, "di2")
        compare(action.condition, data.option)
        compare(action.role, "tool")
    }

    function test_inputPageDefaultsAndUnknownCondition() {
        newNode("digitalInput", "GPIO A")
        var page = createPage(inputPageComponent)
        compare(child(page, "stateTitle").text, "DigitalInputActionCreationPopup_Active_state_")
        choose(child(page, "channelCombo"), 0)
        verify(confirmPage(page) !== null)
        compare(node.getJsonActions()[0].condition, "HL")
        // A stored condition the page does not offer keeps the default.
        var odd = node.createAction({ "label": "di1", "channel": "di1", "condition": "XX", "role": "tool" })
        var editing = createPage(inputPageComponent, odd)
        verify(child(editing, "stateOption_HL").checked)
        compare(editing.chosenState, "HL")
    }

    function test_inputPageHidesTheStateOfASavingStep() {
        newNode("digitalInput", "GPIO A")
        node.setNodeData("nonBlocking", true)
        var page = createPage(inputPageComponent)
        verify(!child(page, "stateOptions").visible)
        choose(child(page, "channelCombo"), 0)
        verify(confirmPage(page) !== null)
        // Hidden, and still stored.
        compare(node.getJsonActions()[0].condition, "HL")
    }

    function test_pollingPage() {
        newNode("inputPolling")
        var page = createPage(pollingPageComponent)
        // Without a tool there is no channel to offer.
        compare(child(page, "channelCombo").count, 0)
        var errors = []
        page.sigErrorMsg.connect(function (message) { errors.push(message) })
        compare(confirmPage(page), null)
        compare(errors, ["InputPollingActionCreationPopup_Invalid_channel"])

        editor.setSelectedUsedTool("tools/tool", "GPIO A")
        var withTool = createPage(pollingPageComponent)
        compare(rowTexts(child(withTool, "channelCombo")), ["Start", "Stop"])
        verify(!findChild(withTool, "stateOption_RE"))
        choose(child(withTool, "channelCombo"), 0)
        mouseClick(child(withTool, "stateOption_LL"))
        verify(confirmPage(withTool) !== null)
        var action = node.getJsonActions()[0]
        compare(action.channel, "di1")
        compare(action.condition, "LL")
        compare(action.role, "tool")
    }

    // The digital input form

    function test_inputFormSendsItsStateAfterCompletion() {
        newNode("digitalInput")
        var form = createTemporaryObject(inputFormComponent, testCase, { "currentNode": node })
        nonBlockingSpy.target = form
        // Not at once: the view connects to the form once it is complete.
        compare(nonBlockingSpy.count, 0)
        tryCompare(nonBlockingSpy, "count", 1)
        compare(nonBlockingSpy.signalArguments[0][0], false)
        tryCompare(form, "isLoaded", true)
        // Loading wrote nothing.
        compare(editor.countOf("setSelectedStepInfoData"), 0)
        compare(editor.countOf("checkProjectModified"), 0)
        verify(child(form, "combinationCombo").visible)
        verify(!child(form, "saveInVariable").visible)
        compare(child(form, "combinationCombo").currentIndex, 0)
    }

    function test_inputFormSavingToggle() {
        sequence.addConstant("states", "")
        newNode("digitalInput")
        node.setNodeData("combination", "OR")
        var form = createInputForm()
        tryCompare(nonBlockingSpy, "count", 1)
        compare(child(form, "combinationCombo").contentText, "InputStepParameters_OR")
        var box = child(form, "nonBlockingCheckBox")
        compare(box.text, "ConfigurationSequence_Save_input_states_in_variable")

        mouseClick(box)
        compare(node.nodeData["nonBlocking"], true)
        compare(nonBlockingSpy.count, 2)
        compare(nonBlockingSpy.signalArguments[1][0], true)
        verify(child(form, "saveInVariable").visible)
        verify(!child(form, "combinationCombo").visible)
        choose(child(form, "saveInVariableCombo"), 0)
        compare(node.nodeData["saveIn"], "states")

        mouseClick(box)
        compare(node.nodeData["nonBlocking"], false)
        compare(node.nodeData["combination"], "")
        compare(nonBlockingSpy.signalArguments[2][0], false)
        compare(child(form, "combinationCombo").currentIndex, -1)
        // The variable stays stored until another is picked.
        compare(node.nodeData["saveIn"], "states")
        verify(editor.countOf("checkProjectModified") >= 4)
        compare(editor.callsNamed("setSelectedStepInfoData")[0], ["nonBlocking", true])

        choose(child(form, "combinationCombo"), 2)
        compare(node.nodeData["combination"], "XOR")
    }

    function test_inputFormShowsTheStoredSaving() {
        sequence.addConstant("first", "")
        sequence.addConstant("second", "")
        newNode("digitalInput")
        node.setNodeData("nonBlocking", true)
        node.setNodeData("saveIn", "second")
        node.createAction({ "label": "di1", "channel": "di1", "condition": "HL", "role": "tool" })
        var form = createInputForm()
        tryCompare(nonBlockingSpy, "count", 1)
        compare(nonBlockingSpy.signalArguments[0][0], true)
        verify(child(form, "nonBlockingCheckBox").checked)
        compare(child(form, "saveInVariable").currentText, "second")
        compare(editor.countOf("setSelectedStepInfoData"), 0)
    }

    // The digital output form

    function test_outputFormDelay_data() {
        return [
            { tag: "nothing stored", stored: undefined, shown: "" },
            { tag: "zero", stored: 0, shown: "" },
            { tag: "zero text", stored: "0", shown: "" },
            { tag: "false", stored: false, shown: "" },
            { tag: "delay", stored: "750", shown: "750" },
        ]
    }

    function test_outputFormDelay(data) {
        application.addTool("GPIO B", AppData.C_toolTypeGpio)
        newNode("digitalOutput")
        if (data.stored !== undefined)
            node.setNodeData("timeout", data.stored)
        var form = createForm(outputFormComponent, { "currentNode": node })
        var delay = child(form, "delayField")
        compare(delay.title, "OutputStepParameters_Delay__ms_")
        compare(delay.text, data.shown)
        compare(editor.countOf("checkProjectModified"), 0)
        // The tool is required.
        var selector = child(form, "toolSelector")
        verify(selector.isInvalid)
        choose(selector, 2)
        compare(node.toolsUsed["tools/tool"], "GPIO B")
        verify(!selector.isInvalid)
        typeInto(delay, "1200")
        tryVerify(function () { return node.nodeData["timeout"] === "1200" }, 10000)
        verify(editor.countOf("checkProjectModified") >= 1)
    }

    // The input polling form

    function test_pollingStartForm() {
        newNode("inputPolling", "GPIO A")
        var form = createForm(pollingFormComponent, { "currentNode": node, "activationMode": "startListening" })
        verify(child(form, "toolSelector").visible)
        verify(!child(form, "stepOriginCombo").visible)
        var nok = child(form, "nokOnActivationCheckBox")
        verify(nok.checked)
        compare(child(form, "combinationCombo").currentIndex, 0)
        compare(editor.countOf("checkProjectModified"), 0)
        mouseClick(nok)
        compare(node.nodeData["nokOnActivation"], false)
        mouseClick(nok)
        compare(node.nodeData["nokOnActivation"], true)
        choose(child(form, "combinationCombo"), 1)
        compare(node.nodeData["combination"], "OR")
        compare(editor.countOf("checkProjectModified"), 3)
        // A stored flag is shown.
        node.setNodeData("nokOnActivation", false)
        var again = createForm(pollingFormComponent, { "currentNode": node, "activationMode": "startListening" })
        verify(!child(again, "nokOnActivationCheckBox").checked)
        compare(child(again, "combinationCombo").contentText, "InputPollingStepParameters_OR")
    }

    function test_pollingStopFormListsThePollingSteps() {
        editor.setSteps({ "{a}": "POLLING 1", "{b}": "TIGHTENING 1", "{c}": "POLLING 2" },
                        { "{a}": "inputPolling", "{b}": "tightening", "{c}": "inputPolling" })
        newNode("stopInputPolling")
        node.setNodeData("destination", "{c}")
        var form = createForm(pollingFormComponent, { "currentNode": node, "activationMode": "stopListening" })
        var origin = child(form, "stepOriginCombo")
        verify(origin.visible)
        verify(!child(form, "toolSelector").visible)
        verify(!child(form, "nokOnActivationCheckBox").visible)
        compare(origin.title, "InputPollingStepParameters_Step_origin")
        compare(rowTexts(origin), ["", "POLLING 1", "POLLING 2"])
        compare(origin.currentIndex, 2)
        choose(origin, 1)
        compare(node.nodeData["destination"], "{a}")
        choose(origin, 0)
        compare(node.nodeData["destination"], "")
        compare(editor.countOf("checkProjectModified"), 2)
    }
}
