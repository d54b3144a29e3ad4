import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"
import "qrc:/view-sequence-editor/step-edition-parameters/analog_input_rules.js" as Numbers

// The analog input step as the operator sets it up: values read and typed
// in the converted units A·x + B, limits kept raw, and the teach window
// that takes the bounds from the tool's live value.
TestCase {
    id: testCase
    name: "AnalogInputForm"
    when: windowShown
    visible: true
    width: 1000
    height: 1000

    Component { id: formComponent; AnalogInputStepParameters { width: 600 } }

    property var node: null
    property var tool: null
    readonly property var gpioChannels: [
        { "id": "ai1", "name": "Pressure", "value": [{ "id": "type", "value": "analogOutput" }] },
        { "id": "ai2", "name": "Flow", "value": [{ "id": "type", "value": "analogOutput" }] },
        { "id": "ai3", "name": "Spare", "value": [{ "id": "type", "value": "analogOutput" }] },
        { "id": "di1", "name": "Start", "value": [{ "id": "type", "value": "digitalOutput" }] },
    ]

    function init() {
        editor.clearCalls()
        application.clearTools()
        application.clearRecords()
        stepRecords.clearVariables()
        tool = application.addTool("GPIO A", AppData.C_toolTypeGpio, gpioChannels, ["ai1", "ai2", "di1"])
    }

    function cleanup() {
        editor.selectedNode = null
        if (node)
            stepRecords.destroyRecord(node)
        node = null
    }

    function newNode(action, toolName) {
        node = stepRecords.createRecord("analogInput", "ANALOG INPUT 1")
        editor.selectedNode = node
        if (toolName)
            editor.setSelectedUsedTool("tools/tool", toolName)
        if (action) {
            var stored = Object.assign({ "id": "{0}", "label": "analog input", "paramA": 1, "paramB": 0, "unit": "",
                                         "upperLimit": 32767, "lowerLimit": -32767, "channel": "ai1",
                                         "saveIn": "", "convertValues": false }, action)
            node.setNodeData("actions", JSON.stringify([stored]))
        }
        editor.clearCalls()
        return node
    }

    function createForm() {
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        verify(form !== null)
        tryCompare(form, "isLoaded", true)
        return form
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

    // The one stored action.
    function stored() {
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        return actions[0]
    }

    function waitForSaves(count) {
        tryVerify(function () { return editor.countOf("checkProjectModified") >= count }, 10000,
                  "saves: " + editor.countOf("checkProjectModified"))
    }

    function teachItem(form, name) {
        return child(child(form, "teachWindow").contentItem, name)
    }

    function sent(command) {
        return application.sentCommands.filter(function (entry) { return entry.command === command })
    }

    // Conversion

    function test_shownValues_data() {
        return [
            { tag: "half of 1", a: 0.5, b: 0, raw: 1, shown: 0.5 },
            { tag: "half of 3", a: 0.5, b: 0, raw: 3, shown: 1.5 },
            { tag: "two digits below 1", a: 0.001, b: 0, raw: 123, shown: 0.12 },
            { tag: "three decimals", a: 1.5, b: 0.0004, raw: 7, shown: 10.5 },
            { tag: "negative factor", a: -0.25, b: 0, raw: 3, shown: -0.75 },
            { tag: "zero", a: 2, b: -6, raw: 3, shown: 0 },
            { tag: "tiny", a: 0.0001, b: 0, raw: 3, shown: 0.0003 },
        ]
    }

    function test_shownValues(data) {
        compare(Numbers.shown(data.raw, data.a, data.b), data.shown)
        newNode({ "paramA": data.a, "paramB": data.b, "lowerLimit": data.raw, "convertValues": true }, "GPIO A")
        var form = createForm()
        compare(child(form, "lowerLimitField").text, String(data.shown))
        compare(child(form, "upperLimitField").text, "")
        compare(child(form, "paramAField").text, String(data.a))
        verify(child(form, "paramAField").visible)
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_loadingWithoutActionsWritesNothing() {
        newNode(null, "GPIO A")
        var form = createForm()
        compare(form.paramA, 1)
        compare(form.paramB, 0)
        compare(form.lowerLimit, -32767)
        compare(form.upperLimit, 32767)
        verify(!form.convertValues)
        verify(!child(form, "paramAField").visible)
        compare(child(form, "lowerLimitField").placeholderText, "-∞")
        compare(child(form, "upperLimitField").placeholderText, "∞")
        // No tool identifier until a tool is picked: nothing to teach.
        verify(!form.hasToolUuid)
        verify(!child(form, "teachButton").enabled)
        compare(editor.countOf("checkProjectModified"), 0)
        compare(node.getJsonActions().length, 0)
    }

    // Limits

    function test_emptiedUpperLimitIsNoLimit() {
        newNode({ "paramA": 0.5, "convertValues": true, "upperLimit": 10 }, "GPIO A")
        var form = createForm()
        var upper = child(form, "upperLimitField")
        compare(upper.text, "5")
        typeInto(upper, "")
        waitForSaves(1)
        compare(stored().upperLimit, 32767)
        compare(upper.text, "")
        compare(upper.placeholderText, "∞")
        compare(stored().label, "analog input")
        compare(stored().channel, "ai1")
        compare(stored().paramA, 0.5)
    }

    function test_crossingLimitDragsTheOther_data() {
        return [
            { tag: "lower above upper", field: "lowerLimitField", typed: "8", lower: 16, upper: 16 },
            { tag: "upper below lower", field: "upperLimitField", typed: "1", lower: 2, upper: 2 },
            { tag: "lower in order", field: "lowerLimitField", typed: "3", lower: 6, upper: 10 },
        ]
    }

    function test_crossingLimitDragsTheOther(data) {
        newNode({ "paramA": 0.5, "convertValues": true, "lowerLimit": 4, "upperLimit": 10 }, "GPIO A")
        var form = createForm()
        typeInto(child(form, data.field), data.typed)
        waitForSaves(1)
        compare(stored().lowerLimit, data.lower)
        compare(stored().upperLimit, data.upper)
        verify(form.limitsInOrder)
        keyClick(Qt.Key_Tab)
        tryCompare(child(form, "lowerLimitField"), "text", String(data.lower / 2))
        tryCompare(child(form, "upperLimitField"), "text", String(data.upper / 2))
    }

    function test_limitsOrderHoldsForANegativeFactor() {
        // With A < 0 the raw lower limit is above the raw upper one.
        newNode({ "paramA": -1, "convertValues": true, "lowerLimit": 10, "upperLimit": 5 }, "GPIO A")
        var form = createForm()
        verify(form.limitsInOrder)
        verify(!child(form, "lowerLimitField").isInvalid)
        compare(child(form, "lowerLimitField").text, "-10")
        compare(child(form, "upperLimitField").text, "-5")
        newNode({ "paramA": 1, "lowerLimit": 10, "upperLimit": 5 }, "GPIO A")
        var outOfOrder = createForm()
        verify(!outOfOrder.limitsInOrder)
        verify(child(outOfOrder, "lowerLimitField").isInvalid)
        verify(child(outOfOrder, "upperLimitField").isInvalid)
    }

    // Conversion parameters

    function test_zeroFactorIsRefused() {
        newNode({ "paramA": 2, "convertValues": true, "lowerLimit": 4 }, "GPIO A")
        var form = createForm()
        var a = child(form, "paramAField")
        typeInto(a, "0")
        tryVerify(function () { return a.isInvalid })
        // Nothing is saved while it shows 0, not even a limit.
        typeInto(child(form, "lowerLimitField"), "6")
        tryCompare(child(form, "lowerLimitField"), "isCommitPending", false, 10000)
        tryCompare(a, "isCommitPending", false)
        compare(editor.countOf("checkProjectModified"), 0)
        compare(stored().paramA, 2)
        compare(stored().lowerLimit, 4)
        typeInto(a, "0.5")
        waitForSaves(1)
        verify(!a.isInvalid)
        compare(stored().paramA, 0.5)
        // The stored action holds numbers only, never a division by zero.
        verify(isFinite(stored().lowerLimit))
    }

    function test_emptyParameterKeepsThePreviousNumber() {
        newNode({ "paramA": 2, "paramB": 3, "convertValues": true }, "GPIO A")
        var form = createForm()
        typeInto(child(form, "paramBField"), "")
        waitForSaves(1)
        compare(stored().paramB, 3)
        verify(child(form, "paramBField").isInvalid)
    }

    function test_rawValueResetsTheConversion() {
        newNode({ "paramA": 2, "paramB": 3, "unit": "bar", "convertValues": true }, "GPIO A")
        var form = createForm()
        compare(child(form, "unitField").text, "bar")
        mouseClick(child(form, "rawValueOption"))
        waitForSaves(1)
        compare(stored().paramA, 1)
        compare(stored().paramB, 0)
        compare(stored().unit, "")
        compare(stored().convertValues, false)
        verify(!child(form, "paramAField").visible)
        verify(!child(form, "unitField").visible)
        mouseClick(child(form, "convertedValueOption"))
        waitForSaves(2)
        compare(stored().convertValues, true)
        verify(child(form, "paramAField").visible)
        compare(child(form, "paramAField").text, "1")
    }

    // Tool and channel

    function test_toolAndChannel() {
        newNode(null)
        var form = createForm()
        var selector = child(form, "toolSelector")
        compare(selector.title, "AnalogInputStepParameters_Analog_Input")
        verify(selector.isInvalid)
        choose(selector, 1)
        compare(node.toolsUsed["tools/tool"], "GPIO A")
        compare(editor.callsNamed("getUuidFromToolName"), [["GPIO A"]])
        verify(form.hasToolUuid)
        var channels = child(form, "channelCombo")
        // Only the tool's linked analog channels.
        compare(channels.count, 2)
        compare(channels.rowTextAt(0), "Pressure")
        compare(channels.rowTextAt(1), "Flow")
        verify(channels.isInvalid)
        verify(!child(form, "teachButton").enabled)
        choose(channels, 1)
        compare(stored().channel, "ai2")
        verify(typeof stored().id === "string" && stored().id !== "")
        verify(child(form, "teachButton").enabled)
        // Each save gets a new identifier.
        var firstId = stored().id
        mouseClick(child(form, "convertedValueOption"))
        tryVerify(function () { return node.getJsonActions()[0].id !== firstId })
    }

    function test_unknownToolLeavesNoTeach() {
        newNode({ "channel": "ai1" }, "Gone")
        var form = createForm()
        compare(editor.callsNamed("getUuidFromToolName"), [["Gone"]])
        verify(!form.hasToolUuid)
        verify(!child(form, "teachButton").enabled)
    }

    // The teach window

    function test_teachWithDisconnectedTool() {
        newNode({ "channel": "ai1" }, "GPIO A")
        var form = createForm()
        verify(form.canTeach)
        mouseClick(child(form, "teachButton"))
        var window = child(form, "teachWindow")
        tryCompare(window, "opened", true)
        compare(teachItem(form, "teachTitle").text, "AnalogInputStepParameters_Teach_bondaries")
        verify(teachItem(form, "disconnectedText").visible)
        compare(teachItem(form, "disconnectedText").text, "GPIO A AnalogInputStepParameters_is_disconnected")
        verify(teachItem(form, "disconnectedMark").visible)
        verify(!teachItem(form, "liveValueRow").visible)
        verify(!teachItem(form, "teachOkButton").visible)
        compare(sent("startListening").length, 0)
        mouseClick(teachItem(form, "teachCancelButton"))
        tryCompare(window, "opened", false)
        compare(sent("stopListening").length, 1)
        compare(sent("startListening").length, 0)
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_teachWithConnectedTool() {
        newNode({ "paramA": 0.5, "convertValues": true, "unit": "bar", "channel": "ai1", "lowerLimit": 2,
                  "upperLimit": 40 }, "GPIO A")
        application.setToolConnected("GPIO A", true)
        var form = createForm()
        mouseClick(child(form, "teachButton"))
        var window = child(form, "teachWindow")
        tryCompare(window, "opened", true)
        var starts = sent("startListening")
        compare(starts.length, 1)
        compare(starts[0].uuid, application.getToolObjectIdFromName("GPIO A").toString())
        compare(starts[0].parameters, { "channel": "ai1" })
        verify(!teachItem(form, "disconnectedRow").visible)
        // The window starts from the current limits.
        compare(teachItem(form, "candidateLowerText").text, "1")
        compare(teachItem(form, "candidateUpperText").text, "20")

        application.reply("startListening", { "value": 30, "validity": true })
        compare(teachItem(form, "currentValueText").text, "15 bar")
        verify(teachItem(form, "currentValueText").isSuccess)
        // Invalid readings and other commands' replies are not shown.
        application.reply("startListening", { "value": 99, "validity": false })
        application.reply("readValue", { "value": 98, "validity": true })
        compare(teachItem(form, "currentValueText").text, "15 bar")
        mouseClick(teachItem(form, "saveLowerLimitButton"))
        compare(teachItem(form, "candidateLowerText").text, "15")

        application.reply("startListening", { "value": 100.6, "validity": true })
        compare(teachItem(form, "currentValueText").text, "50.3 bar")
        verify(teachItem(form, "currentValueText").isError)
        mouseClick(teachItem(form, "saveUpperLimitButton"))
        // Bounds are whole raw values.
        compare(teachItem(form, "candidateUpperText").text, "50.5")

        application.reply("startListening", { "value": 120, "validity": true })
        mouseClick(teachItem(form, "saveLowerLimitButton"))
        // The upper bound is pushed up with it.
        compare(teachItem(form, "candidateLowerText").text, "60")
        compare(teachItem(form, "candidateUpperText").text, "60")
        verify(teachItem(form, "teachOkButton").enabled)

        mouseClick(teachItem(form, "teachOkButton"))
        tryCompare(window, "opened", false)
        compare(stored().lowerLimit, 120)
        compare(stored().upperLimit, 120)
        var stops = sent("stopListening")
        compare(stops.length, 1)
        compare(stops[0].uuid, starts[0].uuid)
        tryCompare(child(form, "lowerLimitField"), "text", "60")

        // Opened again, it starts from the new limits and a reading of 0.
        mouseClick(child(form, "teachButton"))
        tryCompare(window, "opened", true)
        compare(teachItem(form, "currentValueText").text, "0 bar")
        compare(teachItem(form, "candidateLowerText").text, "60")
        mouseClick(teachItem(form, "teachCancelButton"))
        tryCompare(window, "opened", false)
        compare(sent("stopListening").length, 2)
        compare(stored().lowerLimit, 120)
    }

    // A tool that connects while the window is open starts reporting as on
    // opening, from the step's limits; a connection lost and found again
    // keeps what was taught.
    function test_connectionIsCheckedAgain() {
        newNode({ "channel": "ai1", "lowerLimit": 2, "upperLimit": 40 }, "GPIO A")
        var form = createForm()
        mouseClick(child(form, "teachButton"))
        tryCompare(child(form, "teachWindow"), "opened", true)
        verify(teachItem(form, "disconnectedRow").visible)
        compare(sent("startListening").length, 0)

        application.setToolConnected("GPIO A", true)
        tryCompare(teachItem(form, "liveValueRow"), "visible", true)
        verify(!teachItem(form, "disconnectedRow").visible)
        compare(sent("startListening").length, 1)
        compare(sent("startListening")[0].parameters, { "channel": "ai1" })
        compare(teachItem(form, "candidateLowerText").text, "2")
        compare(teachItem(form, "candidateUpperText").text, "40")
        application.reply("startListening", { "value": 30, "validity": true })
        mouseClick(teachItem(form, "saveUpperLimitButton"))
        compare(teachItem(form, "candidateUpperText").text, "30")

        application.setToolConnected("GPIO A", false)
        tryCompare(teachItem(form, "disconnectedRow"), "visible", true)
        verify(!teachItem(form, "teachOkButton").visible)
        application.setToolConnected("GPIO A", true)
        tryCompare(teachItem(form, "liveValueRow"), "visible", true)
        compare(sent("startListening").length, 2)
        compare(sent("stopListening").length, 1)
        compare(teachItem(form, "candidateLowerText").text, "2")
        compare(teachItem(form, "candidateUpperText").text, "30")

        mouseClick(teachItem(form, "teachOkButton"))
        tryCompare(child(form, "teachWindow"), "opened", false)
        compare(stored().lowerLimit, 2)
        compare(stored().upperLimit, 30)
        compare(sent("stopListening").length, 2)
    }

    function test_formUnloadedWhileListeningStopsTheTool() {
        newNode({ "channel": "ai1" }, "GPIO A")
        application.setToolConnected("GPIO A", true)
        var form = createForm()
        mouseClick(child(form, "teachButton"))
        tryCompare(child(form, "teachWindow"), "opened", true)
        compare(sent("startListening").length, 1)
        form.destroy()
        tryVerify(function () { return sent("stopListening").length === 1 })
        compare(sent("stopListening")[0].uuid, sent("startListening")[0].uuid)
    }
}
