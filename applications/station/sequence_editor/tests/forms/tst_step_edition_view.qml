import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor"

// The step edition view with the real forms: each step kind gets its own
// form, media mode and right panel; the form's and the panel's requests
// open the action-creation popup or the tightening-actions editor; the
// digital input form's saving choice reloads the panel's columns.
TestCase {
    id: testCase
    name: "StepEditionView"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: viewComponent
        StepEditionView {
            width: 1400
            height: 900
            genericPartSource: Qt.resolvedUrl("GenericPartWithFakeMedia.qml")
            tighteningEditorSource: Qt.resolvedUrl("FakeTighteningEditor.qml")
        }
    }

    SignalSpy { id: panelLoads; signalName: "loaded" }

    property var node: null
    readonly property var gpioChannels: [
        { "id": "do1", "name": "Lamp", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "di1", "name": "Start", "value": [{ "id": "type", "value": "digitalOutput" }] },
    ]

    function init() {
        editor.clearCalls()
        application.clearTools()
        application.clearRecords()
        stepRecords.clearVariables()
        panelLoads.clear()
        application.addTool("GPIO A", AppData.C_toolTypeGpio, gpioChannels, ["do1", "di1"])
    }

    function cleanup() {
        editor.selectedNode = null
        if (node)
            stepRecords.destroyRecord(node)
        node = null
    }

    function newNode(type, actions) {
        node = stepRecords.createRecord(type, type.toUpperCase() + " 1")
        editor.selectedNode = node
        for (var i = 0; actions && i < actions.length; ++i)
            node.createAction(actions[i])
        editor.clearCalls()
        return node
    }

    function createView() {
        var view = createTemporaryObject(viewComponent, testCase)
        verify(view !== null)
        panelLoads.target = child(view, "rightPanelLoader")
        view.currentNode = node
        return view
    }

    function child(parentItem, name) {
        var item = findChild(parentItem, name)
        verify(item !== null, name)
        return item
    }

    function fileName(url) {
        var text = String(url)
        return text.substring(text.lastIndexOf("/") + 1)
    }

    function mediaMode(view) {
        var part = view.genericPart
        return !part.enableMedia ? "none" : (part.noTemplateMode ? "direct" : "templated")
    }

    function columnNames(panel) {
        return panel.dataModel.map(function (column) { return column.name })
    }

    function columnHeaders(panel) {
        return panel.dataModel.map(function (column) { return column.displayName })
    }

    function selectRow(panel, index) {
        var row = null
        tryVerify(function () { row = findChild(panel, "actionRow_" + index); return row !== null })
        mouseClick(row)
        tryCompare(panel, "selectedRow", index)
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

    // panel: the right panel's file, "" for none, undefined where the
    // kind's own form decides (and its own test checks it).
    function test_eachKindGetsItsFormMediaAndPanel_data() {
        var io = "GenericActionsList.qml"
        return [
            { tag: "analogInput", form: "AnalogInputStepParameters.qml", media: "templated", panel: "" },
            { tag: "buttonInput", form: "ButtonInputStepParameters.qml", media: "direct", panel: "" },
            { tag: "digitalInput", form: "InputStepParameters.qml", media: "templated", panel: io,
              columns: ["channel", "condition"], headers: ["StepEditionView_Input_Name", "StepEditionView_State"] },
            { tag: "measurement", form: "MeasurementStepParameters.qml", media: "templated", panel: "" },
            { tag: "digitalOutput", form: "OutputStepParameters.qml", media: "templated", panel: io,
              columns: ["channel", "state"], headers: ["StepEditionView_Output_Name", "StepEditionView_State"] },
            { tag: "externalData", form: "ExternalDataStepParameters.qml", media: "none" },
            { tag: "externalTightening", form: "ExternalTighteningStepParameters.qml", media: "templated",
              panel: "" },
            { tag: "inputPolling", form: "InputPollingStepParameters.qml", media: "direct", panel: io,
              columns: ["channel", "condition"], headers: ["StepEditionView_Input_Name", "StepEditionView_State"],
              mode: "startListening" },
            { tag: "stopInputPolling", form: "InputPollingStepParameters.qml", media: "none", panel: "",
              mode: "stopListening" },
            { tag: "message", form: "MessageStepParameters.qml", media: "direct", panel: "" },
            { tag: "picking", form: "PickingStepParameters.qml", media: "templated", panel: "" },
            { tag: "photoInput", form: "PhotoInputStepParameters.qml", media: "templated" },
            { tag: "labelPrint", form: "LabelPrinterStepParameters.qml", media: "none", panel: "LabelPreview.qml" },
            { tag: "subIn", form: "", media: "none", panel: "" },
            { tag: "subOut", form: "SubOutStepParameter.qml", media: "none", panel: "" },
            { tag: "tightening", form: "TighteningStepParameters.qml", media: "templated", panel: io,
              columns: ["label", "prog"], headers: ["StepEditionView_Name", "StepEditionView_Program"] },
            { tag: "vision", form: "VisionStepParameters.qml", media: "templated", panel: io,
              columns: ["label", "prog"], headers: ["StepEditionView_Name", "StepEditionView_Program"] },
            { tag: "userInput", form: "UserInputStepParameters.qml", media: "direct" },
            { tag: "externalResults", form: "ExternalResultsStepParameters.qml", media: "none" },
            { tag: "toolBackup", form: "ToolBackupStepParameters.qml", media: "none" },
        ]
    }

    function test_eachKindGetsItsFormMediaAndPanel(data) {
        newNode(data.tag)
        var view = createView()
        compare(fileName(child(view, "stepFormLoader").source), data.form)
        if (data.form !== "")
            verify(view.formItem !== null)
        if (data.mode !== undefined)
            compare(view.formItem.activationMode, data.mode)
        compare(mediaMode(view), data.media)
        compare(view.genericPart.currentNode, node)
        if (data.panel === undefined)
            return
        var panelLoader = child(view, "rightPanelLoader")
        // The digital input form asks for its columns a little after it is complete.
        tryVerify(function () { return fileName(panelLoader.source) === data.panel }, 5000,
                  "right panel: " + panelLoader.source)
        if (data.columns === undefined)
            return
        var panel = view.rightPanelItem
        compare(panel.currentNode, node)
        compare(columnNames(panel), data.columns)
        compare(columnHeaders(panel), data.headers)
        verify(view.rightPanelShown)
    }

    function test_changingTheStepReplacesFormAndPanel() {
        newNode("digitalOutput")
        var view = createView()
        verify(view.rightPanelItem !== null)
        var first = node
        node = stepRecords.createRecord("analogInput", "ANALOG INPUT 1")
        editor.selectedNode = node
        view.currentNode = node
        compare(fileName(child(view, "stepFormLoader").source), "AnalogInputStepParameters.qml")
        compare(view.rightPanelItem, null)
        verify(!view.rightPanelShown)
        compare(view.genericPart.currentNode, node)
        compare(view.actionPopup.currentNode, node)
        stepRecords.destroyRecord(first)
    }

    // Each click on "Save input states in variable" loads the panel once,
    // with the columns of the new state.
    function test_savingChoiceReloadsTheInputColumns() {
        newNode("digitalInput", [{ "label": "di1", "channel": "di1", "condition": "HL", "role": "tool" }])
        editor.setSelectedUsedTool("tools/tool", "GPIO A")
        var view = createView()
        tryCompare(panelLoads, "count", 1)
        compare(columnNames(view.rightPanelItem), ["channel", "condition"])
        tryCompare(view.rightPanelItem, "actionsCount", 1)
        // The channel shows its name.
        var row = null
        tryVerify(function () { row = findChild(view.rightPanelItem, "actionRow_0"); return row !== null })
        compare(row.model, ["Start", "HL"])

        var box = child(view.formItem, "nonBlockingCheckBox")
        mouseClick(box)
        compare(node.nodeData["nonBlocking"], true)
        compare(panelLoads.count, 2)
        compare(columnNames(view.rightPanelItem), ["channel"])
        compare(columnHeaders(view.rightPanelItem), ["StepEditionView_Input_Name"])
        mouseClick(box)
        compare(panelLoads.count, 3)
        compare(columnNames(view.rightPanelItem), ["channel", "condition"])
    }

    // Where an edit or a creation asked by the right panel or the form goes.
    function test_requestsOpenThePopupOrTheTighteningEditor_data() {
        return [
            { tag: "edit an output", type: "digitalOutput", button: "editActionButton", row: 1,
              popup: true, popupAction: 1 },
            { tag: "add an output", type: "digitalOutput", button: "addActionButton", row: -1,
              popup: true, popupAction: -1 },
            { tag: "edit a vision program", type: "vision", button: "editActionButton", row: 1,
              popup: false, editorIndex: 1 },
            { tag: "add a vision program", type: "vision", button: "addActionButton", row: -1,
              popup: false, editorIndex: 2 },
            { tag: "edit all external tightenings", type: "externalTightening", button: "editActionsButton",
              inForm: true, row: -1, popup: false, editorIndex: -1 },
        ]
    }

    function test_requestsOpenThePopupOrTheTighteningEditor(data) {
        newNode(data.type, [{ "label": "first", "channel": "do1", "state": "ON" },
                            { "label": "second", "channel": "do1", "state": "OFF" }])
        var view = createView()
        var tighteningEditor = view.tighteningEditor
        verify(tighteningEditor !== null)
        var origin = data.inForm ? view.formItem : null
        if (!data.inForm) {
            tryVerify(function () { return view.rightPanelItem !== null })
            origin = view.rightPanelItem
            tryCompare(origin, "actionsCount", 2)
            if (data.row >= 0)
                selectRow(origin, data.row)
        }
        mouseClick(child(origin, data.button))
        if (data.popup) {
            tryCompare(view.actionPopup, "opened", true)
            compare(view.actionPopup.currentAction,
                    data.popupAction >= 0 ? node.getActionAtIndex(data.popupAction) : null)
            compare(tighteningEditor.openCount, 0)
            view.actionPopup.close()
            tryCompare(view.actionPopup, "visible", false)
        } else {
            compare(tighteningEditor.openCount, 1)
            compare(tighteningEditor.openedNode, node)
            compare(tighteningEditor.openedIndex, data.editorIndex)
            verify(!view.actionPopup.visible)
        }
    }

    // A form's own edit request on a tightening-like step opens the
    // tightening-actions editor, on another kind the popup.
    function test_formEditRequest_data() {
        return [
            { tag: "tightening", type: "tightening", popup: false },
            { tag: "digital output", type: "digitalOutput", popup: true },
        ]
    }

    function test_formEditRequest(data) {
        newNode(data.type, [{ "label": "first", "channel": "do1", "state": "ON" }])
        var view = createView()
        var action = node.getActionAtIndex(0)
        view.formItem.editAction(action)
        if (data.popup) {
            tryCompare(view.actionPopup, "opened", true)
            compare(view.actionPopup.currentAction, action)
            view.actionPopup.close()
            tryCompare(view.actionPopup, "visible", false)
        } else {
            compare(view.tighteningEditor.openCount, 1)
            compare(view.tighteningEditor.openedNode, node)
            verify(!view.actionPopup.visible)
        }
    }

    // An output action made and edited as the operator does: the right
    // panel's buttons, the popup's page for the step's kind and its OK.
    function test_outputActionThroughThePopup() {
        newNode("digitalOutput")
        editor.setSelectedUsedTool("tools/tool", "GPIO A")
        var view = createView()
        tryVerify(function () { return view.rightPanelItem !== null })
        var panel = view.rightPanelItem
        var popup = view.actionPopup
        editor.clearCalls()

        mouseClick(child(panel, "addActionButton"))
        tryCompare(popup, "opened", true)
        compare(fileName(child(popup.contentItem, "actionContentLoader").source),
                "DigitalOutputActionCreationPopup.qml")
        var ok = child(popup.contentItem, "actionOkButton")
        // Without a channel the page is refused and the popup stays.
        mouseClick(ok)
        compare(popup.errorText, "DigitalOutputActionCreationPopup_Invalid_channel")
        verify(child(popup.contentItem, "actionPopupError").visible)
        verify(popup.visible)
        compare(node.getJsonActions().length, 0)
        compare(editor.countOf("checkProjectModified"), 0)

        var page = popup.content
        choose(child(page, "channelCombo"), 0)
        mouseClick(child(page, "stateOption_BLINK"))
        var duration = child(page, "durationField")
        mouseClick(duration)
        tryCompare(duration, "activeFocus", true)
        keyClick(Qt.Key_4)
        keyClick(Qt.Key_0)
        keyClick(Qt.Key_0)
        mouseClick(ok)
        tryCompare(popup, "visible", false)
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].label, "do1")
        compare(actions[0].channel, "do1")
        compare(actions[0].state, "BLINK")
        compare(actions[0].duration, "400")
        compare(actions[0].dutyCycle, "50")
        compare(actions[0].role, "tool")
        verify(editor.countOf("checkProjectModified") >= 1)
        tryCompare(panel, "actionsCount", 1)
        var row = null
        tryVerify(function () { row = findChild(panel, "actionRow_0"); return row !== null })
        compare(row.model, ["Lamp", "BLINK"])

        // Edited to ON, the action loses its timing and keeps its identifier.
        var id = actions[0].id
        editor.clearCalls()
        selectRow(panel, 0)
        mouseClick(child(panel, "editActionButton"))
        tryCompare(popup, "opened", true)
        page = popup.content
        verify(child(page, "stateOption_BLINK").checked)
        compare(child(page, "durationField").text, "400")
        mouseClick(child(page, "stateOption_ON"))
        mouseClick(child(popup.contentItem, "actionOkButton"))
        tryCompare(popup, "visible", false)
        actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].id, id)
        compare(actions[0].state, "ON")
        verify(!actions[0].hasOwnProperty("duration"))
        verify(!actions[0].hasOwnProperty("dutyCycle"))
        verify(editor.countOf("checkProjectModified") >= 1)
    }
}
