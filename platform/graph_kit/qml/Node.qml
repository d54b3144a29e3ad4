import QtQuick 2.15
import GraphKit 1.0 as Qan

// The kit's default node: a framed box with the node's label.
Qan.NodeItem {
    id: nodeItem

    width: 100
    height: 45

    Rectangle {
        anchors.fill: parent
        color: nodeItem.node && nodeItem.node.style ? nodeItem.node.style.backColor : "white"
        border.color: nodeItem.node && nodeItem.node.style ? nodeItem.node.style.borderColor : "black"
        border.width: nodeItem.node && nodeItem.node.style ? nodeItem.node.style.borderWidth : 1
        radius: nodeItem.node && nodeItem.node.style ? nodeItem.node.style.backRadius : 4
    }
    Text {
        anchors.centerIn: parent
        width: parent.width - 8
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: nodeItem.node ? nodeItem.node.label : ""
    }
}
