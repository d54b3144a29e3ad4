import QtQuick 2.15

// The frame of a selected node of the topology drawing: it grows in with a
// small overshoot when the node is selected and goes at once when it is
// not, so that from the first frame after a click only the node just
// picked looks selected (a former frame fading out beside the new one read
// as two selected nodes). Round nodes (as wide as high) get a round frame.
Rectangle {
    id: frame

    property var graph: null
    property var nodeItem: null
    // Told by the graph; the frame shows and hides itself.
    property bool selected: false
    property real selectionRadius: 4

    readonly property bool isRound: nodeItem !== null && nodeItem.width === nodeItem.height

    anchors.fill: parent
    anchors.margins: -3
    color: "transparent"
    border.width: 3
    border.color: graph ? graph.selectionColor : "darkblue"
    visible: false
    opacity: 0
    scale: 0.99
    state: "UNSELECTED"
    z: -1

    states: [
        State {
            name: "UNSELECTED"
            PropertyChanges { target: frame; opacity: 0; scale: 0.99 }
        },
        State {
            name: "SELECTED"
            PropertyChanges { target: frame; opacity: 0.8; scale: 1 }
        }
    ]
    transitions: [
        Transition {
            to: "SELECTED"
            ParallelAnimation {
                NumberAnimation { property: "opacity"; duration: 300 }
                NumberAnimation { property: "scale"; duration: 300; easing.type: Easing.OutBack; easing.overshoot: 30 }
            }
        }
    ]

    onSelectedChanged: {
        if (selected) {
            radius = isRound ? height / 2 : selectionRadius
            visible = true
            state = "SELECTED"
        } else {
            state = "UNSELECTED"
            visible = false
        }
    }
}
