import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"

// The actions list of a step as the operator uses it: rows and cells read
// from the real step record, the buttons and what each writes back into
// the step, and the popup for several actions.
TestCase {
    id: testCase
    name: "GenericActionsList"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: listComponent
        GenericActionsList {
            width: 800
            height: 500
        }
    }

    SignalSpy { id: createSpy; signalName: "createAction" }
    SignalSpy { id: editSpy; signalName: "editAction" }
    SignalSpy { id: editIndexSpy; signalName: "editActionIndex" }

    property var node: null
    readonly property var ioChannels: [
        { "id": "do1", "name": "Lamp", "value": [{ "id": "type", "value": "digitalOutput" }] },
        { "id": "do2", "name": "Horn", "value": [{ "id": "type", "value": "digitalOutput" }] },
    ]

    function init() {
        editor.clearCalls()
        application.clearTools()
    }

    function cleanup() {
        if (node)
            stepRecords.destroyRecord(node)
        node = null
    }

    function createList(type, labels, properties) {
        node = stepRecords.createRecord(type, type.toUpperCase() + " 1")
        for (var i = 0; i < labels.length; ++i)
            node.createAction({ "id": "{" + i + "}", "label": labels[i] })
        var props = properties ? properties : {}
        props.currentNode = node
        if (props.dataModel === undefined)
            props.dataModel = [{ "name": "label", "displayName": "Name" }]
        var list = createTemporaryObject(listComponent, testCase, props)
        verify(list !== null)
        createSpy.clear(); createSpy.target = list
        editSpy.clear(); editSpy.target = list
        editIndexSpy.clear(); editIndexSpy.target = list
        tryCompare(list, "actionsCount", labels.length)
        return list
    }

    function child(list, name) {
        var item = findChild(list, name)
        verify(item !== null, name)
        return item
    }

    function row(list, index) {
        var item = null
        tryVerify(function () { item = findChild(list, "actionRow_" + index); return item !== null })
        return item
    }

    function selectRow(list, index) {
        mouseClick(row(list, index))
        tryCompare(list, "selectedRow", index)
    }

    function labels() {
        var actions = node.getJsonActions()
        var texts = []
        for (var i = 0; i < actions.length; ++i)
            texts.push(actions[i].label)
        return texts
    }

    function test_cells() {
        application.addTool("GPIO", 3, ioChannels, ["do1", "do2"])
        node = stepRecords.createRecord("digitalOutput", "OUT 1")
        editor.selectedNode = node
        editor.setSelectedUsedTool("tools/tool", "GPIO")
        editor.selectedNode = null
        node.createAction({ "id": "{a}", "label": "first", "channel": "do2", "state": "ON" })
        node.createAction({ "id": "{b}", "label": "second", "channel": "do9", "state": "BLINK" })
        node.createAction({ "id": "{c}", "label": "third", "state": "UNKNOWN" })
        var list = createTemporaryObject(listComponent, testCase, {
            "currentNode": node,
            "dataModel": [{ "name": "label", "displayName": "Name" },
                          { "name": "channel", "displayName": "Output Name" },
                          { "name": "state", "displayName": "State", "useModel": true }],
            "displayModel": { "ON": "On", "BLINK": "Blink" } })
        tryCompare(list, "actionsCount", 3)
        var header = findChild(list, "listHeader")
        compare(header.model, ["Name", "Output Name", "State"])
        // A known channel shows its name, an unknown one its identifier;
        // a state with a display text shows the text.
        compare(row(list, 0).model, ["first", "Horn", "On"])
        compare(row(list, 1).model, ["second", "do9", "Blink"])
        compare(row(list, 2).model, ["third", "", "UNKNOWN"])
        // A changed field shows at once.
        node.getActionAtIndex(0).setData("state", "BLINK")
        compare(row(list, 0).model, ["first", "Horn", "Blink"])
        node.getActionAtIndex(0).label = "renamed"
        compare(row(list, 0).model[0], "renamed")
    }

    function test_buttonsFollowTheSelection_data() {
        return [
            { tag: "nothing selected", select: -1, single: false,
              enabled: { duplicate: false, add: true, edit: false, del: false, up: false, down: false } },
            { tag: "first row", select: 0, single: false,
              enabled: { duplicate: true, add: true, edit: true, del: true, up: false, down: true } },
            { tag: "middle row", select: 1, single: false,
              enabled: { duplicate: true, add: true, edit: true, del: true, up: true, down: true } },
            { tag: "last row", select: 2, single: false,
              enabled: { duplicate: true, add: true, edit: true, del: true, up: true, down: false } },
            { tag: "single action, one there", select: 0, single: true,
              enabled: { duplicate: false, add: false, edit: true, del: true, up: false, down: true } },
        ]
    }

    function test_buttonsFollowTheSelection(data) {
        var list = createList("digitalOutput", ["a", "b", "c"], { "isSingleAction": data.single })
        if (data.select >= 0)
            selectRow(list, data.select)
        compare(child(list, "duplicateActionButton").enabled, data.enabled.duplicate)
        compare(child(list, "addActionButton").enabled, data.enabled.add)
        compare(child(list, "editActionButton").enabled, data.enabled.edit)
        compare(child(list, "deleteActionButton").enabled, data.enabled.del)
        compare(child(list, "moveUpActionButton").enabled, data.enabled.up)
        compare(child(list, "moveDownActionButton").enabled, data.enabled.down)
    }

    function test_singleActionAddWhileEmpty() {
        var list = createList("photoInput", [], { "isSingleAction": true })
        verify(child(list, "addActionButton").enabled)
        mouseClick(child(list, "addActionButton"))
        compare(createSpy.count, 1)
    }

    function test_actionsThatCannotBeDeletedOrCopied() {
        node = stepRecords.createRecord("switch", "SWITCH 1")
        node.createAction({ "id": "{1}", "label": "= AAA", "condition": "EQU" })
        node.createAction({ "id": "{2}", "label": "ELSE", "condition": "ELSE", "canDelete": false,
                            "canDuplicate": false })
        var list = createTemporaryObject(listComponent, testCase, {
            "currentNode": node, "dataModel": [{ "name": "label", "displayName": "Name" }] })
        tryCompare(list, "actionsCount", 2)
        selectRow(list, 1)
        verify(!child(list, "deleteActionButton").enabled)
        verify(!child(list, "duplicateActionButton").enabled)
        verify(child(list, "editActionButton").enabled)
        mouseClick(child(list, "deleteActionButton"))
        compare(node.getJsonActions().length, 2)
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_listOperationsWriteTheStep_data() {
        return [
            { tag: "duplicate", button: "duplicateActionButton", select: 1,
              labels: ["a", "b", "c", "b-2"], selectedAfter: 1 },
            { tag: "delete", button: "deleteActionButton", select: 1, labels: ["a", "c"], selectedAfter: -1 },
            { tag: "move up", button: "moveUpActionButton", select: 1, labels: ["b", "a", "c"], selectedAfter: -1 },
            { tag: "move down", button: "moveDownActionButton", select: 1, labels: ["a", "c", "b"],
              selectedAfter: -1 },
        ]
    }

    function test_listOperationsWriteTheStep(data) {
        var list = createList("digitalOutput", ["a", "b", "c"])
        selectRow(list, data.select)
        // The deleted action is gone once the list has removed it: its label is read when it is signalled.
        var deleted = []
        list.deleteAction.connect(function (action) { deleted.push(action.label) })
        mouseClick(child(list, data.button))
        compare(labels(), data.labels)
        tryCompare(list, "actionsCount", data.labels.length)
        compare(list.selectedRow, data.selectedAfter)
        compare(editor.countOf("checkProjectModified"), 1)
        // The step's data holds the list itself, which the file writer reads.
        compare(node.nodeData["actions"], node.actions)
        compare(deleted, data.tag === "delete" ? ["b"] : [])
    }

    function test_addAndEditAreAskedOfTheView() {
        var list = createList("digitalOutput", ["a", "b"])
        mouseClick(child(list, "addActionButton"))
        compare(createSpy.count, 1)
        selectRow(list, 1)
        mouseClick(child(list, "editActionButton"))
        compare(editSpy.count, 1)
        compare(editSpy.signalArguments[0][0].label, "b")
        compare(editIndexSpy.signalArguments[0][0], 1)
        mouseDoubleClickSequence(row(list, 0))
        compare(editSpy.count, 2)
        compare(editSpy.signalArguments[1][0].label, "a")
        compare(editIndexSpy.signalArguments[1][0], 0)
        // Asking changes nothing by itself.
        compare(labels(), ["a", "b"])
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_selectionIsClearedWhenTheActionsChange() {
        var list = createList("digitalOutput", ["a", "b"])
        selectRow(list, 1)
        node.createAction({ "id": "{x}", "label": "x" })
        tryCompare(list, "actionsCount", 3)
        compare(list.selectedRow, -1)
        verify(!child(list, "editActionButton").enabled)
    }

    function test_longPressOpensThePopupExceptOnSwitches_data() {
        return [
            { tag: "add, output step", type: "digitalOutput", button: "addActionButton", right: false, opens: true },
            { tag: "add by right click", type: "digitalOutput", button: "addActionButton", right: true, opens: true },
            { tag: "duplicate, output step", type: "digitalOutput", button: "duplicateActionButton", right: false,
              opens: true },
            { tag: "add, switch", type: "switch", button: "addActionButton", right: false, opens: false },
            { tag: "add by right click, switch", type: "switch", button: "addActionButton", right: true,
              opens: false },
            { tag: "duplicate, switch", type: "switch", button: "duplicateActionButton", right: false, opens: false },
        ]
    }

    function test_longPressOpensThePopupExceptOnSwitches(data) {
        var list = createList(data.type, ["a", "b"])
        selectRow(list, 0)
        var button = child(list, data.button)
        var popup = list.multipleActionsPopup
        if (data.right) {
            mouseClick(button, button.width / 2, button.height / 2, Qt.RightButton)
        } else {
            // Held until the button has taken the press as a long one.
            var longClicks = 0
            button.longClicked.connect(function () { ++longClicks })
            mousePress(button)
            tryVerify(function () { return longClicks > 0 }, 10000)
            mouseRelease(button)
        }
        if (data.opens)
            tryCompare(popup, "opened", true)
        compare(popup.opened, data.opens)
        compare(popup.visible, data.opens)
        if (data.opens) {
            compare(popup.isDuplicateMode, data.button === "duplicateActionButton")
            popup.close()
        }
        compare(labels(), ["a", "b"])
    }

    function test_severalActionsAreCreated() {
        var list = createList("digitalOutput", ["a"])
        var popup = list.multipleActionsPopup
        popup.openInCreateMode()
        tryCompare(popup, "opened", true)
        var nameField = findChild(popup.contentItem, "actionNameField")
        var numberField = findChild(popup.contentItem, "duplicationNumberField")
        var ok = findChild(popup.contentItem, "addMultipleActionsOkButton")
        tryCompare(nameField, "activeFocus", true)
        verify(!ok.enabled)
        keyClick(Qt.Key_S); keyClick(Qt.Key_C); keyClick(Qt.Key_R)
        verify(ok.enabled)
        mouseClick(numberField)
        numberField.selectAll()
        keyClick(Qt.Key_3)
        mouseClick(ok)
        tryCompare(popup, "opened", false)
        compare(labels(), ["a", "scr-1", "scr-2", "scr-3"])
        tryCompare(list, "actionsCount", 4)
        compare(editor.countOf("checkProjectModified"), 1)
        compare(node.nodeData["actions"], node.actions)
    }

    function test_severalCopiesAreMade() {
        var list = createList("digitalOutput", ["a", "b"])
        selectRow(list, 1)
        var button = child(list, "duplicateActionButton")
        mouseClick(button, button.width / 2, button.height / 2, Qt.RightButton)
        var popup = list.multipleActionsPopup
        tryCompare(popup, "opened", true)
        compare(popup.actionIndex, 1)
        var numberField = findChild(popup.contentItem, "duplicationNumberField")
        tryCompare(numberField, "activeFocus", true)
        numberField.selectAll()
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_Return)
        tryCompare(popup, "opened", false)
        compare(labels(), ["a", "b", "b-2", "b-3"])
        compare(editor.countOf("checkProjectModified"), 1)
    }
}
