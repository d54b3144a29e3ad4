import QtQuick 2.15
import QtTest 1.15
import StationTest 1.0
import "qrc:/widgets"

// The picking popup as an operator uses it: it opens only over rows,
// keys and the pointer move and choose, and the choice carries the row's
// value and text read as the combo box reads them.
TestCase {
    id: testCase
    name: "UiListViewPopup"
    when: windowShown
    visible: true
    width: 1200
    height: 900

    Component {
        id: popupComponent
        UiListViewPopup {
            objectName: "variablesPopup"
            title: "Variables"
            width: 600
            height: 500
            modelType: 1
            textRole: "name"
            valueRole: "value"
            model: [{ "name": "SERIAL", "value": "s" }, { "name": "BATCH", "value": "b" },
                    { "name": "LINE", "value": "l" }]
        }
    }

    SignalSpy { id: doneSpy; signalName: "selectionDone" }

    function makePopup(properties) {
        var popup = createTemporaryObject(popupComponent, testCase, properties || {})
        verify(popup)
        doneSpy.target = popup
        doneSpy.clear()
        application.clearLog()
        return popup
    }

    // The arguments of a selectionDone, as a plain list.
    function choice(index) {
        return Array.prototype.slice.call(doneSpy.signalArguments[index])
    }

    function openPopup(popup) {
        verify(popup.show())
        tryCompare(popup, "opened", true)
        var list = findChild(popup.contentItem, "pickingList")
        var view = findChild(list, "listView")
        tryVerify(function() { return view.itemAtIndex(popup.listCount - 1) !== null })
        return view
    }

    function test_anEmptyModelKeepsThePopupClosed_data() {
        return [
            { tag: "empty list", model: [] },
            { tag: "no model", model: null },
            { tag: "empty item-list model", model: emptyItems }
        ]
    }

    FakeItemListModel { id: emptyItems }

    function test_anEmptyModelKeepsThePopupClosed(data) {
        var popup = makePopup({ "model": data.model })
        verify(!popup.isReady)
        compare(popup.show(), false)
        verify(!popup.visible)
    }

    function test_showStartsWithNoCurrentRowAndFocusOnTheList() {
        var popup = makePopup()
        verify(popup.isReady)
        var view = openPopup(popup)
        compare(popup.currentIndex, -1)
        verify(findChild(popup.contentItem, "pickingList").activeFocus)
        compare(findChild(view.itemAtIndex(1), "itemCell0").text, "BATCH")
        verify(!findChild(popup.contentItem, "okButton").enabled)
    }

    function test_keysMoveAndEnterChooses() {
        var popup = makePopup()
        openPopup(popup)
        keyClick(Qt.Key_Up)
        compare(popup.currentIndex, 0)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(popup.currentIndex, 2)
        keyClick(Qt.Key_Up)
        compare(popup.currentIndex, 1)
        keyClick(Qt.Key_Return)
        compare(doneSpy.count, 1)
        compare(choice(0), [1, "b", "BATCH"])
        tryCompare(popup, "visible", false)
    }

    function test_enterWithoutARowCloses() {
        var popup = makePopup()
        openPopup(popup)
        keyClick(Qt.Key_Enter)
        tryCompare(popup, "visible", false)
        compare(doneSpy.count, 0)
    }

    function test_escapeCloses() {
        var popup = makePopup()
        openPopup(popup)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        compare(doneSpy.count, 0)
    }

    function test_doubleClickChooses() {
        var popup = makePopup()
        var view = openPopup(popup)
        mouseClick(view.itemAtIndex(2))
        compare(popup.currentIndex, 2)
        compare(doneSpy.count, 0)
        mouseDoubleClickSequence(view.itemAtIndex(0))
        compare(doneSpy.count, 1)
        compare(choice(0), [0, "s", "SERIAL"])
    }

    function test_buttonsChooseOrClose() {
        var popup = makePopup()
        var view = openPopup(popup)
        mouseClick(view.itemAtIndex(2))
        var ok = findChild(popup.contentItem, "okButton")
        verify(ok.enabled)
        mouseClick(ok)
        compare(doneSpy.count, 1)
        compare(choice(0), [2, "l", "LINE"])
        tryCompare(popup, "visible", false)

        openPopup(popup)
        mouseClick(findChild(popup.contentItem, "cancelButton"))
        tryCompare(popup, "visible", false)
        compare(doneSpy.count, 1)
    }

    function test_stringRowsGiveTheStringAsValueAndText() {
        var popup = makePopup({ "modelType": 2, "model": ["alpha", "beta"] })
        openPopup(popup)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(choice(0), [1, "beta", "beta"])
        compare(application.logLines, [])
    }

    function test_missingRolesShowADashAndAreLogged() {
        var popup = makePopup({ "model": [{ "label": "no name" }, { "name": "named" }] })
        var view = openPopup(popup)
        compare(findChild(view.itemAtIndex(0), "itemCell0").text, "-")
        verify(application.logLines.indexOf("WARNING : textRole 'name' is not in the item model") >= 0)
        application.clearLog()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(choice(0), [1, "", "named"])
        compare(application.logLines, ["WARNING : valueRole 'value' is not in the item model"])
    }

    function test_aRowOfAnUnknownKindIsLoggedWithTheListName() {
        var popup = makePopup({ "model": [42, { "name": "ok", "value": 1 }] })
        var view = openPopup(popup)
        compare(findChild(view.itemAtIndex(0), "itemCell0").text, "-")
        verify(application.logLines.indexOf(
                   "WARNING : Unknown modelData type 'number' in the list view : variablesPopup") >= 0)
    }

    FakeItemListModel {
        id: items
        items: [{ "text": "first", "value": "1" }, { "text": "second", "value": "2" }, { "text": "third", "value": "3" }]
    }
    FakeReversingProxyModel { id: reversed; sourceModel: items }

    function test_proxyRowsAreReadThroughTheirSource() {
        var popup = makePopup({ "modelType": 5, "model": reversed, "textRole": "text" })
        var view = openPopup(popup)
        compare(findChild(view.itemAtIndex(0), "itemCell0").text, "third")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(choice(0), [0, "3", "third"])
    }

    FakeItemListModel { id: lateItems }
    FakeReversingProxyModel { id: lateRows; sourceModel: lateItems }

    // Rows that arrive after the popup was made are there to pick.
    function test_rowsArrivingLaterCanBePicked() {
        lateItems.items = []
        var popup = makePopup({ "modelType": 5, "model": lateRows, "textRole": "text" })
        verify(!popup.isReady)
        compare(popup.show(), false)
        lateItems.items = [{ "text": "late", "value": "l" }]
        verify(popup.isReady)
        var view = openPopup(popup)
        compare(findChild(view.itemAtIndex(0), "itemCell0").text, "late")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(choice(0), [0, "l", "late"])
    }

    function test_itemListRows() {
        var popup = makePopup({ "modelType": 6, "model": items, "textRole": "text" })
        openPopup(popup)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(choice(0), [1, "2", "second"])
    }
}
