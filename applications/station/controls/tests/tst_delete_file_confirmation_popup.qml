import QtQuick 2.15
import QtTest 1.15
import "qrc:/panels"

// The deletion confirmation as an operator answers it: one answer per
// closing, confirmed only by Delete, with the associated files offered
// only when there are some.
TestCase {
    id: testCase
    name: "DeleteFileConfirmationPopup"
    when: windowShown
    visible: true
    width: 1600
    height: 1000

    Component {
        id: popupComponent
        DeleteFileConfirmationPopup {}
    }

    SignalSpy { id: answerSpy; signalName: "confirmOperation" }

    function showPopup(name, associated) {
        var popup = createTemporaryObject(popupComponent, testCase)
        verify(popup)
        answerSpy.target = popup
        answerSpy.clear()
        popup.show(name, associated)
        tryCompare(popup, "opened", true)
        return popup
    }

    function button(popup, name) {
        var item = findChild(popup.contentItem, name)
        verify(item, name)
        return item
    }

    function test_answers_data() {
        return [
            { tag: "Delete with associated files", associated: ["SN1_A_1_n.pdf", "SN1_A_1_n_P.csv"],
              button: "confirmDeleteButton", untick: false, confirmed: true, alsoAssociated: true },
            { tag: "Delete, associated files unticked", associated: ["SN1_A_1_n.pdf"],
              button: "confirmDeleteButton", untick: true, confirmed: true, alsoAssociated: false },
            { tag: "Delete without associated files", associated: [],
              button: "confirmDeleteButton", untick: false, confirmed: true, alsoAssociated: false },
            { tag: "Cancel", associated: ["SN1_A_1_n.pdf"],
              button: "cancelDeleteButton", untick: false, confirmed: false, alsoAssociated: true },
        ]
    }

    function test_answers(data) {
        var popup = showPopup("SN1_A_1_n_P.sqlite", data.associated)
        if (data.untick)
            mouseClick(button(popup, "alsoDeleteAssociatedOption"))
        mouseClick(button(popup, data.button))
        tryCompare(popup, "opened", false)
        compare(answerSpy.count, 1)
        compare(answerSpy.signalArguments[0][0], data.confirmed)
        compare(answerSpy.signalArguments[0][1], data.alsoAssociated)
        // The next showing starts unconfirmed again.
        compare(popup.validOk, false)
    }

    function test_theAssociatedOptionShowsOnlyWithAssociatedFiles_data() {
        return [
            { tag: "none", associated: [], shown: false },
            { tag: "null", associated: null, shown: false },
            { tag: "two", associated: ["a.pdf", "a.csv"], shown: true },
        ]
    }

    function test_theAssociatedOptionShowsOnlyWithAssociatedFiles(data) {
        var popup = showPopup("a_P.sqlite", data.associated)
        compare(popup.showAssociatedOption, data.shown)
        compare(popup.alsoDeleteAssociated, data.shown)
        compare(button(popup, "alsoDeleteAssociatedOption").visible, data.shown)
        compare(button(popup, "alsoDeleteAssociatedOption").checked, data.shown)
        compare(button(popup, "associatedFilesList").visible, data.shown)
        compare(button(popup, "deleteItemName").text, "a_P.sqlite")
    }

    function test_aSecondShowingTicksTheOptionAgain() {
        var popup = showPopup("a_P.sqlite", ["a.pdf"])
        mouseClick(button(popup, "alsoDeleteAssociatedOption"))
        compare(popup.alsoDeleteAssociated, false)
        mouseClick(button(popup, "cancelDeleteButton"))
        tryCompare(popup, "opened", false)

        popup.show("b_P.sqlite", ["b.pdf"])
        tryCompare(popup, "opened", true)
        compare(popup.alsoDeleteAssociated, true)
        compare(button(popup, "alsoDeleteAssociatedOption").checked, true)
        mouseClick(button(popup, "confirmDeleteButton"))
        tryCompare(popup, "opened", false)
        compare(answerSpy.count, 2)
        compare(answerSpy.signalArguments[1][0], true)
        compare(answerSpy.signalArguments[1][1], true)
    }

    // Closed by its owner (the page going away) is no confirmation.
    function test_closingOtherwiseIsNoConfirmation() {
        var popup = showPopup("a_P.sqlite", [])
        popup.close()
        tryCompare(popup, "opened", false)
        compare(answerSpy.count, 1)
        compare(answerSpy.signalArguments[0][0], false)
    }
}
