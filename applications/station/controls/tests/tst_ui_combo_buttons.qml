import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The grid of choice buttons: its layout, exclusive and non-exclusive
// checking, and the entries that cannot be chosen.
TestCase {
    id: testCase
    name: "UiComboButtons"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    Component {
        id: gridComponent
        UiComboButtons {
            x: 20
            y: 20
            buttonSize: 40
            spacing: 10
            maxWidth: 160
            model: [
                { "icon": "icon-ok", "text": "Accept" },
                { "icon": "icon-cancel", "text": "Refuse" },
                { "icon": "icon-play", "text": "Start" },
                { "icon": "icon-pause", "text": "Pause", "readonly": true },
                { "icon": "icon-stop", "text": "Stop" },
            ]
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function button(grid, index) {
        return findChild(grid, "comboButton_" + index)
    }

    function test_layout_data() {
        return [
            { tag: "three per row", maxWidth: 160, hidden: [], columns: 3, rows: 2 },
            { tag: "one per row", maxWidth: 60, hidden: [], columns: 1, rows: 5 },
            { tag: "all in a row", maxWidth: 1000, hidden: [], columns: 5, rows: 1 },
            { tag: "hidden entries take no place", maxWidth: 1000, hidden: [0, 4], columns: 3, rows: 1 },
        ]
    }

    function test_layout(data) {
        var grid = createTemporaryObject(gridComponent, testCase, { "maxWidth": data.maxWidth,
                                                                    "hiddenIndexes": data.hidden })
        compare(grid.columns, data.columns)
        compare(grid.rows, data.rows)
        for (var i = 0; i < data.hidden.length; ++i)
            verify(!button(grid, data.hidden[i]).visible)
        compare(button(grid, 1).toolTip, "Refuse")
        compare(button(grid, 1).iconName, "icon-cancel")
        // Laid out in rows of `columns` buttons.
        var firstVisible = data.hidden.indexOf(0) < 0 ? 0 : 1
        compare(button(grid, firstVisible).y, 0)
    }

    function test_exclusive() {
        var grid = createTemporaryObject(gridComponent, testCase)
        var selected = spy(grid, "selectedIndex")
        var checkedUpdates = spy(grid, "checkedUpdated")
        mouseClick(button(grid, 2))
        compare(grid.currentIndex, 2)
        compare(selected.signalArguments[0][0], 2)
        verify(button(grid, 2).checked)
        mouseClick(button(grid, 0))
        verify(button(grid, 0).checked)
        verify(!button(grid, 2).checked)
        // Clicking the checked one keeps it checked.
        mouseClick(button(grid, 0))
        verify(button(grid, 0).checked)
        compare(selected.count, 3)
        compare(checkedUpdates.count, 0)
        grid.setIndex(4)
        verify(button(grid, 4).checked)
        button(grid, 1).forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(grid.currentIndex, 1)
    }

    function test_notExclusive() {
        var grid = createTemporaryObject(gridComponent, testCase, { "exclusiveCheck": false })
        var checkedUpdates = spy(grid, "checkedUpdated")
        mouseClick(button(grid, 0))
        mouseClick(button(grid, 2))
        compare(grid.checkedIndexes, [0, 2])
        verify(button(grid, 0).checked)
        verify(button(grid, 2).checked)
        mouseClick(button(grid, 0))
        compare(grid.checkedIndexes, [2])
        verify(!button(grid, 0).checked)
        compare(checkedUpdates.count, 3)
        compare(checkedUpdates.signalArguments[2][0], [2])
        compare(grid.currentIndex, 0)
    }

    function test_entriesThatCannotBeChosen() {
        var grid = createTemporaryObject(gridComponent, testCase, { "disabledIndexes": [1, 2],
                                                                    "checkedIndexes": [2] })
        var selected = spy(grid, "selectedIndex")
        // A read-only entry.
        verify(!button(grid, 3).enabled)
        mouseClick(button(grid, 3))
        // A disabled one...
        verify(!button(grid, 1).enabled)
        mouseClick(button(grid, 1))
        compare(selected.count, 0)
        // ...unless it is listed as checked, in exclusive mode.
        verify(button(grid, 2).enabled)
        mouseClick(button(grid, 2))
        compare(grid.currentIndex, 2)
        grid.exclusiveCheck = false
        verify(!button(grid, 2).enabled)
    }
}
