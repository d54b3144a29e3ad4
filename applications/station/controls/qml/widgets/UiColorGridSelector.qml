import QtQuick 2.15

// A grid of colour squares to pick one colour from. The grid's shape comes
// from what is fixed: a number of rows or of columns, or the room it may
// take across or down; with nothing fixed the colours sit on one row.
Grid {
    id: root

    property real squareWidth: 20
    property var colors: []
    property string selectedColor: colors.length > 0 ? String(colors[0]) : ""
    property int lockedRows: -1
    property int lockedColumns: -1
    property real maxWidth: -1
    property real maxHeight: -1
    property int calculatedColumns: 0
    property int calculatedRows: 0

    columns: Math.max(1, calculatedColumns)
    rows: Math.max(1, calculatedRows)
    columnSpacing: Style.baseHeight
    rowSpacing: Style.baseWidth
    width: Math.max(0, calculatedColumns * squareWidth + (calculatedColumns - 1) * columnSpacing)
    height: Math.max(0, calculatedRows * squareWidth + (calculatedRows - 1) * rowSpacing)

    Component.onCompleted: d.applyInitialShape()
    onColorsChanged: d.applyColorsRule()
    onLockedRowsChanged: d.applyLockedRows()
    onLockedColumnsChanged: d.applyLockedColumns()
    onMaxWidthChanged: if (lockedColumns <= 0) d.applyMaxWidth()
    onMaxHeightChanged: if (lockedRows <= 0) d.applyMaxHeight()
    onSquareWidthChanged: d.applyColorsRule()

    QtObject {
        id: d

        property bool completed: false

        // Read from the list itself: a change handler may run before bindings on it.
        function count() {
            return root.colors ? root.colors.length : 0
        }

        function rowsFor(columns) {
            return count() > 0 ? Math.ceil(count() / Math.max(1, columns)) : 0
        }

        function columnsFor(rows) {
            return count() > 0 ? Math.ceil(count() / Math.max(1, rows)) : 0
        }

        function applyInitialShape() {
            completed = true
            var columns
            if (root.lockedColumns > 0)
                columns = root.lockedColumns
            else if (root.maxWidth > 0)
                columns = Math.max(1, Math.floor(root.maxWidth / (root.squareWidth + root.columnSpacing)))
            else if (root.lockedRows > 0)
                columns = columnsFor(root.lockedRows)
            else
                columns = count()
            root.calculatedColumns = columns
            root.calculatedRows = root.lockedRows > 0 ? root.lockedRows : rowsFor(columns)
        }

        // After a change of the colours, the first constraint that is set decides.
        function applyColorsRule() {
            if (!completed)
                return
            if (root.lockedRows > 0)
                applyLockedRows()
            else if (root.lockedColumns > 0)
                applyLockedColumns()
            else if (root.maxWidth > 0)
                applyMaxWidth()
            else if (root.maxHeight > 0)
                applyMaxHeight()
            else
                applyInitialShape()
        }

        function applyLockedRows() {
            if (!completed)
                return
            if (root.lockedRows <= 0) {
                applyColorsRule()
                return
            }
            root.calculatedRows = root.lockedRows
            root.calculatedColumns = columnsFor(root.lockedRows)
        }

        function applyLockedColumns() {
            if (!completed)
                return
            if (root.lockedColumns <= 0) {
                applyColorsRule()
                return
            }
            root.calculatedColumns = root.lockedColumns
            root.calculatedRows = rowsFor(root.lockedColumns)
        }

        function applyMaxWidth() {
            if (!completed)
                return
            if (root.maxWidth <= 0) {
                applyColorsRule()
                return
            }
            root.calculatedColumns = Math.max(1, Math.floor(root.maxWidth / (root.squareWidth + root.columnSpacing)))
            root.calculatedRows = rowsFor(root.calculatedColumns)
        }

        function applyMaxHeight() {
            if (!completed)
                return
            if (root.maxHeight <= 0) {
                applyColorsRule()
                return
            }
            root.calculatedRows = Math.max(1, Math.floor(root.maxHeight / (root.squareWidth + root.rowSpacing)))
            root.calculatedColumns = columnsFor(root.calculatedRows)
        }
    }

    Repeater {
        model: root.colors

        Rectangle {
            objectName: "colorSquare_" + index
            readonly property bool isSelected: root.selectedColor !== "" && Qt.colorEqual(root.selectedColor, modelData)
            width: root.squareWidth
            height: root.squareWidth
            radius: root.squareWidth / 5
            color: modelData
            border.color: "black"
            border.width: 1

            Rectangle {
                objectName: "selectionMark"
                anchors.fill: parent
                anchors.margins: 1
                radius: parent.radius
                color: "transparent"
                border.color: "white"
                border.width: 3
                visible: parent.isSelected
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.selectedColor = String(modelData)
            }
        }
    }
}
