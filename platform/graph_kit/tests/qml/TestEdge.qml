import QtQuick 2.15
import GraphKit 1.0 as Qan

Qan.EdgeItem {
    id: edgeItem
    objectName: "testEdge"

    Qan.EdgeTemplate {
        anchors.fill: parent
        edgeItem: edgeItem
    }
}
