import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a switch step: the variable whose value chooses the branch,
// and whether its value is compared as text or as a number. The branches
// themselves are edited in the right panel (SwitchActionsList). Changing
// the kind of comparison, even to the one already chosen, starts the
// branches again from the two defaults.
ItemStepParametersBase {
    id: root

    readonly property string alphanumericType: "alphanumericValue"
    readonly property string numericType: "numericValue"
    // The comparison chosen.
    readonly property string conditionType: d.conditionType

    stepShowsRightPanel: true
    implicitHeight: fields.implicitHeight

    QtObject {
        id: d

        property bool completed: false
        // What the form saves, kept apart from the fields so that the save
        // made while the form is destroyed does not read them.
        property string conditionType: root.alphanumericType
        property string variableName: ""

        function load() {
            if (!completed || !root.currentNode)
                return
            var stored = root.currentNode.actionType
            if (stored !== "") {
                var name = root.nodeValue("parameter", "")
                variableName = name === undefined || name === null ? "" : String(name)
                conditionType = stored === root.alphanumericType ? root.alphanumericType : root.numericType
            } else {
                // A new switch compares texts.
                variableName = ""
                conditionType = root.alphanumericType
                root.currentNode.actionType = root.alphanumericType
            }
            variable.setParameter(variableName)
            alphanumericButton.checked = conditionType === root.alphanumericType
            numericButton.checked = !alphanumericButton.checked
            root.finishLoading()
            root.requestRightPanelConfiguration("step-edition-parameters/SwitchActionsList.qml",
                                                { "currentNode": root.currentNode })
        }

        function save() {
            root.saveWhenLoaded(function () {
                if (!root.currentNode)
                    return
                root.currentNode.actionType = conditionType
                root.currentNode.setNodeData("parameter", variableName)
                editor.checkProjectModified()
            })
        }

        // The branches of one kind of comparison mean nothing to the other:
        // the switch gets its default branches and their links again.
        function restartBranches(type) {
            if (!root.isLoaded || !root.currentNode)
                return
            conditionType = type
            root.currentNode.clearActions()
            editor.clearSwitches(editor.getSelectedNodeUid())
            // The stored actions follow the new branches.
            root.currentNode.setNodeData(NodeConstants.C_ActionsFieldName, root.currentNode.actions)
            save()
        }
    }

    onCurrentNodeChanged: d.load()
    Component.onCompleted: {
        d.completed = true
        d.load()
    }
    Component.onDestruction: d.save()

    Column {
        id: fields
        width: parent.width
        spacing: Style.defSpacing

        UiSaveInVariableItem {
            id: variable
            objectName: "switchVariableChooser"
            width: parent.width
            showAll: true
            //% "Source variable"
            title: qsTrId("SwitchStepParameter_Source_variable")
            onActivated: {
                d.variableName = currentText
                d.save()
            }
        }

        Row {
            spacing: 2 * Style.baseWidth

            UiLabel {
                objectName: "switchConditionTypeLabel"
                anchors.verticalCenter: parent.verticalCenter
                //% "Condition type:"
                text: qsTrId("SwitchStepParameter_Condition_type_")
            }
            UiRadioButton {
                id: alphanumericButton
                objectName: "switchAlphanumericButton"
                text: "A B C..."
                onClicked: d.restartBranches(root.alphanumericType)
            }
            UiRadioButton {
                id: numericButton
                objectName: "switchNumericButton"
                checked: false
                text: "1 2 3..."
                onClicked: d.restartBranches(root.numericType)
            }
        }
    }
}
