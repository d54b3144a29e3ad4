import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/widgets"

// The popup bases: the modal popup sits centred on the window and stays
// until its owner closes it; the dialog goes on Escape or a press outside.
// Then the titled list with its command buttons.
TestCase {
    id: testCase
    name: "UiPopup"
    when: windowShown
    visible: true
    width: 1200
    height: 900

    Component {
        id: popupComponent
        UiPopup {
            width: 400
            height: 300
        }
    }
    Component {
        id: dialogComponent
        UiDialog {
            x: 10
            y: 10
            width: 300
            height: 200
        }
    }

    function test_modalPopupIsCentredAndStaysOnEscapeAndOutsidePresses() {
        var popup = createTemporaryObject(popupComponent, testCase)
        popup.open()
        tryCompare(popup, "opened", true)
        verify(popup.modal)
        compare(popup.closePolicy, Popup.NoAutoClose)
        compare(popup.parent, testCase.Overlay.overlay)
        var centre = popup.contentItem.mapToItem(null, popup.contentItem.width / 2, popup.contentItem.height / 2)
        var overlay = testCase.Overlay.overlay
        fuzzyCompare(centre.x, overlay.width / 2, 1)
        fuzzyCompare(centre.y, overlay.height / 2, 1)
        keyClick(Qt.Key_Escape)
        mouseClick(testCase, 5, 5)
        verify(popup.opened)
        compare(popup.contentX, popup.leftMargin + popup.leftPadding)
        compare(popup.padding, Style.baseHeight)
        compare(popup.spacing, 2 * Style.baseHeight)
        verify(Qt.colorEqual(popup.background.color, Style.popup.backgroundColor))
        popup.close()
        tryCompare(popup, "visible", false)
    }

    Component {
        id: pageComponent
        Item {
            id: rootPage
            width: 800
            height: 600
            property alias popup: pagePopup
            UiPopup { id: pagePopup; width: 200; height: 100 }
        }
    }

    // In the station the window's root page holds the popups.
    function test_theRootPageHoldsThePopup() {
        var page = createTemporaryObject(pageComponent, testCase)
        compare(page.popup.parent, page)
        page.popup.open()
        tryCompare(page.popup, "opened", true)
        fuzzyCompare(page.popup.x + page.popup.width / 2, page.width / 2, 1)
        page.popup.close()
    }

    function test_dialogClosesOnEscapeAndOnAPressOutside() {
        var dialog = createTemporaryObject(dialogComponent, testCase)
        verify(!dialog.modal)
        dialog.open()
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        dialog.open()
        tryCompare(dialog, "opened", true)
        mouseClick(testCase, 1000, 800)
        tryCompare(dialog, "visible", false)
    }

    Component {
        id: stringsComponent
        UiStringsListView {
            width: 500
            height: 300
            title: "Comments"
            model: ["first", "second"]
            customCommands: [
                Component { Rectangle { objectName: "exportCommand"; width: 20; height: 20 } }
            ]
        }
    }

    SignalSpy { id: addSpy; signalName: "addItem" }
    SignalSpy { id: editSpy; signalName: "editItem" }
    SignalSpy { id: deleteSpy; signalName: "deleteItem" }
    SignalSpy { id: stringsClickSpy; signalName: "singleClickedOnIndex" }

    function test_titledListCommandsNeedACurrentRow() {
        var strings = createTemporaryObject(stringsComponent, testCase)
        for (var spy of [addSpy, editSpy, deleteSpy, stringsClickSpy]) {
            spy.target = strings
            spy.clear()
        }
        compare(findChild(strings, "listTitle").text, "Comments")
        var add = findChild(strings, "addButton")
        var edit = findChild(strings, "editButton")
        var remove = findChild(strings, "deleteButton")
        verify(add.enabled)
        verify(!edit.enabled)
        verify(!remove.enabled)
        mouseClick(add)
        compare(addSpy.count, 1)

        var view = findChild(strings, "listView")
        tryVerify(function() { return view.itemAtIndex(1) !== null })
        mouseClick(view.itemAtIndex(1))
        compare(stringsClickSpy.count, 1)
        verify(edit.enabled)
        mouseClick(edit)
        compare(editSpy.signalArguments[0][0], 1)
        mouseClick(remove)
        compare(deleteSpy.signalArguments[0][0], 1)

        verify(findChild(strings, "exportCommand") !== null)

        strings.canDeleteItem = false
        verify(!remove.enabled)
        strings.hideAddItem = true
        verify(!add.visible)
        strings.hideHeadCommands = true
        verify(!findChild(strings, "headCommands").visible)
    }
}
