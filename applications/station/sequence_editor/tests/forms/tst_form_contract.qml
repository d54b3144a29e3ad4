import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"

// The contract between the step edition view and a kind-specific form:
// the right-panel requests reach the view once it listens, and the form's
// writes go into the real step record and re-evaluate the project.
TestCase {
    id: testCase
    name: "FormContract"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: formComponent
        ItemStepParametersBase {}
    }

    // What the step edition view does with a form, reduced to the contract.
    Component {
        id: hostComponent
        Item {
            id: host
            width: 800
            height: 600
            property alias form: formLoader.item
            property alias rightPanel: panelLoader.item
            property var panelProperties: ({})

            Loader {
                id: formLoader
                width: 400
                height: 600
            }
            Loader {
                id: panelLoader
                x: 400
                width: 400
                height: 600
                onLoaded: {
                    if (typeof item.forceLayout === "function")
                        item.forceLayout()
                }
            }
            Connections {
                target: formLoader.item
                function onSetRightPanel(source, properties) {
                    panelLoader.source = ""
                    if (source !== "")
                        panelLoader.setSource("qrc:/view-sequence-editor/" + source, properties)
                }
            }
            // Loads the form with its step, then listens to it.
            function show(url, node) {
                formLoader.setSource(url, { "currentNode": node })
                formLoader.item.connectionsReady()
            }
        }
    }

    SignalSpy {
        id: panelSpy
        signalName: "setRightPanel"
    }

    property var node: null

    function init() {
        node = stepRecords.createRecord("digitalOutput", "OUT 1")
        editor.selectedNode = node
        editor.clearCalls()
        panelSpy.clear()
    }

    function cleanup() {
        editor.selectedNode = null
        stepRecords.destroyRecord(node)
        node = null
    }

    function createForm() {
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        verify(form !== null)
        panelSpy.target = form
        return form
    }

    function test_rightPanelRequests_data() {
        return [
            { tag: "before the view listens: only the last, once", before: ["A.qml", "B.qml"], after: [],
              sent: ["B.qml"] },
            { tag: "after the view listens: each at once", before: [], after: ["A.qml", "B.qml"],
              sent: ["A.qml", "B.qml"] },
            { tag: "one before and one after", before: ["A.qml"], after: ["B.qml"], sent: ["A.qml", "B.qml"] },
            { tag: "no request", before: [], after: [], sent: [] },
        ]
    }

    function test_rightPanelRequests(data) {
        var form = createForm()
        for (var i = 0; i < data.before.length; ++i)
            form.requestRightPanelConfiguration(data.before[i], { "row": i })
        compare(panelSpy.count, 0)
        form.connectionsReady()
        for (var j = 0; j < data.after.length; ++j)
            form.requestRightPanelConfiguration(data.after[j], { "row": j })
        // A second readiness sends nothing again.
        form.connectionsReady()
        compare(panelSpy.count, data.sent.length)
        for (var k = 0; k < data.sent.length; ++k)
            compare(panelSpy.signalArguments[k][0], data.sent[k])
    }

    function test_writesGoIntoTheStepThenTheEditorChecks_data() {
        return [
            { tag: "a field", key: "duration", value: "400", written: true },
            { tag: "the identifier", key: "label", value: "OUT 2", written: true },
            { tag: "an empty key", key: "", value: "x", written: false },
        ]
    }

    function test_writesGoIntoTheStepThenTheEditorChecks(data) {
        var form = createForm()
        compare(form.writeNodeData(data.key, data.value), data.written)
        compare(editor.countOf("checkProjectModified"), data.written ? 1 : 0)
        if (data.written)
            compare(node.getNodeValue(data.key, ""), data.value)
    }

    function test_actionStyles() {
        var form = createForm()
        verify(form.writeJsonActions([{ "id": "{1}", "label": "a" }, { "id": "{2}", "label": "b" }]))
        compare(node.actions.length, 2)
        var actions = node.getJsonActions()
        compare(actions[0].label, "a")
        compare(actions[1].id, "{2}")
        node.createAction()
        verify(form.writeActions())
        compare(node.getJsonActions().length, 3)
        compare(editor.countOf("checkProjectModified"), 2)
    }

    function test_toolChoiceGoesThroughTheEditor() {
        var form = createForm()
        form.chooseTool("tools/tool", "GPIO")
        form.chooseTool("tools/tool", undefined)
        compare(editor.callsNamed("setSelectedUsedTool"), [["tools/tool", "GPIO"], ["tools/tool", ""]])
        compare(node.toolsUsed["tools/tool"], "")
    }

    function test_actionTypeIsWritten() {
        var form = createForm()
        verify(form.writeActionType("loosening"))
        compare(node.actionType, "loosening")
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_formInTheView() {
        node.createAction({ "id": "{1}", "label": "do1", "channel": "do1", "state": "ON" })
        var host = createTemporaryObject(hostComponent, testCase)
        host.show(Qt.resolvedUrl("SampleOutputForm.qml"), node)
        var form = host.form
        verify(form.stepRequiresMedia)
        verify(form.stepUsesTemplateMode)
        verify(form.stepShowsRightPanel)
        // The default written while loading, and no save before loading ended.
        compare(node.getNodeValue("duration", ""), "200")
        compare(form.saves, 0)
        compare(editor.countOf("checkProjectModified"), 1)
        // The right panel asked for while loading arrives once the view listens.
        var panel = host.rightPanel
        verify(panel !== null)
        compare(panel.currentNode, node)
        compare(panel.dataModel.length, 2)
        tryCompare(panel, "actionsCount", 1)
        var widths = findChild(panel, "actionsList").realColumnsWidthModel
        compare(widths.length, 2)
        fuzzyCompare(widths[0] / widths[1], 4, 0.05)
        // A later request replaces the panel at once.
        form.requestRightPanelConfiguration("step-edition-parameters/GenericActionsList.qml", {
            "currentNode": node,
            "dataModel": [{ "name": "label", "displayName": "Name" }, { "name": "channel", "displayName": "Output" },
                          { "name": "state", "displayName": "State" }],
            "columnWidthModel": ["60%", "20%", "20%"] })
        verify(host.rightPanel !== panel)
        widths = findChild(host.rightPanel, "actionsList").realColumnsWidthModel
        compare(widths.length, 3)
        fuzzyCompare(widths[0] / widths[1], 3, 0.05)
        fuzzyCompare(widths[1], widths[2], 0.5)
        compare(findChild(host.rightPanel, "actionRow_0").model, ["do1", "do1", "ON"])
        // An empty source clears the panel.
        form.requestRightPanelConfiguration("", {})
        compare(host.rightPanel, null)
        // Each later edit is saved at once.
        form.duration = "400"
        compare(form.saves, 1)
        compare(node.getNodeValue("duration", ""), "400")
        compare(editor.countOf("checkProjectModified"), 2)
    }

    function test_loadingFlag() {
        var form = createForm()
        verify(!form.isLoaded)
        form.finishLoading()
        verify(form.isLoaded)
    }

    function test_frameFilesLoad_data() {
        return [
            { tag: "generic part", file: "step-edition-parameters/GenericStepParameters.qml" },
            { tag: "several actions popup", file: "step-edition-parameters/AddMultipleActionsPopup.qml" },
            { tag: "content base", file: "action-creation-popup/ActionCreationPopupContentBase.qml" },
        ]
    }

    function test_frameFilesLoad(data) {
        var component = Qt.createComponent("qrc:/view-sequence-editor/" + data.file)
        compare(component.status, Component.Ready, component.errorString())
    }
}
