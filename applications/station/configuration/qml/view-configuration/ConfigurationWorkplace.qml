import QtQuick 2.15
import Station.Controls 1.0
import "../workplace"

// The workplace configuration page: the topology drawing at the left and,
// beside it, the parameters of the selected element while the editor is in
// edit mode, else the products that can be added. A double click on a
// channel-link node opens the channel connections of its device and tool.
Item {
    id: page
    objectName: "ConfigurationWorkplace"

    readonly property alias connectionPopup: connectionPopup
    readonly property alias workplace: workplaceView

    function openConnections(node) {
        topology.updateIoLinksModel(node.leftUuid, node.rightUuid)
        connectionPopup.setLeftName(node.leftName)
        connectionPopup.setRightName(node.rightName)
        connectionPopup.open()
    }

    // The configuration screen commits what is pending before it saves or shows another tab.
    function commitPending() {
        parametersPane.commitPending()
    }

    Component.onCompleted: application.initializeTopologyGraph()
    Component.onDestruction: topology.clearTopology()

    PopupEditConnection {
        id: connectionPopup
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: graphTile
            objectName: "workplaceGraphTile"
            width: parent.width - rightColumn.width - parent.spacing
            height: parent.height

            Workplace {
                id: workplaceView
                objectName: "workplaceView"
                anchors.fill: parent
                workplaceName: "graph"
                zoom: Style.workspaceGraphZoomFactor
                enableDragX: false
                onSigOnNodeClicked: parametersPane.selectedNodeUuid = node.uuid
                onSigOnNodeDoubleClicked: {
                    if (node.uuid === "IONODE")
                        page.openConnections(node)
                }
            }
        }

        Item {
            id: rightColumn
            width: Style.workspaceGraphRightColumnWidth
            height: parent.height

            RightPaneParameters {
                id: parametersPane
                anchors.fill: parent
                visible: topology.edit
            }
            RightPaneProductsList {
                id: productsPane
                anchors.fill: parent
                visible: !topology.edit
            }
        }
    }
}
