import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a variables extractor step: the variable the pieces are cut
// from, and the list of extractions, each of which stores one piece of it
// in a variable of its own. The extractions are stored as the JSON text of
// their objects.
ItemStepParametersBase {
    id: root

    // The operators an extraction may use.
    //% "From position to position"
    readonly property var conditionsList: [{ "text": qsTrId("ExtractorStepParameters_From_to"), "value": "from-to" }]
    readonly property alias extractionsList: extractions

    implicitHeight: Math.max(source.implicitHeight, 40 * Style.baseHeight)

    QtObject {
        id: d

        property bool completed: false

        // The stored extractions, whether kept as JSON text or as an array.
        function storedExtractions() {
            var stored = root.nodeValue(NodeConstants.C_ActionsFieldName, undefined)
            if (stored === undefined || stored === null || stored === "")
                return null
            if (typeof stored === "string") {
                try {
                    stored = JSON.parse(stored)
                } catch (error) {
                    console.warn("ExtractorStepParameters: stored extractions are no JSON text:", error)
                    return null
                }
            }
            return Array.isArray(stored) ? stored : null
        }

        function load() {
            if (!completed || !root.currentNode)
                return
            var stored = storedExtractions()
            if (stored !== null) {
                extractions.initActionsModel(stored)
                source.setParameter(root.nodeValue("extractFrom", ""))
            } else {
                extractions.initActionsModel([])
                source.setParameter("")
            }
            root.finishLoading()
        }

        function save() {
            root.saveWhenLoaded(function () {
                if (!root.currentNode)
                    return
                root.currentNode.setNodeData("extractFrom", source.currentText)
                root.currentNode.setNodeData(NodeConstants.C_ActionsFieldName,
                                             JSON.stringify(extractions.getActionsModel()))
                editor.checkProjectModified()
            })
        }
    }

    onCurrentNodeChanged: d.load()
    Component.onCompleted: {
        d.completed = true
        d.load()
    }

    UiSaveInVariableItem {
        id: source
        objectName: "extractorSourceChooser"
        anchors.left: parent.left
        anchors.top: parent.top
        width: parent.width * 0.4
        //% "Source variable"
        title: qsTrId("ExtractorStepParameters_Source_variable")
        onActivated: d.save()
    }

    ExtractorActionsList {
        id: extractions
        objectName: "extractorActionsList"
        anchors.left: source.right
        anchors.leftMargin: 2 * Style.baseWidth
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        currentNode: root.currentNode
        conditionsList: root.conditionsList
        onSigSaveActions: d.save()
    }
}
