import QtQuick 2.15

// The frame around a selected node, in the graph's selection colour and weight.
Rectangle {
    property var graph: null
    property var nodeItem: null

    readonly property real weight: graph ? graph.selectionWeight : 3

    x: -weight
    y: -weight
    width: nodeItem ? nodeItem.width + 2 * weight : 0
    height: nodeItem ? nodeItem.height + 2 * weight : 0
    color: "transparent"
    radius: 4
    border.width: weight
    border.color: graph ? graph.selectionColor : "darkblue"
}
