import QtQuick 2.15
import Station.Controls 1.0

// The counters of the running step: how many actions are done out of how
// many, and one row per kind of count, its point orange, green or red for
// "ToDo", "Done" and "Fail".
UiTile {
    id: root
    objectName: "ProdTileCounters"

    // Actions done; the line is hidden while it is negative.
    property int value: -1
    // Actions in all; not shown while negative.
    property int total: -1
    // One map {"legendary", "status", "value"} per row.
    property var detailModel: []

    readonly property string counterText: value.toFixed(0) + (total >= 0 ? "/" + total.toFixed(0) : "")

    height: column.height + 2 * margins

    Column {
        id: column
        width: parent.width
        spacing: root.spacing

        Text {
            objectName: "counterText"
            width: parent.width
            visible: root.value >= 0
            text: root.counterText
            horizontalAlignment: Text.AlignHCenter
            font: Style.fontH0
            color: Style.foregroundColor
        }

        Column {
            objectName: "counterRows"
            width: parent.width
            spacing: Style.baseHeight / 2

            Repeater {
                objectName: "counterRepeater"
                model: root.detailModel ? root.detailModel : []
                UiCounterItemDelegate {
                    width: parent.width
                }
            }
        }

        // Keeps the rows clear of the brand logo drawn in the screen's corner.
        Item {
            width: parent.width
            height: Style.brandCorner.height + Style.defMargin
        }
    }
}
