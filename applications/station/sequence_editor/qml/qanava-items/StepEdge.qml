import QtQuick 2.15
import GraphKit 1.0 as Qan

// A chain link of the sequence drawing. A step tile dropped on it (a drag
// with the key "step") is inserted after the edge's source step.
Qan.EdgeItem {
    id: edgeItem

    // The drawing gives an edge its level right after making it, and the
    // level tells no change: it is read whenever a drag comes.
    function takesSteps() {
        return edge !== null && edge.level === 0 && acceptDrops
    }

    draggable: false

    Qan.EdgeTemplate {
        anchors.fill: parent
        edgeItem: edgeItem
    }

    Rectangle {
        id: dropZone
        objectName: "stepDropZone"
        x: -100
        y: 10
        width: 200
        height: 80
        color: "transparent"
        opacity: 0.6
        radius: 5

        Image {
            id: dropIcon
            objectName: "stepDropIcon"
            anchors.fill: parent
            anchors.margins: 5
            source: "qrc:/icons/drop_icon.png"
            fillMode: Image.PreserveAspectFit
            visible: false
        }

        DropArea {
            id: dropArea
            objectName: "stepDropArea"
            anchors.fill: parent
            enabled: edgeItem.acceptDrops
            keys: ["step"]

            function reset() {
                dropIcon.visible = false
                dropZone.color = "transparent"
            }

            onEntered: {
                if (!edgeItem.takesSteps()) {
                    drag.accepted = false
                    return
                }
                dropIcon.visible = true
                dropZone.color = "grey"
            }
            onExited: reset()
            // The new step redraws the graph, and so replaces this edge:
            // it is added once the drop is over, not within its handler.
            onDropped: {
                reset()
                if (!edgeItem.takesSteps() || !drag.source)
                    return
                var afterId = edgeItem.edge.sourceUuid
                var type = drag.source.title
                Qt.callLater(function() { editor.addStep(afterId, type) })
            }
        }
    }
}
