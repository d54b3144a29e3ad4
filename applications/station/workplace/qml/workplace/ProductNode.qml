import QtQuick 2.15
import App 1.0
import GraphKit 1.0 as Qan
import Station.Controls 1.0
import Station.Workplace 1.0

// A device or a tool of the topology drawing: its card, and over the top
// right corner, while it is selected and editable, the buttons to add a
// tool to a device and to delete the element.
Qan.NodeItem {
    id: nodeItem

    readonly property var product: node
    readonly property bool isDevice: product !== null && product.type === "device"

    resizable: false
    draggable: false
    droppable: false
    acceptDrops: false

    BaseNodeWidget {
        objectName: "productNodeCard"
        anchors.fill: parent
        imageSrc: nodeItem.product ? nodeItem.product.image : ""
        borderColor: "#" + (nodeItem.product ? nodeItem.product.color : "000000")
        // An element the station named at its first start reads in its language.
        line1: nodeItem.product ? DefaultTexts.shown(nodeItem.product.title) : ""
        line2: nodeItem.product ? nodeItem.product.description : ""
    }

    Row {
        id: buttons
        objectName: "productNodeButtons"
        anchors.right: parent.right
        anchors.rightMargin: Style.baseHeight
        y: -height / 2
        z: 1
        spacing: Style.baseHeight
        visible: nodeItem.selected && nodeItem.product !== null && !nodeItem.product.isReadOnly

        UiIconButton {
            objectName: "addChildButton"
            width: Style.btSmallSize
            height: Style.btSmallSize
            visible: nodeItem.isDevice
            enabled: typeof topology !== "undefined" && topology.canAddChildren
            iconName: "icon-plus"
            toolTip: qsTrId("_Add")
            onClicked: {
                topology.filterToolsByParent(nodeItem.product.childrenName)
                topology.edit = false
            }
        }
        UiIconButton {
            objectName: "deleteNodeButton"
            width: Style.btSmallSize
            height: Style.btSmallSize
            enabled: nodeItem.product !== null && nodeItem.product.canDelete
            iconName: "icon-trash"
            toolTip: qsTrId("_Delete")
            onClicked: {
                if (nodeItem.isDevice)
                    WorkplaceController.deleteDevice(nodeItem.product.uuid)
                else
                    WorkplaceController.deleteTool(nodeItem.product.uuid)
            }
        }
    }

    onNodeClicked: {
        if (typeof topology === "undefined" || !nodeItem.product)
            return
        topology.selection = nodeItem.product.type
        topology.edit = true
        topology.editNode(nodeItem.product.uuid)
    }
}
