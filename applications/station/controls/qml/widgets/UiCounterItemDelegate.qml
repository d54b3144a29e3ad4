import QtQuick 2.15

// One row of a step's counters: the legend, a coloured point telling the
// kind of count, and the count itself. `modelData` (or `entry`) is a map
// {"legendary", "status", "value"}.
Item {
    id: root
    objectName: "UiCounterItemDelegate"

    property var entry: typeof modelData !== "undefined" ? modelData : null

    readonly property string legend: entry && entry.legendary !== undefined ? String(entry.legendary) : ""
    readonly property string status: entry && entry.status !== undefined ? String(entry.status) : ""
    readonly property string valueText: entry && entry.value !== undefined && !isNaN(Number(entry.value))
                                        ? Number(entry.value).toFixed(0) : ""
    readonly property color statusColor: {
        switch (status) {
        case "ToDo": return "orange"
        case "Done": return "green"
        case "Fail": return "red"
        }
        return Style.velmarGrisClair
    }
    readonly property real rowHeight: Math.max(legendText.implicitHeight, valueLabel.implicitHeight)

    implicitWidth: 30 * Style.baseWidth
    implicitHeight: rowHeight

    Row {
        anchors.fill: parent
        spacing: Style.baseWidth

        Text {
            id: legendText
            objectName: "counterLegend"
            width: parent.width - point.width - valueLabel.width - 2 * parent.spacing
            height: parent.height
            text: root.legend
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideLeft
            font: Style.fontH4
            color: Style.disabledColor
        }

        // The point is centred in a square as high as the legend.
        Item {
            id: point
            width: legendText.implicitHeight
            height: parent.height

            UiTargetPoint {
                id: led
                objectName: "counterLed"
                targetX: point.width / 2
                targetY: point.height / 2
                targetSize: point.width
                targetColor: root.statusColor
            }
        }

        Text {
            id: valueLabel
            objectName: "counterValue"
            width: Math.min(2 * root.rowHeight, Math.max(root.rowHeight, implicitWidth))
            height: parent.height
            text: root.valueText
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font: Style.fontH3
            color: Style.foregroundColor
        }
    }
}
