import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/action-creation-popup"

// The base of the action-creation popup's pages: the fields a page
// prepares, a field taken out of the real action at once, and the keys
// the page consumes and signals.
TestCase {
    id: testCase
    name: "ActionCreationPopupContentBase"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: pageComponent
        ActionCreationPopupContentBase {
            width: 400
            height: 300
            // A page of the popup: the channel is required.
            property string channel: ""
            function saveAll() {
                clearProps()
                if (channel === "") {
                    setValid(false)
                    sigErrorMsg("DigitalOutputActionCreationPopup_Invalid_channel")
                    return
                }
                updateProp("label", channel)
                updateProp("channel", channel)
                setValid(true)
            }
        }
    }

    property var node: null

    function init() {
        node = stepRecords.createRecord("digitalOutput", "OUT 1")
    }

    function cleanup() {
        stepRecords.destroyRecord(node)
        node = null
    }

    function test_preparedFields() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentNode": node })
        var errors = []
        page.sigErrorMsg.connect(function (message) { errors.push(message) })
        page.saveAll()
        verify(!page.valid)
        compare(errors, ["DigitalOutputActionCreationPopup_Invalid_channel"])
        compare(Object.keys(page.actionProperties).length, 0)
        page.channel = "do1"
        page.saveAll()
        verify(page.valid)
        compare(page.actionProperties, { "label": "do1", "channel": "do1" })
    }

    function test_preparedFieldsAreWrittenIntoTheAction() {
        var action = node.createAction({ "id": "{1}", "label": "old", "state": "ON" })
        var page = createTemporaryObject(pageComponent, testCase,
                                         { "currentNode": node, "currentAction": action, "isEditing": true })
        page.channel = "do2"
        page.saveAll()
        page.updateProp("state", "BLINK")
        page.writeActionProperties(action)
        compare(action.label, "do2")
        compare(action.optionalData["channel"], "do2")
        compare(action.optionalData["state"], "BLINK")
        verify(!action.optionalData.hasOwnProperty("label"))
        compare(node.getJsonActions()[0].label, "do2")
    }

    function test_removedFieldLeavesTheActionAtOnce() {
        var action = node.createAction({ "id": "{1}", "label": "do1", "channel": "do1", "state": "BLINK",
                                         "duration": "400" })
        var page = createTemporaryObject(pageComponent, testCase,
                                         { "currentNode": node, "currentAction": action, "isEditing": true })
        page.updateProp("duration", "500")
        page.removeProp("duration")
        verify(!page.actionProperties.hasOwnProperty("duration"))
        verify(!action.optionalData.hasOwnProperty("duration"))
        compare(action.optionalData["state"], "BLINK")
        // Without an action there is nothing to take it out of.
        var creating = createTemporaryObject(pageComponent, testCase, { "currentNode": node })
        creating.updateProp("state", "ON")
        creating.removeProp("state")
        compare(Object.keys(creating.actionProperties).length, 0)
    }

    function test_keysAreConsumedAndSignalled_data() {
        return [
            { tag: "page up", key: Qt.Key_PageUp, signal: "keyPageUpPressed" },
            { tag: "page down", key: Qt.Key_PageDown, signal: "keyPageDownPressed" },
            { tag: "return", key: Qt.Key_Return, signal: "keyEnterPressed" },
            { tag: "enter", key: Qt.Key_Enter, signal: "keyEnterPressed" },
            { tag: "escape", key: Qt.Key_Escape, signal: "keyEscapePressed" },
        ]
    }

    function test_keysAreConsumedAndSignalled(data) {
        var page = createTemporaryObject(pageComponent, testCase, { "pageIndex": 1, "currentPage": 0 })
        verify(!page.focus)
        page.currentPage = 1
        verify(page.focus)
        page.forceActiveFocus()
        var seen = []
        var names = ["keyPageUpPressed", "keyPageDownPressed", "keyEnterPressed", "keyEscapePressed"]
        names.forEach(function (name) { page[name].connect(function () { seen.push(name) }) })
        var reachedParent = false
        testCase.Keys.onPressed.connect(function () { reachedParent = true })
        keyClick(data.key)
        compare(seen, [data.signal])
        verify(!reachedParent)
    }

    function test_pageChangeRequests() {
        var page = createTemporaryObject(pageComponent, testCase)
        var moves = []
        page.changePage.connect(function (forward) { moves.push(forward) })
        page.askChangingPage(true)
        page.askChangingPage(false)
        compare(moves, [true, false])
        verify(page.isLastPage)
        verify(page.saveToEditor)
        verify(!page.isEditing)
    }
}
