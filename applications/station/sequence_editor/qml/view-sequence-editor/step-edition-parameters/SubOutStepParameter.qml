import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "step_form_rules.js" as Rules

// The form of a sub-sequence exit: the step the run goes on with after the
// sub-sequence. Choosing it redraws the exit's link in the graph.
ItemStepParametersBase {
    id: root

    implicitHeight: destination.implicitHeight

    QtObject {
        id: d

        property var choices: []

        function storedDestination() {
            var data = root.currentNode ? root.currentNode.nodeData : null
            if (!data || !data.hasOwnProperty(NodeConstants.C_DestinationFieldName))
                return undefined
            var value = data[NodeConstants.C_DestinationFieldName]
            return value === undefined || value === null ? "" : String(value)
        }

        function indexOf(uuid) {
            for (var i = 0; i < choices.length; ++i) {
                if (choices[i].value === uuid)
                    return i
            }
            return -1
        }

        // Rebuilds the list and shows the stored destination; a destination
        // stored empty takes the first step at once.
        function reload() {
            choices = Rules.stepChoices(editor.getAllSteps())
            if (storedDestination() === "" && choices.length > 0)
                write(choices[0].value)
            destination.currentIndex = indexOf(storedDestination())
        }

        function write(uuid) {
            if (root.writeNodeData(NodeConstants.C_DestinationFieldName, uuid))
                editor.updateLinkout(editor.getSelectedNodeUid())
        }
    }

    onVisibleChanged: {
        if (visible)
            d.reload()
    }
    onCurrentNodeChanged: d.reload()
    Component.onCompleted: {
        d.reload()
        root.finishLoading()
    }

    UiComboBox {
        id: destination
        objectName: "stepDestinationCombo"
        width: parent.width
        //% "Step destination"
        title: qsTrId("SubOutStepParameter_Step_destination")
        model: d.choices
        // Shown again by the box whenever the list is rebuilt.
        presetValue: {
            var stored = d.storedDestination()
            return stored === undefined || stored === "" ? undefined : stored
        }
        onActivated: {
            if (index >= 0 && index < d.choices.length)
                d.write(d.choices[index].value)
        }
    }
}
