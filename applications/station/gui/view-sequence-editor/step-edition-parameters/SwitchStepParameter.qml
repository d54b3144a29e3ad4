import QtQuick 2.15
import App 1.0
import "qrc:/widgets"

// The form of a switch step: the variable whose value chooses the branch,
// and whether its value is compared as text or as a number. The branches
// themselves are edited in the right panel (SwitchActionsList). Changing
// the kind of comparison, even to the one already chosen, starts the
// branches again from the two defaults.
ItemStepParametersBase {
    id: root

    readonly property string alphanumericType: "alphanumericValue"
    readonly property string numericType: "numericValue"
    // The comparison the form shows.
    readonly property string conditionType: numericButton.checked ? numericType : alphanumericType

    stepShowsRightPanel: true
    implicitHeight: fields.implicitHeight

    QtObject {
        id: d

        property bool completed: false

        function load() {
            if (!completed || !root.currentNode)
                return
            var stored = root.currentNode.actionType
            if (stored !== "") {
                variable.setParameter(root.nodeValue("parameter", ""))
                alphanumericButton.checked = stored === root.alphanumericType
                numericButton.checked = !alphanumericButton.checked
            } else {
                // A new switch compares texts.
                variable.setParameter("")
                alphanumericButton.checked = true
                numericButton.checked = false
                root.currentNode.actionType = root.alphanumericType
            }
            root.finishLoading()
            root.requestRightPanelConfiguration("step-edition-parameters/SwitchActionsList.qml",
                                                { "currentNode": root.currentNode })
        }

        function save() {
            root.saveWhenLoaded(function () {
                if (!root.currentNode)
                    return
                root.currentNode.actionType = root.conditionType
                root.currentNode.setNodeData("parameter", variable.currentText)
                editor.checkProjectModified()
            })
        }

        // The branches of one kind of comparison mean nothing to the other:
        // the switch gets its default branches and their links again.
        function restartBranches() {
            if (!root.isLoaded || !root.currentNode)
                return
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
            title: qsTrId("SwitchStepParameter_Source_variable")
            onActivated: d.save()
        }

        Row {
            spacing: 2 * Style.baseWidth

            UiLabel {
                objectName: "switchConditionTypeLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("SwitchStepParameter_Condition_type_")
            }
            UiRadioButton {
                id: alphanumericButton
                objectName: "switchAlphanumericButton"
                text: "A B C..."
                onClicked: d.restartBranches()
            }
            UiRadioButton {
                id: numericButton
                objectName: "switchNumericButton"
                checked: false
                text: "1 2 3..."
                onClicked: d.restartBranches()
            }
        }
    }
}
