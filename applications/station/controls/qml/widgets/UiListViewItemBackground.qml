import QtQuick 2.15
import "column_widths.js" as ColumnWidths

// A data row of a list: its background follows the row's place and the
// current row, which is framed too, and it shows one cell per text of its
// model.
Rectangle {
    id: root

    property int currentIndex: -1
    property int listIndex: -1
    property bool isValidContent: true
    property var model: []
    property real spacing: 0
    property var columnWidthModel: []
    property var alignmentModel: []
    property var elideModel: []
    // The colour of the cells' texts: a row may tell a failure with Style.list.itemTextColorFailed.
    property color textColor: Style.list.itemTextColor
    // A mark at the row's left edge, in this colour; none while transparent.
    property color markColor: "transparent"

    readonly property int columnsNumber: model ? model.length : 0
    readonly property bool isCurrent: listIndex === currentIndex && listIndex >= 0

    implicitHeight: Style.list.itemHeight
    height: Style.list.itemHeight
    color: Style.list.itemBackground(listIndex, currentIndex)
    border.color: isCurrent ? Style.list.itemFrameColorCurrent : "transparent"
    border.width: isCurrent ? Style.list.itemFrameWidthCurrent : 0

    function cellWidth(index) {
        if (columnWidthModel && columnWidthModel.length === columnsNumber)
            return columnWidthModel[index]
        return ColumnWidths.availableWidth(width, columnsNumber, spacing) / Math.max(1, columnsNumber)
    }
    function cellAlignment(index) {
        if (alignmentModel && alignmentModel.length === columnsNumber)
            return alignmentModel[index]
        return Style.list.itemAlignment
    }
    function cellElide(index) {
        if (elideModel && index < elideModel.length && elideModel[index] !== undefined)
            return elideModel[index]
        return Text.ElideRight
    }

    Rectangle {
        objectName: "rowMark"
        width: Style.baseWidth
        height: parent.height
        visible: root.markColor.a > 0
        color: root.markColor
    }

    Row {
        anchors.fill: parent
        spacing: root.spacing

        Repeater {
            model: root.model
            UiListViewItemText {
                objectName: "itemCell" + index
                width: root.cellWidth(index)
                height: root.height
                text: modelData === undefined || modelData === null ? "" : String(modelData)
                isValidContent: root.isValidContent
                textColor: root.textColor
                isSelected: root.isCurrent
                horizontalAlignment: root.cellAlignment(index)
                elide: root.cellElide(index)
            }
        }
    }
}
