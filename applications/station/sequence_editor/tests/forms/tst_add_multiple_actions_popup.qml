import QtQuick 2.15
import QtTest 1.15
import "qrc:/view-sequence-editor/step-edition-parameters"

// The dialog for several actions on its own: when OK may be pressed, what
// it signals, and the state it goes back to when closed.
TestCase {
    id: testCase
    name: "AddMultipleActionsPopup"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: popupComponent
        AddMultipleActionsPopup {}
    }

    SignalSpy { id: createSpy; signalName: "createN" }
    SignalSpy { id: duplicateSpy; signalName: "duplicateN" }

    function createPopup() {
        var popup = createTemporaryObject(popupComponent, testCase)
        verify(popup !== null)
        createSpy.clear(); createSpy.target = popup
        duplicateSpy.clear(); duplicateSpy.target = popup
        return popup
    }

    function part(popup, name) {
        var item = findChild(popup.contentItem, name)
        verify(item !== null, name)
        return item
    }

    function test_okFollowsTheFields_data() {
        return [
            { tag: "create, name and 1", duplicate: false, name: "Screw", number: "1", ok: true },
            { tag: "create, name and 2000", duplicate: false, name: "Screw", number: "2000", ok: true },
            { tag: "create, no name", duplicate: false, name: "", number: "3", ok: false },
            { tag: "create, 0", duplicate: false, name: "Screw", number: "0", ok: false },
            { tag: "create, 2001", duplicate: false, name: "Screw", number: "2001", ok: false },
            { tag: "create, no number", duplicate: false, name: "Screw", number: "", ok: false },
            { tag: "duplicate, no name needed", duplicate: true, name: "", number: "5", ok: true },
            { tag: "duplicate, 0", duplicate: true, name: "", number: "0", ok: false },
        ]
    }

    function test_okFollowsTheFields(data) {
        var popup = createPopup()
        if (data.duplicate)
            popup.openInDuplicareMode(4)
        else
            popup.openInCreateMode()
        tryCompare(popup, "opened", true)
        compare(part(popup, "actionNameField").visible, !data.duplicate)
        tryCompare(part(popup, data.duplicate ? "duplicationNumberField" : "actionNameField"), "activeFocus", true)
        part(popup, "actionNameField").text = data.name
        part(popup, "duplicationNumberField").text = data.number
        compare(part(popup, "addMultipleActionsOkButton").enabled, data.ok)
        popup.accept()
        compare(createSpy.count, !data.duplicate && data.ok ? 1 : 0)
        compare(duplicateSpy.count, data.duplicate && data.ok ? 1 : 0)
        compare(popup.opened, !data.ok)
        if (data.ok && data.duplicate)
            compare([duplicateSpy.signalArguments[0][0], duplicateSpy.signalArguments[0][1]],
                    [4, parseInt(data.number)])
        if (data.ok && !data.duplicate)
            compare([createSpy.signalArguments[0][0], createSpy.signalArguments[0][1]],
                    [data.name, parseInt(data.number)])
    }

    function test_closingResetsTheDialog() {
        var popup = createPopup()
        popup.openInDuplicareMode(2)
        tryCompare(popup, "opened", true)
        part(popup, "duplicationNumberField").text = "7"
        mouseClick(part(popup, "addMultipleActionsCancelButton"))
        tryCompare(popup, "opened", false)
        compare(duplicateSpy.count, 0)
        verify(!popup.isDuplicateMode)
        compare(popup.actionIndex, -1)
        compare(popup.number, 1)
        compare(popup.actionName, "")

        popup.openInCreateMode()
        tryCompare(popup, "opened", true)
        part(popup, "actionNameField").text = "Nut"
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "opened", false)
        compare(popup.actionName, "")
        compare(createSpy.count, 0)
    }
}
