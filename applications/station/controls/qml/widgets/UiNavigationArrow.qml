import QtQuick 2.15
import QtQuick.Shapes 1.15

// A horizontal arrow pointing right, from one step of a flow to the next.
Item {
    id: arrow

    // Draws the arrow; without it the arrow keeps its room but shows nothing.
    property bool showContent: true
    property color color: Style.foregroundColor

    readonly property real headSize: 3 * height

    implicitWidth: Style.btBigSize
    implicitHeight: 4

    Item {
        objectName: "arrowContent"
        anchors.fill: parent
        visible: arrow.showContent

        Rectangle {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - arrow.headSize)
            height: arrow.height
            color: arrow.color
        }

        Shape {
            x: arrow.width - arrow.headSize
            y: (arrow.height - arrow.headSize) / 2
            width: arrow.headSize
            height: arrow.headSize

            ShapePath {
                strokeWidth: -1
                fillColor: arrow.color
                startX: 0
                startY: 0
                PathLine { x: arrow.headSize; y: arrow.headSize / 2 }
                PathLine { x: 0; y: arrow.headSize }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}
