import QtQuick 2.15
import "column_widths.js" as ColumnWidths

// The header row of a list: one cell per header text, rounded on top.
Rectangle {
    id: root

    property var model: []
    property real spacing: 0
    property var columnWidthModel: []
    property var alignmentModel: []

    readonly property int columnsNumber: model ? model.length : 0

    implicitHeight: Style.list.headerHeight
    height: Style.list.headerHeight
    color: enabled ? Style.list.headerBackground : Style.list.headerBackgroundDisabled
    radius: Style.field.backgroundRadius

    function cellWidth(index) {
        if (columnWidthModel && columnWidthModel.length === columnsNumber)
            return columnWidthModel[index]
        return ColumnWidths.availableWidth(width, columnsNumber, spacing) / Math.max(1, columnsNumber)
    }
    function cellAlignment(index) {
        if (alignmentModel && alignmentModel.length === columnsNumber)
            return alignmentModel[index]
        return Style.list.headerAlignment
    }

    // Squares the lower corners.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        color: parent.color
    }

    Row {
        anchors.fill: parent
        spacing: root.spacing

        Repeater {
            model: root.model
            UiListViewHeaderText {
                objectName: "headerCell" + index
                width: root.cellWidth(index)
                height: root.height
                text: modelData
                horizontalAlignment: root.cellAlignment(index)
            }
        }
    }
}
