import QtQuick 2.15
import Station.Controls 1.0
import "../workplace"
import Station.Workplace 1.0

// The maintenance page's view of the workspace: the topology graph on the
// left and, on the right, the maintenance panel that the plug-in of the
// picked device or tool provides. Until a panel shows, the right tile says
// what brings one, or that the picked element has none.
Item {
    id: maintenanceWorkspace

    readonly property string panelResourceName: "maintenance_panel.qml"
    // The node picked last ({uuid, type}); only its panel is ever shown.
    property var selectedNode: null
    readonly property Item maintenancePanel: d.panel

    QtObject {
        id: d
        property Item panel: null
        // The picked element's plug-in answered that it has no panel.
        property bool noPanel: false

        function destroyPanel() {
            if (panel) {
                panel.destroy()
                panel = null
            }
        }
    }

    function selectNode(node) {
        selectedNode = node
        d.noPanel = false
        d.destroyPanel()
        if (node)
            WorkplaceController.getPluginResource(node.uuid, panelResourceName)
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: graphTile
            objectName: "maintenanceGraphTile"
            width: parent.width - panelTile.width - parent.spacing
            height: parent.height

            // Named apart from its graph ("maintenanceGraph"), which the
            // station finds by name to draw the workspace in it.
            Workplace {
                id: maintenanceGraph
                objectName: "maintenanceWorkplace"
                anchors.fill: parent
                workplaceName: "maintenanceGraph"
                enableDragX: false
                zoom: Style.workspaceGraphZoomFactor
                onSigOnNodeClicked: maintenanceWorkspace.selectNode(node)
                Component.onCompleted: WorkplaceController.initializeMaintenanceGraph()
            }
        }

        UiTile {
            id: panelTile
            objectName: "maintenancePanelTile"
            width: Style.workspaceGraphRightColumnWidth
            height: parent.height

            UiLabel {
                objectName: "maintenancePanelHint"
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: !d.panel && (!maintenanceWorkspace.selectedNode || d.noPanel)
                text: d.noPanel
                      //% "This element has no maintenance panel."
                      ? qsTrId("MaintenanceWorkspace_No_panel")
                      //% "Choose a device or a tool in the drawing: its maintenance panel shows here."
                      : qsTrId("MaintenanceWorkspace_Choose_an_element")
            }
        }
    }

    Connections {
        target: WorkplaceController

        function onLetPluginResource(objectId, resourceName, resourceContent) {
            // Answers come for every resource request of the station; a late
            // answer for a node picked before is not this view's any more.
            if (!selectedNode || String(objectId) !== String(selectedNode.uuid)
                    || resourceName !== panelResourceName)
                return
            if (!resourceContent) {
                d.noPanel = true
                return
            }
            d.destroyPanel()
            var panel = null
            try {
                panel = Qt.createQmlObject(resourceContent, panelTile, "maintenancePanel")
            } catch (error) {
                console.warn("The maintenance panel of", objectId, "cannot be shown:", error.message)
                return
            }
            panel.x = Qt.binding(function() { return panelTile.margins })
            panel.y = Qt.binding(function() { return panelTile.margins / 2 })
            // The same margin on both sides: the panel's fields and buttons
            // end clear of the tile's right edge.
            panel.width = Qt.binding(function() { return panelTile.width - 2 * panel.x })
            panel.height = Qt.binding(function() { return panelTile.height - panel.y - Style.brandCorner.height })
            d.panel = panel
        }
    }
}
