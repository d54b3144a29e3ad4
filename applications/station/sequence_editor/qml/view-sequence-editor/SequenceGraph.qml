import QtQuick 2.15
import App 1.0
import GraphKit 1.0 as Qan

// The graph view of the editor page: the drawing of the open sequence
// ("sequenceGraph", redrawn by the editor), where steps are selected and
// step tiles are dropped.
Qan.GraphView {
    id: graphView

    // The selected step's record and id; null and empty when none is selected.
    property var selectedStepInfo: null
    property string selectedNodeUid: ""

    // A step was double-clicked: its parameters are to be edited.
    signal stepEditionClicked()
    signal graphBackgroundClicked()

    function getSelectedNodes() {
        return sequenceGraph.selectedNodes
    }

    function isStartOrEndNode(node) {
        return node !== null && node !== undefined
               && (node.uuid === AppData.C_seqInStep || node.uuid === AppData.C_seqOutStep)
    }

    function clearStepSelection() {
        selectedStepInfo = null
        selectedNodeUid = ""
        graphBackgroundClicked()
        sequenceGraph.clearSelection()
    }

    // Takes the editor's selected step; true when a step is selected.
    function takeEditorSelection() {
        var info = editor.getSelectedStepInfo()
        if (!info)
            return false
        selectedNodeUid = editor.getSelectedNodeUid()
        selectedStepInfo = info
        return true
    }

    navigable: true
    zoomMin: 0.1
    zoomMax: 3
    grid.visible: false

    graph: CustomGraph {
        id: sequenceGraph
        objectName: "sequenceGraph"

        Component.onCompleted: {
            defaultEdgeStyle.lineType = AppData.C_graphEdgeType
            defaultEdgeStyle.dstShape = AppData.C_graphEdgeDstShape
            defaultEdgeStyle.srcShape = AppData.C_graphEdgeSrcShape
            defaultEdgeStyle.lineWidth = AppData.C_grapEdgeLineSize
            defaultEdgeStyle.lineColor = AppData.C_grapEdgeLineColor
        }

        onNodeClicked: function(node, pos) {
            if (graphView.isStartOrEndNode(node))
                graphView.clearStepSelection()
            else
                graphView.takeEditorSelection()
        }
        onNodeDoubleClicked: function(node, pos) {
            if (graphView.isStartOrEndNode(node)) {
                graphView.clearStepSelection()
                return
            }
            graphView.takeEditorSelection()
            if (!editor.graphMinified)
                graphView.stepEditionClicked()
        }
    }

    onClicked: clearStepSelection()

    EditorToolBar {
        id: editorToolBar
        objectName: "editorToolBar"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: graphView.width - 40
        z: 10
        view: graphView
        selectedNodeUid: graphView.selectedNodeUid
        onEditClicked: graphView.stepEditionClicked()
    }

    Connections {
        target: editor
        function onSigSequenceUpdated() {
            // The selected step went with the last edit.
            if (graphView.selectedNodeUid !== "" && !editor.getSelectedStepInfo()) {
                graphView.selectedStepInfo = null
                graphView.selectedNodeUid = ""
            }
        }
    }

    Component.onCompleted: editor.drawGraph()
}
