import QtQuick 2.15
import GraphKit 1.0 as Qan
import Station.Controls 1.0

// A driver or a channel link of the topology drawing: a small circle with
// its picture and its title. A click on a driver shows its parameters; a
// click on a channel link offers nothing in the pane (a double click on it
// opens the channel connections, handled by the configuration page).
Qan.NodeItem {
    id: nodeItem

    readonly property var link: node

    width: typeof topology !== "undefined" ? topology.productImageSize : 96
    height: width
    resizable: false
    draggable: false
    droppable: false
    acceptDrops: false

    Rectangle {
        objectName: "devLinkCircle"
        anchors.fill: parent
        radius: width / 2
        color: Style.widgetBackgroundColorLighter

        Image {
            objectName: "devLinkPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.15
            width: parent.width * 0.4
            height: parent.height * 0.35
            fillMode: Image.PreserveAspectFit
            source: nodeItem.link ? nodeItem.link.image : ""
        }
        Text {
            objectName: "devLinkTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.55
            width: parent.width * 0.8
            height: parent.height * 0.2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 6
            font.pixelSize: Style.baseHeight * 2
            font.family: Style.fontFamily
            // Small on the pale circle: deep and bold enough to read.
            font.bold: true
            color: Style.widgetBackgroundColorDarker
            text: nodeItem.link ? nodeItem.link.title : ""
        }
    }

    onNodeClicked: {
        if (typeof topology === "undefined" || !nodeItem.link)
            return
        if (nodeItem.link.type === "link") {
            topology.selection = "channels"
            topology.edit = false
        } else {
            topology.editNode(nodeItem.link.uuid)
            topology.edit = true
        }
    }
}
