import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The multi-column list as an operator uses it: clicks, double clicks and
// keys select and pick rows; focus may select the first row. Then the
// file list over a model with file roles.
TestCase {
    id: testCase
    name: "UiListView"
    when: windowShown
    visible: true
    width: 700
    height: 500

    Component {
        id: listComponent
        UiListViewObjectsModel {
            width: 500
            height: 300
            layoutDelay: 1
            headerModel: ["Name", "Value"]
            model: [["first", "1"], ["second", "2"], ["third", "3"]]
        }
    }

    SignalSpy { id: singleSpy; signalName: "singleClickedOnIndex" }
    SignalSpy { id: doubleSpy; signalName: "doubleClickedOnIndex" }
    SignalSpy { id: enterSpy; signalName: "enterKeyPressedOnIndex" }
    SignalSpy { id: loadedSpy; signalName: "sigItemLoaded" }

    function makeList(properties) {
        var list = createTemporaryObject(listComponent, testCase, properties || {})
        verify(list)
        for (var spy of [singleSpy, doubleSpy, enterSpy, loadedSpy]) {
            spy.target = list
            spy.clear()
        }
        var view = findChild(list, "listView")
        tryVerify(function() { return list.count === 0 || view.itemAtIndex(0) !== null })
        return list
    }

    function row(list, index) {
        return findChild(list, "listView").itemAtIndex(index)
    }

    function test_clickSelectsAndDoubleClickPicks() {
        var list = makeList()
        compare(list.currentIndex, -1)
        mouseClick(row(list, 1))
        compare(list.currentIndex, 1)
        compare(singleSpy.count, 1)
        compare(singleSpy.signalArguments[0][0], 1)
        verify(list.activeFocus)
        mouseDoubleClickSequence(row(list, 2))
        compare(doubleSpy.count, 1)
        compare(doubleSpy.signalArguments[0][0], 2)
        compare(list.currentIndex, 2)
        compare(list.currentItem, row(list, 2))
    }

    function test_currentRowStandsOut() {
        var list = makeList()
        mouseClick(row(list, 0))
        verify(Qt.colorEqual(row(list, 0).color, Style.list.itemBackgroundColorCurrent))
        verify(Qt.colorEqual(row(list, 1).color, Style.list.itemBackgroundColorOdd))
        verify(Qt.colorEqual(row(list, 2).color, Style.list.itemBackgroundColorEven))
        // Framed, so that it shows on the list's field of the same colour;
        // the frame follows the current row.
        verify(Qt.colorEqual(row(list, 0).border.color, Style.list.itemFrameColorCurrent))
        verify(row(list, 0).border.width >= 2)
        compare(row(list, 1).border.width, 0)
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 1)
        compare(row(list, 0).border.width, 0)
        verify(Qt.colorEqual(row(list, 1).border.color, Style.list.itemFrameColorCurrent))
        verify(row(list, 1).border.width >= 2)
    }

    function test_keysMoveWithinTheListAndEnterPicks() {
        var list = makeList()
        list.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 0)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 2)
        keyClick(Qt.Key_Return)
        compare(enterSpy.count, 1)
        compare(enterSpy.signalArguments[0][0], 2)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(list.currentIndex, 0)
        keyClick(Qt.Key_Enter)
        compare(enterSpy.count, 2)
        compare(enterSpy.signalArguments[1][0], 0)
    }

    function test_focusSelectsTheFirstRowOnlyWhenAsked() {
        var plain = makeList()
        plain.forceActiveFocus()
        compare(plain.currentIndex, -1)

        var list = makeList({ "selectFirstOnFocus": true })
        list.forceActiveFocus()
        compare(list.currentIndex, 0)

        // A row chosen before keeps its place when focus comes back.
        var other = makeList({ "selectFirstOnFocus": true, "y": 310 })
        other.currentIndex = 2
        other.forceActiveFocus()
        compare(other.currentIndex, 2)
    }

    function test_focusFromAClickSelectsTheClickedRow() {
        var list = makeList({ "selectFirstOnFocus": true })
        mouseClick(row(list, 2))
        compare(list.currentIndex, 2)
        compare(singleSpy.count, 1)
    }

    ListModel { id: growingRows }

    function test_eachChangeOfTheRowCountIsSignalled() {
        growingRows.clear()
        var list = makeList({ "model": growingRows })
        loadedSpy.clear()
        growingRows.append({ "name": "one" })
        tryCompare(loadedSpy, "count", 1)
        growingRows.append({ "name": "two" })
        tryCompare(loadedSpy, "count", 2)
        compare(list.count, 2)
        growingRows.clear()
        tryCompare(loadedSpy, "count", 3)
        compare(list.count, 0)
    }

    ListModel {
        id: editedRows
        function fill() {
            clear()
            for (var name of ["a", "b", "c", "d"])
                append({ "name": name })
        }
    }

    Component {
        id: editedListComponent
        UiListViewObjectsModel {
            width: 500
            height: 300
            layoutDelay: 1
            model: editedRows
            itemDelegate: UiListViewItemBackground {
                readonly property string rowName: name
                width: ListView.view ? ListView.view.width : 0
                listIndex: index
                currentIndex: ListView.view ? ListView.view.currentIndex : -1
                model: [name]
            }
        }
    }

    // The current row stays on the row the operator chose while rows are
    // inserted or removed around it, and none is chosen for the operator.
    function test_theCurrentRowFollowsItsRow() {
        editedRows.fill()
        var list = createTemporaryObject(editedListComponent, testCase)
        verify(list)
        compare(list.currentIndex, -1)
        list.currentIndex = 2
        compare(list.currentItem.rowName, "c")
        // The view moves its current row when it lays the rows out again.
        editedRows.remove(0)
        tryCompare(list, "currentIndex", 1)
        compare(list.currentItem.rowName, "c")
        editedRows.insert(0, { "name": "z" })
        tryCompare(list, "currentIndex", 2)
        compare(list.currentItem.rowName, "c")
        // Removing the last row, the current one, leaves the new last row current.
        list.currentIndex = 3
        compare(list.currentItem.rowName, "d")
        editedRows.remove(3)
        tryCompare(list, "currentIndex", 2)
        compare(list.listView.currentIndex, 2)

        list.currentIndex = -1
        editedRows.clear()
        editedRows.append({ "name": "first" })
        editedRows.append({ "name": "second" })
        tryCompare(list, "count", 2)
        tryVerify(function() { return list.listView.itemAtIndex(1) !== null })
        compare(list.currentIndex, -1)
        compare(list.listView.currentIndex, -1)
    }

    // A new model keeps the current row while it is there; else none.
    function test_aNewModelKeepsTheCurrentRowWhenItIsThere() {
        var list = makeList()
        list.currentIndex = 2
        list.model = [["x", "1"], ["y", "2"], ["z", "3"], ["w", "4"]]
        compare(list.currentIndex, 2)
        compare(list.listView.currentIndex, 2)
        list.model = [["x", "1"]]
        compare(list.currentIndex, -1)
        compare(list.currentItem, null)
        list.model = [["x", "1"], ["y", "2"]]
        compare(list.currentIndex, -1)
        compare(list.listView.currentIndex, -1)
    }

    function test_headerShowsOnlyWithAHeaderModel() {
        var list = makeList()
        verify(findChild(list, "listHeader").visible)
        var bare = makeList({ "headerModel": [], "model": ["a", "b"] })
        verify(!findChild(bare, "listHeader").visible)
        compare(bare.columnsNumber, 1)
        compare(findChild(row(bare, 1), "itemCell0").text, "b")
    }

    function test_scrollBarShowsWhenRowsOverflow() {
        var rows = []
        for (var i = 0; i < 40; ++i)
            rows.push(["row " + i, String(i)])
        var list = makeList({ "model": rows })
        var view = findChild(list, "listView")
        verify(view.contentHeight > view.height)
        var bar = findChild(list, "scrollBar")
        verify(bar.visible)
        verify(bar.width >= 10)
        list.positionViewAtEnd()
        verify(view.contentY > 0)
        list.positionViewAtBeginning()
        compare(view.contentY, view.originY)
        var shortList = makeList()
        verify(!findChild(shortList, "scrollBar").visible)
    }

    Component {
        id: cellComponent
        UiListViewItemText {
            width: 60
            height: 40
            scrollPause: 10
            scrollDuration: 10
        }
    }

    function test_aSelectedCellTooNarrowSlidesItsText() {
        var cell = createTemporaryObject(cellComponent, testCase,
                                         { "text": "a text much wider than its sixty pixel cell" })
        verify(cell.overflow > 0)
        verify(!cell.scrolling)
        cell.isSelected = true
        verify(cell.scrolling)
        var text = findChild(cell, "cellText")
        tryVerify(function() { return text.shift > 0 })
        cell.isSelected = false
        verify(!cell.scrolling)
        compare(text.shift, 0)

        var fits = createTemporaryObject(cellComponent, testCase, { "text": "ok", "isSelected": true })
        verify(!fits.scrolling)
    }

    function test_cellColours() {
        var cell = createTemporaryObject(cellComponent, testCase, { "text": "x" })
        verify(Qt.colorEqual(cell.color, Style.list.itemTextColor))
        cell.isValidContent = false
        verify(Qt.colorEqual(cell.color, Style.disabledColor))
        cell.enabled = false
        verify(Qt.colorEqual(cell.color, Style.list.itemTextColorDisabled))
        var defaults = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiListViewItemText.qml"), testCase)
        compare(defaults.scrollPause, 1500)
        compare(defaults.scrollDuration, 2000)
    }

    ListModel {
        id: files
        ListElement { reference: "ref-a"; baseName: "alpha"; fileName: "alpha.seq" }
        ListElement { reference: "ref-b"; baseName: "beta"; fileName: "beta.seq" }
    }

    Component {
        id: fileListComponent
        UiProxyModelListView {
            width: 400
            height: 200
            model: files
        }
    }

    SignalSpy { id: fileClickSpy; signalName: "sigItemClicked" }

    function test_fileListShowsNamesAndGivesTheSelection() {
        var list = createTemporaryObject(fileListComponent, testCase)
        var view = findChild(list, "listView")
        tryVerify(function() { return view.itemAtIndex(1) !== null })
        compare(findChild(view.itemAtIndex(0), "itemCell0").text, "alpha")
        compare(list.size, 2)
        compare(list.selectedReference(), "")
        list.forceActiveFocus()
        compare(list.currentIndex, 0)
        compare(list.selectedReference(), "ref-a")
        compare(list.selectedBaseName(), "alpha")

        fileClickSpy.target = list
        fileClickSpy.clear()
        mouseClick(view.itemAtIndex(1))
        compare(fileClickSpy.count, 1)
        compare(fileClickSpy.signalArguments[0][0], 1)
        compare(list.selectedReference(), "ref-b")

        list.useFullFilename = true
        compare(findChild(view.itemAtIndex(1), "itemCell0").text, "beta.seq")
    }

    // Sequence files: the operator reads the reference and the title, not the file's name.
    ListModel {
        id: sequenceFiles
        ListElement { reference: "DEMO"; title: "demo-bracket"; baseName: "DEMO_1_demo-bracket_V"; fileName: "DEMO_1_demo-bracket_V.seq" }
        ListElement { reference: "P7"; title: ""; baseName: "P7_2__V"; fileName: "P7_2__V.seq" }
    }

    Component {
        id: sequenceListComponent
        UiProxyModelListView {
            width: 400
            height: 200
            model: sequenceFiles
            showTitles: true
        }
    }

    function test_sequenceListShowsReferenceAndTitle() {
        var list = createTemporaryObject(sequenceListComponent, testCase)
        var view = findChild(list, "listView")
        tryVerify(function() { return view.itemAtIndex(1) !== null })
        compare(findChild(view.itemAtIndex(0), "itemCell0").text, "DEMO – demo-bracket")
        compare(findChild(view.itemAtIndex(1), "itemCell0").text, "P7")
        list.forceActiveFocus()
        compare(list.selectedBaseName(), "DEMO_1_demo-bracket_V", "the selection still names the file")
    }
}
