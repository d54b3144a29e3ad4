import QtQuick 2.15
import QtQuick.Shapes 1.15
import GraphKit 1.0 as Qan

// Paints an edge item: a straight or curved line from p1 to p2 in the
// item's coordinates, the end shapes of the item and the edge's label.
Item {
    id: template

    property Qan.EdgeItem edgeItem: null
    readonly property bool curved: edgeItem !== null && edgeItem.lineType === Qan.EdgeStyle.Curved
    readonly property color lineColor: edgeItem !== null ? edgeItem.lineColor : "black"
    readonly property real lineWidth: edgeItem !== null ? edgeItem.lineWidth : 2
    readonly property point p1: edgeItem !== null ? edgeItem.p1 : Qt.point(0, 0)
    readonly property point p2: edgeItem !== null ? edgeItem.p2 : Qt.point(0, 0)
    readonly property point c1: edgeItem !== null ? edgeItem.c1 : Qt.point(0, 0)
    readonly property point c2: edgeItem !== null ? edgeItem.c2 : Qt.point(0, 0)

    Shape {
        id: line
        objectName: "edgeShape"
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeColor: template.lineColor
            strokeWidth: template.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: template.p1.x
            startY: template.p1.y
            PathCubic {
                x: template.p2.x
                y: template.p2.y
                control1X: template.c1.x
                control1Y: template.c1.y
                control2X: template.c2.x
                control2Y: template.c2.y
            }
        }
    }

    // An end shape at point "at", turned along the line coming from "from".
    component EndShape: Item {
        id: endShape
        property int shape: Qan.EdgeStyle.None
        property point at: Qt.point(0, 0)
        property point from: Qt.point(0, 0)
        readonly property bool open: shape === Qan.EdgeStyle.ArrowOpen || shape === Qan.EdgeStyle.CircleOpen
                                     || shape === Qan.EdgeStyle.RectOpen
        readonly property bool arrow: shape === Qan.EdgeStyle.Arrow || shape === Qan.EdgeStyle.ArrowOpen
        visible: shape !== Qan.EdgeStyle.None
        x: at.x
        y: at.y
        rotation: Math.atan2(at.y - from.y, at.x - from.x) * 180 / Math.PI
        Shape {
            visible: endShape.arrow
            ShapePath {
                strokeColor: template.lineColor
                strokeWidth: 1
                fillColor: endShape.open ? "transparent" : template.lineColor
                startX: 0; startY: 0
                PathLine { x: -8; y: -4 }
                PathLine { x: -8; y: 4 }
                PathLine { x: 0; y: 0 }
            }
        }
        Rectangle {
            visible: !endShape.arrow
            x: -8; y: -4
            width: 8; height: 8
            radius: endShape.shape === Qan.EdgeStyle.Circle || endShape.shape === Qan.EdgeStyle.CircleOpen ? 4 : 0
            color: endShape.open ? "transparent" : template.lineColor
            border.color: template.lineColor
        }
    }

    EndShape {
        objectName: "dstShape"
        shape: template.edgeItem !== null ? template.edgeItem.dstShape : Qan.EdgeStyle.None
        at: template.p2
        from: template.c2
    }
    EndShape {
        objectName: "srcShape"
        shape: template.edgeItem !== null ? template.edgeItem.srcShape : Qan.EdgeStyle.None
        at: template.p1
        from: template.c1
    }

    Text {
        objectName: "edgeLabel"
        visible: text !== ""
        text: template.edgeItem !== null && template.edgeItem.edge !== null ? template.edgeItem.edge.label : ""
        x: (template.p1.x + template.p2.x) / 2 + 4
        y: (template.p1.y + template.p2.y) / 2 - height / 2
        font.pointSize: 9
        color: template.lineColor.hslLightness < 0.5 ? template.lineColor : Qt.darker(template.lineColor, 2)
    }
}
