import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/view-sequence-editor"

// The editor page's graph view, and a step tile dragged as the steps
// toolbar drags it.
Window {
    width: 1000
    height: 800
    visible: true

    // The graph view comes as the editor page does, once the window is up.
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        active: false
        sourceComponent: SequenceGraph {
            objectName: "graphView"
        }
    }

    Rectangle {
        id: tile
        objectName: "stepTile"

        property string title: "tightening"
        property var dragKeys: ["step"]

        x: 900
        y: 700
        z: 10
        width: 40
        height: 40
        color: "steelblue"
        Drag.active: tileMouse.drag.active
        Drag.keys: dragKeys
        Drag.hotSpot.x: 20
        Drag.hotSpot.y: 20

        MouseArea {
            id: tileMouse
            anchors.fill: parent
            drag.target: tile
            onReleased: tile.Drag.drop()
        }
    }
}
