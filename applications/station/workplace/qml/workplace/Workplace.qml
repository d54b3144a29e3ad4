import QtQuick 2.15
import App 1.0
import GraphKit 1.0 as Qan
import Station.Controls 1.0

// The topology graph view of the configuration page and of the
// maintenance workspace: the editor finds its graph by workplaceName and
// draws the station into it. Navigation pans but never zooms; the page
// chooses the zoom and may forbid horizontal dragging.
Item {
    id: workplace

    property string workplaceName: "graph"
    property alias enableDragX: graphView.dragHorizontally
    property alias zoomMax: graphView.zoomMax
    property alias zoomMin: graphView.zoomMin
    property alias zoom: graphView.zoom
    readonly property alias graph: topologyGraph
    readonly property alias view: graphView

    signal sigOnNodeClicked(var node)
    signal sigOnNodeDoubleClicked(var node)

    Qan.GraphView {
        id: graphView
        objectName: "workplaceGraphView"
        anchors.fill: parent
        clip: true
        navigable: true
        zoomable: false
        grid.visible: false

        graph: CustomGraph {
            id: topologyGraph
            objectName: workplace.workplaceName
            selectionColor: Style.paletteColorMediumBlue
            selectionDelegate: Component {
                SelectionOnNode {
                    selectionRadius: 1.5 * Style.baseHeight
                }
            }

            Component.onCompleted: {
                defaultEdgeStyle.lineType = AppData.C_graphEdgeType
                defaultEdgeStyle.dstShape = AppData.C_graphEdgeDstShape
                defaultEdgeStyle.srcShape = AppData.C_graphEdgeSrcShape
                defaultEdgeStyle.lineWidth = AppData.C_grapEdgeLineSize
                defaultEdgeStyle.lineColor = AppData.C_grapEdgeLineColor
            }

            onNodeClicked: function(node, pos) { workplace.sigOnNodeClicked(node) }
            onNodeDoubleClicked: function(node, pos) { workplace.sigOnNodeDoubleClicked(node) }
        }

        onClicked: {
            if (typeof topology === "undefined")
                return
            topology.selection = ""
            // Unless the pane still shows the parameters of the element
            // picked last, it is about no node now: none looks selected.
            if (!topology.edit)
                topologyGraph.clearSelection()
        }
    }
}
