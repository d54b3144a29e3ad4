import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor"

// The step edition view of mini mode over real step records and the real
// forms: where the requests of the right panel and of the form go (the
// action popup, or the tightening-actions editor for the steps whose
// actions it edits), and the action popup writing the actions its page
// prepared into the step.
TestCase {
    id: testCase
    name: "StepEditionViewActions"
    when: windowShown
    visible: true
    width: 1400
    height: 950

    Component {
        id: viewComponent
        Item {
            width: 1300
            height: 900
            property alias view: stepView
            StepEditionView {
                id: stepView
                anchors.fill: parent
                tighteningEditorSource: Qt.resolvedUrl("FakeTighteningActionsEditor.qml")
            }
        }
    }

    property var node: null

    readonly property var gpioChannels: [
        { "id": "do1", "name": "Lamp", "value": [{ "id": "type", "value": "digitalInput" }] },
        { "id": "do2", "name": "Horn", "value": [{ "id": "type", "value": "digitalInput" }] },
    ]

    function init() {
        editor.clearCalls()
        editor.setResolvableTools([])
        application.clearTools()
        application.clearRecords()
        stepRecords.clearVariables()
        application.addTool("GPIO A", AppData.C_toolTypeGpio, gpioChannels, ["do1", "do2"])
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
        return node
    }

    // The view showing node, its form loaded.
    function showView() {
        var host = createTemporaryObject(viewComponent, testCase)
        verify(host !== null)
        var view = host.view
        view.currentNode = node
        tryVerify(function () { return view.formItem !== null && view.formItem.isLoaded === true })
        editor.clearCalls()
        return view
    }

    function openings(view) {
        verify(view.tighteningEditor !== null)
        return view.tighteningEditor.openings.map(function (opening) {
            compare(opening.node, node)
            return opening.index
        })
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

    function test_kindOfTheSelectedStep_data() {
        return [
            { tag: "tightening", type: "tightening", kind: AppData.CeSstTightening, newEditor: true },
            { tag: "external tightening", type: "externalTightening", kind: AppData.CeSstExternalTightening,
              newEditor: true },
            { tag: "vision", type: "vision", kind: AppData.CeSstVision, newEditor: true },
            { tag: "digital output", type: "digitalOutput", kind: AppData.CeSstDigitalOutput, newEditor: false },
        ]
    }

    function test_kindOfTheSelectedStep(data) {
        newNode(data.type)
        var view = showView()
        compare(view.stepKind, data.kind)
        compare(view.useNewTighteningEditor, data.newEditor)
        compare(view.actionPopup.currentNode, node)
        // Without a step: no kind, no form, no right panel.
        view.currentNode = null
        compare(view.stepKind, -1)
        verify(!view.useNewTighteningEditor)
        compare(view.formItem, null)
        verify(!view.rightPanelShown)
        compare(view.actionPopup.currentNode, null)
    }

    // The steps whose actions the tightening-actions editor edits open it,
    // at the index after the last action for a new one; the action popup
    // stays closed.
    function test_tighteningKindsOpenTheActionsEditor_data() {
        return [
            { tag: "tightening", type: "tightening" },
            { tag: "external tightening", type: "externalTightening" },
            { tag: "vision", type: "vision" },
        ]
    }

    function test_tighteningKindsOpenTheActionsEditor(data) {
        newNode(data.type)
        node.createAction({ "label": "A1" })
        node.createAction({ "label": "A2" })
        var view = showView()
        view.formItem.editAction(node.getActionAtIndex(1))
        view.formItem.editAllActions()
        var panel = view.rightPanelItem
        if (panel) {
            panel.createAction()
            panel.editActionIndex(1)
            // Edited by index only.
            panel.editAction(node.getActionAtIndex(0))
            compare(openings(view), [-1, -1, 2, 1])
        } else {
            compare(openings(view), [-1, -1])
        }
        verify(!view.actionPopup.opened)
    }

    // Other steps with action objects edit them in the action popup.
    function test_otherKindsOpenTheActionPopup() {
        newNode("digitalOutput", "GPIO A")
        var existing = node.createAction({ "label": "Lamp", "channel": "do1", "state": "ON" })
        var view = showView()
        var panel = view.rightPanelItem
        verify(panel !== null)
        var popup = view.actionPopup

        panel.createAction()
        tryCompare(popup, "opened", true)
        verify(!popup.isEditing)
        compare(popup.width, 800)
        compare(popup.height, 500)
        verify(popup.content !== null)
        compare(findChild(popup.contentItem, "actionPopupTitle").text, "ActionCreationPopup_Add_action")
        popup.close()
        tryCompare(popup, "visible", false)
        compare(popup.content, null)

        panel.editAction(existing)
        tryCompare(popup, "opened", true)
        verify(popup.isEditing)
        compare(popup.currentAction, existing)
        compare(findChild(popup.contentItem, "actionPopupTitle").text, "ActionCreationPopup_Edit_action")
        popup.close()
        tryCompare(popup, "visible", false)

        view.formItem.editAction(existing)
        tryCompare(popup, "opened", true)
        compare(popup.currentAction, existing)
        popup.close()
        tryCompare(popup, "visible", false)
        // An index is the tightening-actions editor's way.
        panel.editActionIndex(0)
        compare(openings(view), [])
        verify(!popup.opened)
    }

    // The tightening step's actions tile is transparent while the step
    // repeats one action.
    function test_repeatedActionHidesTheActionsTile() {
        newNode("tightening")
        var view = showView()
        var tile = findChild(view, "rightPanelTile")
        verify(tile.visible)
        compare(tile.opacity, 1)
        node.setNodeData("repeatAction", true)
        compare(tile.opacity, 0)
        node.setNodeData("repeatAction", false)
        compare(tile.opacity, 1)
    }

    // A page that refuses its fields leaves the popup open with its reason
    // and writes nothing; an accepted one becomes a new action of the step.
    function test_actionPopupWritesTheAcceptedAction() {
        newNode("digitalOutput", "GPIO A")
        var view = showView()
        var popup = view.actionPopup
        view.rightPanelItem.createAction()
        tryCompare(popup, "opened", true)
        var ok = findChild(popup.contentItem, "actionOkButton")
        verify(ok.visible && ok.enabled)
        waitForRendering(popup.contentItem)

        mouseClick(ok)
        verify(popup.opened)
        compare(popup.errorText, "DigitalOutputActionCreationPopup_Invalid_channel")
        verify(findChild(popup.contentItem, "actionPopupError").visible)
        compare(node.getJsonActions().length, 0)
        compare(editor.countOf("checkProjectModified"), 0)

        choose(findChild(popup.content, "channelCombo"), 0)
        mouseClick(ok)
        tryCompare(popup, "visible", false)
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].channel, "do1")
        verify(editor.countOf("checkProjectModified") >= 1)
        compare(popup.currentAction, null)
    }

    // The page reports its Enter and Escape: Enter validates the popup,
    // Escape cancels it.
    function test_actionPopupKeys_data() {
        return [ { tag: "Enter", key: "keyEnterPressed", actions: 1 },
                 { tag: "Escape", key: "keyEscapePressed", actions: 0 } ]
    }

    function test_actionPopupKeys(data) {
        newNode("digitalOutput", "GPIO A")
        var view = showView()
        var popup = view.actionPopup
        view.rightPanelItem.createAction()
        tryCompare(popup, "opened", true)
        waitForRendering(popup.contentItem)
        choose(findChild(popup.content, "channelCombo"), 0)
        popup.content[data.key]()
        tryCompare(popup, "visible", false)
        compare(popup.content, null)
        compare(node.getJsonActions().length, data.actions)
    }

    // With navigation, each move saves the shown action first and stays
    // within the step's actions.
    function test_actionPopupNavigation() {
        newNode("digitalOutput", "GPIO A")
        node.createAction({ "label": "do1", "channel": "do1", "state": "ON" })
        node.createAction({ "label": "do2", "channel": "do2", "state": "ON" })
        var view = showView()
        var popup = view.actionPopup
        popup.allowActionsNavigation = true
        popup.currentIndex = 0
        popup.open()
        tryCompare(popup, "opened", true)
        compare(popup.currentAction, node.getActionAtIndex(0))
        var label = findChild(popup.contentItem, "currentActionLabel")
        compare(label.text, "do1")
        verify(!findChild(popup.contentItem, "actionCancelButton").visible)
        verify(findChild(popup.contentItem, "actionOkButton").visible)
        waitForRendering(popup.contentItem)

        mouseClick(findChild(popup.contentItem, "nextActionButton"))
        compare(popup.currentAction, node.getActionAtIndex(1))
        compare(label.text, "do2")
        mouseClick(findChild(popup.contentItem, "nextActionButton"))
        compare(popup.currentAction, node.getActionAtIndex(1))
        mouseClick(findChild(popup.contentItem, "previousActionButton"))
        compare(label.text, "do1")
        compare(node.getJsonActions().length, 2)
        verify(editor.countOf("checkProjectModified") >= 1)
        popup.close()
        tryCompare(popup, "visible", false)
        popup.allowActionsNavigation = false
    }
}
