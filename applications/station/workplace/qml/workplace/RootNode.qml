import QtQuick 2.15
import GraphKit 1.0 as Qan
import Station.Controls 1.0

// The station at the left of the topology drawing. A click offers the
// device list in the right-hand pane.
Qan.NodeItem {
    id: nodeItem

    resizable: false
    draggable: false
    droppable: false
    acceptDrops: false

    Rectangle {
        objectName: "rootNodePanel"
        anchors.fill: parent
        radius: Style.baseHeight
        color: Style.widgetBackgroundColorLighter

        Image {
            id: picture
            objectName: "rootNodePicture"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Style.baseHeight
            width: Math.min(12 * Style.baseHeight, parent.width)
            height: width
            fillMode: Image.PreserveAspectFit
            source: nodeItem.node ? nodeItem.node.image : ""
        }
        // Always the station product's name, whatever the kit label says.
        UiLabel {
            objectName: "rootNodeTitle"
            anchors.top: picture.bottom
            anchors.topMargin: Style.baseHeight
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Halvo Corvel®"
        }
    }

    onNodeClicked: {
        if (typeof topology === "undefined" || !nodeItem.node)
            return
        topology.selection = nodeItem.node.type
        topology.edit = false
    }
}
