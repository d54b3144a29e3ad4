import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The colour grid of the action editor: its shape from what is fixed, its
// size, and the colour picked with the mouse.
TestCase {
    id: testCase
    name: "UiColorGridSelector"
    when: windowShown
    visible: true
    width: 600
    height: 600

    readonly property var sevenColors: ["red", "green", "blue", "yellow", "black", "white", "orange"]
    readonly property real columnStep: 20 + Style.baseHeight
    readonly property real rowStep: 20 + Style.baseWidth

    Component {
        id: gridComponent
        UiColorGridSelector {}
    }

    function squares(grid) {
        var found = []
        for (var i = 0; i < grid.colors.length; ++i)
            found.push(findChild(grid, "colorSquare_" + i))
        return found
    }

    function test_initialShape_data() {
        return [
            { tag: "maxWidth for three squares", properties: { maxWidth: 3 * columnStep + 5 }, columns: 3, rows: 3 },
            { tag: "maxWidth for less than a square", properties: { maxWidth: 5 }, columns: 1, rows: 7 },
            { tag: "locked columns", properties: { lockedColumns: 2 }, columns: 2, rows: 4 },
            { tag: "locked columns over maxWidth", properties: { lockedColumns: 2, maxWidth: 3 * columnStep }, columns: 2, rows: 4 },
            { tag: "locked rows", properties: { lockedRows: 2 }, columns: 4, rows: 2 },
            { tag: "nothing fixed: one row", properties: {}, columns: 7, rows: 1 },
        ]
    }

    function test_initialShape(data) {
        var properties = { colors: sevenColors }
        for (var key in data.properties)
            properties[key] = data.properties[key]
        var grid = createTemporaryObject(gridComponent, testCase, properties)
        verify(grid !== null)
        compare(grid.calculatedColumns, data.columns)
        compare(grid.calculatedRows, data.rows)
        compare(grid.columns, data.columns)
        // Columns are a base height apart, rows a base width.
        compare(grid.width, data.columns * 20 + (data.columns - 1) * Style.baseHeight)
        compare(grid.height, data.rows * 20 + (data.rows - 1) * Style.baseWidth)
        // The seventh square sits in the last row.
        var last = findChild(grid, "colorSquare_6")
        compare(last.y, Math.floor(6 / data.columns) * rowStep)
        compare(last.x, (6 % data.columns) * columnStep)
    }

    // After the colours change, the first constraint that is set decides.
    function test_colorsChangeReshapes_data() {
        return [
            { tag: "locked rows", properties: { lockedRows: 2 }, columns: 5, rows: 2 },
            { tag: "locked columns", properties: { lockedColumns: 3 }, columns: 3, rows: 4 },
            { tag: "maxWidth", properties: { maxWidth: 4 * columnStep }, columns: 4, rows: 3 },
            { tag: "maxHeight", properties: { maxHeight: 2 * rowStep }, columns: 5, rows: 2 },
        ]
    }

    function test_colorsChangeReshapes(data) {
        var properties = { colors: ["red", "green"] }
        for (var key in data.properties)
            properties[key] = data.properties[key]
        var grid = createTemporaryObject(gridComponent, testCase, properties)
        grid.colors = sevenColors.concat(["pink", "gray", "cyan"])
        compare(grid.calculatedColumns, data.columns)
        compare(grid.calculatedRows, data.rows)
        compare(grid.width, data.columns * 20 + (data.columns - 1) * Style.baseHeight)
        compare(grid.height, data.rows * 20 + (data.rows - 1) * Style.baseWidth)
    }

    function test_constraintChangeReshapes() {
        var grid = createTemporaryObject(gridComponent, testCase, { colors: sevenColors })
        compare(grid.calculatedColumns, 7)
        grid.maxWidth = 3 * columnStep
        compare(grid.calculatedColumns, 3)
        compare(grid.calculatedRows, 3)
        grid.lockedColumns = 4
        compare(grid.calculatedColumns, 4)
        compare(grid.calculatedRows, 2)
        // With the columns locked, the room across no longer decides.
        grid.maxWidth = 2 * columnStep
        compare(grid.calculatedColumns, 4)
        grid.lockedColumns = -1
        compare(grid.calculatedColumns, 2)
        compare(grid.calculatedRows, 4)
        grid.lockedRows = 1
        compare(grid.calculatedRows, 1)
        compare(grid.calculatedColumns, 7)
        // Bigger squares fit fewer across the same room.
        grid.lockedRows = -1
        grid.maxWidth = 3 * columnStep
        compare(grid.calculatedColumns, 3)
        grid.squareWidth = 40
        compare(grid.calculatedColumns, Math.floor(3 * columnStep / (40 + Style.baseHeight)))
        compare(grid.width, grid.calculatedColumns * 40 + (grid.calculatedColumns - 1) * Style.baseHeight)
    }

    function test_noColors() {
        var grid = createTemporaryObject(gridComponent, testCase, { maxWidth: 200 })
        compare(grid.selectedColor, "")
        compare(grid.calculatedRows, 0)
        compare(grid.width, grid.calculatedColumns * 20 + (grid.calculatedColumns - 1) * Style.baseHeight)
        compare(grid.height, 0)
    }

    function test_pickAColour() {
        var grid = createTemporaryObject(gridComponent, testCase, { colors: sevenColors, lockedColumns: 4 })
        var all = squares(grid)
        // The first colour is chosen until another is clicked.
        compare(grid.selectedColor, "red")
        for (var i = 0; i < all.length; ++i) {
            verify(Qt.colorEqual(all[i].color, sevenColors[i]))
            compare(all[i].width, 20)
            compare(all[i].border.width, 1)
            verify(Qt.colorEqual(all[i].border.color, "black"))
            compare(findChild(all[i], "selectionMark").visible, i === 0)
        }
        mouseClick(all[5])
        compare(grid.selectedColor, "white")
        for (var j = 0; j < all.length; ++j)
            compare(findChild(all[j], "selectionMark").visible, j === 5)
        var mark = findChild(all[5], "selectionMark")
        compare(mark.border.width, 3)
        verify(Qt.colorEqual(mark.border.color, "white"))
        // A colour given by its code is marked whatever its spelling.
        grid.selectedColor = "#0000FF"
        verify(findChild(all[2], "selectionMark").visible)
    }
}
