import QtQuick 2.15
import GraphKit 1.0 as Qan

// The kit's default edge: the line of its style, with its label.
Qan.EdgeItem {
    id: edgeItem

    Qan.EdgeTemplate {
        anchors.fill: parent
        edgeItem: edgeItem
    }
}
