import QtQuick 2.15
import QtTest 1.15
import QtMultimedia 5.15
import App 1.0
import "qrc:/view-sequence-editor"
import "qrc:/view-sequence-editor/step-edition-parameters"

// The button input, message and photo input forms as the operator uses
// them, over real step records, and the camera view on a station without
// a camera.
TestCase {
    id: testCase
    name: "OperatorStepForms"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    Component {
        id: buttonFormComponent
        ButtonInputStepParameters { width: 1100; height: 600 }
    }
    Component {
        id: messageFormComponent
        MessageStepParameters { width: 1100 }
    }
    Component {
        id: photoFormComponent
        PhotoInputStepParameters { width: 1100 }
    }
    Component {
        id: cameraComponent
        CameraView { width: 800; height: 600 }
    }

    readonly property string gpioUuid: "{5b3c2f7e-0000-4000-8000-00000000a001}"
    readonly property var gpioChannels: [
        { "id": "di1", "name": "Pedal", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "do1", "name": "Trigger", "value": [{ "id": "type", "value": "digitalOutput" }] },
        { "id": "do2", "name": "Reset", "value": [{ "id": "type", "value": "digitalOutput" }] },
        { "id": "do3", "name": "Spare", "value": [{ "id": "type", "value": "digitalOutput" }] },
    ]
    property var node: null

    function init() {
        editor.clearCalls()
        application.clearTools()
        stepRecords.clearVariables()
        editor.setToolUuids({})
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

    function child(parent, name) {
        var item = null
        tryVerify(function () { item = findChild(parent, name); return item !== null }, 5000, name)
        return item
    }

    function choose(combo, index) {
        // A column places a field shown a moment ago at its next polish.
        if (combo.parent)
            waitForItemPolished(combo.parent)
        mouseClick(combo)
        var popup = findChild(combo, "comboBoxPopup")
        tryCompare(popup, "opened", true, 5000, combo.objectName + " " + index)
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

    // Button input

    function addButton(list, text) {
        mouseClick(child(list, "addButtonButton"))
        var popup = list.buttonPopup
        tryCompare(popup, "opened", true)
        typeInto(child(popup.contentItem, "buttonTextField"), text)
        mouseClick(child(popup.contentItem, "buttonOkButton"))
        return popup
    }

    function test_buttonInputButtons() {
        newNode("buttonInput")
        var form = createTemporaryObject(buttonFormComponent, testCase, { "currentNode": node })
        // Nothing is written before the user changes something.
        compare(editor.countOf("checkProjectModified"), 0)
        verify(!node.nodeData.hasOwnProperty("actions"))
        var list = child(form, "buttonInputActionsList")

        var popup = addButton(list, "Good")
        tryCompare(popup, "opened", false)
        compare(child(popup.contentItem, "buttonPopupTitle").text, "ButtonInputActionPopup_Add_new_button")
        var actions = storedActions()
        compare(actions.length, 1)
        compare(actions[0].buttonText, "Good")
        compare(actions[0].label, "Good")
        verify(actions[0].id !== "")
        compare(node.getJsonActions().length, 1)
        compare(editor.countOf("checkProjectModified"), 1)

        // The same text again is refused and the popup stays open.
        popup = addButton(list, "Good")
        verify(popup.opened)
        verify(child(popup.contentItem, "buttonInvalidLabel").visible)
        compare(child(popup.contentItem, "buttonInvalidLabel").text, "ButtonInputActionPopup_Invalid_value")
        compare(storedActions().length, 1)
        // Another text is taken.
        typeInto(child(popup.contentItem, "buttonTextField"), "Bad")
        verify(!child(popup.contentItem, "buttonInvalidLabel").visible)
        mouseClick(child(popup.contentItem, "buttonOkButton"))
        tryCompare(popup, "opened", false)
        actions = storedActions()
        compare(actions.map(function (a) { return a.buttonText }), ["Good", "Bad"])

        // Editing a button to its own text keeps it and its identifier.
        var id = actions[0].id
        mouseDoubleClickSequence(child(list, "buttonRow_0"))
        tryCompare(popup, "opened", true)
        compare(child(popup.contentItem, "buttonPopupTitle").text, "ButtonInputActionPopup_Edit_existing_button")
        compare(child(popup.contentItem, "buttonTextField").text, "Good")
        mouseClick(child(popup.contentItem, "buttonOkButton"))
        tryCompare(popup, "opened", false)
        compare(storedActions()[0], { "buttonText": "Good", "label": "Good", "id": id })
        // Renamed, it still keeps its identifier.
        mouseDoubleClickSequence(child(list, "buttonRow_0"))
        tryCompare(popup, "opened", true)
        typeInto(child(popup.contentItem, "buttonTextField"), "Fine")
        mouseClick(child(popup.contentItem, "buttonOkButton"))
        tryCompare(popup, "opened", false)
        compare(storedActions()[0], { "buttonText": "Fine", "label": "Fine", "id": id })

        // An empty text cannot be confirmed.
        mouseClick(child(list, "addButtonButton"))
        tryCompare(popup, "opened", true)
        verify(!child(popup.contentItem, "buttonOkButton").enabled)
        mouseClick(child(popup.contentItem, "buttonCancelButton"))
        tryCompare(popup, "opened", false)
        compare(storedActions().length, 2)

        // Deleting saves at once.
        mouseClick(child(list, "buttonRow_1"))
        tryCompare(list, "selectedRow", 1)
        mouseClick(child(list, "deleteButtonButton"))
        compare(storedActions().map(function (a) { return a.buttonText }), ["Fine"])
        compare(node.getJsonActions().length, 1)
    }

    function test_buttonInputLoadsAndSavesTheVariable() {
        sequence.addConstant("answer", "")
        newNode("buttonInput")
        node.setNodeData("actions", JSON.stringify([{ "buttonText": "Yes", "label": "Yes", "id": "{b1}" },
                                                    { "buttonText": "No", "label": "No", "id": "{b2}" }]))
        node.setNodeData("saveIn", "answer")
        editor.clearCalls()
        var form = createTemporaryObject(buttonFormComponent, testCase, { "currentNode": node })
        var list = child(form, "buttonInputActionsList")
        compare(list.buttonsList.length, 2)
        var combo = child(form, "saveInVariableCombo")
        compare(combo.count, 1)
        tryCompare(combo, "currentIndex", 0)
        compare(editor.countOf("checkProjectModified"), 0)
        mouseClick(child(list, "buttonRow_0"))
        tryCompare(list, "selectedRow", 0)
        mouseClick(child(list, "deleteButtonButton"))
        compare(node.getNodeValue("saveIn", ""), "answer")
        compare(storedActions(), [{ "buttonText": "No", "label": "No", "id": "{b2}" }])
    }

    // Message

    function test_messageTimes_data() {
        return [
            { tag: "unlock delay", field: "delayMinField", key: "delayMin", typed: "3", stored: "3" },
            { tag: "time-out", field: "timeoutField", key: "timeout", typed: "120", stored: "120" },
            { tag: "digits only", field: "timeoutField", key: "timeout", typed: "1.5s", stored: "15" },
        ]
    }

    function test_messageTimes(data) {
        newNode("message")
        var form = createTemporaryObject(messageFormComponent, testCase, { "currentNode": node })
        var field = child(form, data.field)
        compare(field.text, "")
        compare(editor.countOf("checkProjectModified"), 0)
        typeInto(field, data.typed)
        tryVerify(function () { return node.getNodeValue(data.key, "") === data.stored }, 10000,
                  "stored " + node.getNodeValue(data.key, ""))
        compare(typeof node.getNodeValue(data.key, ""), "string")
        verify(editor.countOf("checkProjectModified") >= 1)
    }

    function test_messageShowsStoredTimes() {
        newNode("message")
        node.setNodeData("delayMin", 2)
        node.setNodeData("timeout", "30")
        var form = createTemporaryObject(messageFormComponent, testCase, { "currentNode": node })
        compare(child(form, "delayMinField").text, "2")
        compare(child(form, "timeoutField").text, "30")
        compare(editor.countOf("checkProjectModified"), 0)
    }

    // Photo input

    function defaultCameraId() {
        return QtMultimedia.defaultCamera ? String(QtMultimedia.defaultCamera.deviceId) : ""
    }

    function test_newPhotoInputStepIsWrittenAtOnce() {
        newNode("photoInput")
        var form = createTemporaryObject(photoFormComponent, testCase, { "currentNode": node })
        var actions = storedActions()
        compare(actions.length, 1)
        compare(actions[0].label, "photo input")
        compare(actions[0].cameraId, defaultCameraId())
        compare(actions[0].activationChannel, "")
        compare(actions[0].resetChannel, "")
        verify(actions[0].id !== "")
        compare(editor.countOf("checkProjectModified"), 1)
        verify(!child(form, "triggerChannelCombo").visible)
        verify(!child(form, "resetChannelCombo").visible)
    }

    function test_photoInputWithOtherActionCountIsNotWritten() {
        newNode("photoInput")
        node.setNodeData("actions", "[]")
        editor.clearCalls()
        createTemporaryObject(photoFormComponent, testCase, { "currentNode": node })
        compare(editor.countOf("checkProjectModified"), 0)
        compare(node.getNodeValue("actions", ""), "[]")
    }

    function test_photoInputTriggerTool() {
        application.addTool("GPIO A", 3, gpioChannels, ["di1", "do1", "do2"])
        application.addTool("GPIO B", 3, gpioChannels, ["do3"])
        newNode("photoInput")
        node.setNodeData("actions", JSON.stringify([{ "id": "{p1}", "label": "photo input", "cameraId": "cam-7",
                                                      "activationChannel": "", "resetChannel": "" }]))
        editor.setToolUuids({ "GPIO A": gpioUuid, "GPIO B": "{00000000-0000-0000-0000-000000000000}" })
        editor.clearCalls()
        var form = createTemporaryObject(photoFormComponent, testCase, { "currentNode": node })
        compare(editor.countOf("checkProjectModified"), 0)
        compare(child(form, "triggerToolSelector").count, 3)
        var trigger = child(form, "triggerChannelCombo")
        var reset = child(form, "resetChannelCombo")
        verify(!trigger.visible)

        // A tool whose identifier is null does not count as chosen.
        choose(child(form, "triggerToolSelector"), 2)
        compare(node.toolsUsed["tools/tool"], "GPIO B")
        verify(!form.toolChosen)
        verify(!trigger.visible)

        choose(child(form, "triggerToolSelector"), 1)
        compare(form.toolUuid.toLowerCase(), gpioUuid)
        verify(trigger.visible)
        verify(reset.visible)
        // The tool's linked outputs only.
        compare(trigger.count, 2)
        compare(trigger.rowTextAt(0), "Trigger")
        compare(trigger.rowTextAt(1), "Reset")
        choose(trigger, 0)
        choose(reset, 1)
        var action = storedActions()[0]
        compare(action.activationChannel, "do1")
        compare(action.resetChannel, "do2")
        compare(action.cameraId, "cam-7")
        compare(action.label, "photo input")
        verify(action.id !== "{p1}")

        // Another tool without those channels: both are stored again, empty.
        choose(child(form, "triggerToolSelector"), 0)
        verify(!trigger.visible)
        action = storedActions()[0]
        compare(action.activationChannel, "")
        compare(action.resetChannel, "")
        compare(action.cameraId, "cam-7")
    }

    function test_photoInputCameraSettingsWithoutCamera() {
        newNode("photoInput")
        node.setNodeData("actions", JSON.stringify([{ "id": "{p1}", "label": "photo input", "cameraId": "cam-7",
                                                      "activationChannel": "", "resetChannel": "" }]))
        editor.clearCalls()
        var form = createTemporaryObject(photoFormComponent, testCase, { "currentNode": node })
        mouseClick(child(form, "cameraSettingsButton"))
        var popup = form.cameraPopup
        tryCompare(popup, "opened", true)
        var view = null
        tryVerify(function () { view = form.cameraView; return view !== null })
        compare(view.objectName, "cameraView")
        compare(view.executionMode, false)
        compare(view.title, "PhotoInputStepParameters_Camera_view")
        compare(child(view, "cameraSourceCombo").count, QtMultimedia.availableCameras.length)
        // OK closes the window; without a camera the stored one stays.
        compare(view.viewState, QtMultimedia.availableCameras.length === 0 ? "stopPreview" : "startPreview")
        var closed = createTemporaryObject(signalSpyComponent, testCase, { "target": view, "signalName": "sigClosePopup" })
        mouseClick(child(view, "cameraEditOkButton"))
        compare(closed.count, 1)
        tryCompare(popup, "opened", false)
        // The camera goes with the window.
        tryCompare(form, "cameraView", null)
        if (QtMultimedia.availableCameras.length === 0) {
            compare(storedActions()[0].cameraId, "cam-7")
            compare(editor.countOf("checkProjectModified"), 0)
        }
    }

    // Camera view

    function test_cameraViewWithoutCamera() {
        if (QtMultimedia.availableCameras.length > 0)
            skip("This machine has a camera")
        var view = createTemporaryObject(cameraComponent, testCase, { "executionMode": true })
        var done = createTemporaryObject(signalSpyComponent, testCase, { "target": view, "signalName": "sigActionDone" })
        compare(view.cameraSources, [])
        compare(view.viewState, "stopPreview")
        verify(!view.isCameraReady())
        verify(!view.isPhotoTaken())
        verify(!child(view, "cameraPreview").visible)
        verify(!child(view, "capturedPhoto").visible)
        verify(!child(view, "cameraSourceCombo").visible)
        // Nothing to capture, validate or return to without a preview.
        view.captureAction()
        application.sigCmdCbStart()
        application.sigCmdCbValidate()
        view.validateAction()
        view.returnAction()
        compare(view.viewState, "stopPreview")
        compare(done.count, 0)
        compare(view.capturedImagePath, "")
        // Loading shows no preview without a camera; a reset keeps it stopped.
        view.load("cam-1")
        compare(view.viewState, "stopPreview")
        verify(!view.isCameraReady())
        verify(!child(view, "cameraPreview").visible)
        verify(!child(view, "cameraValidateButton").visible)
        view.captureAction()
        compare(view.viewState, "stopPreview")
        view.reset()
        compare(view.viewState, "stopPreview")
        verify(!child(view, "cameraPreview").visible)
        compare(view.capturedImagePath, "")
    }

    function test_cameraViewEditModeSavesOnOk() {
        var view = createTemporaryObject(cameraComponent, testCase, { "executionMode": false })
        var saved = createTemporaryObject(signalSpyComponent, testCase, { "target": view, "signalName": "sigSaveParameters" })
        var closed = createTemporaryObject(signalSpyComponent, testCase, { "target": view, "signalName": "sigClosePopup" })
        view.load("")
        verify(child(view, "cameraSourceCombo").visible)
        verify(!child(view, "cameraShotButton").visible)
        mouseClick(child(view, "cameraEditOkButton"))
        compare(saved.count, 1)
        compare(saved.signalArguments[0][0], view.deviceId)
        compare(closed.count, 1)
        compare(view.viewState, "stopPreview")
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
