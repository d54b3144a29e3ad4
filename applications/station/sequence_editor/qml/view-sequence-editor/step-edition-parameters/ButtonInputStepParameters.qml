import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "user_input_rules.js" as Rules

// The form of a button input step: one button per choice the operator
// has, and the variable that receives the pressed button's text.
ItemStepParametersBase {
    id: root

    readonly property alias buttonsList: buttonsList

    // The operator's instructions are edited as direct media.
    stepRequiresMedia: true
    implicitHeight: 60 * Style.baseHeight

    QtObject {
        id: d

        function load() {
            var actions = Rules.storedActions(root.currentNode)
            if (actions !== null) {
                buttonsList.initActionsModel(actions)
                var saveInValue = root.nodeValue("saveIn", "")
                saveIn.setParameter(saveInValue === undefined || saveInValue === null ? "" : String(saveInValue))
            } else {
                saveIn.setParameter("")
            }
            root.finishLoading()
        }

        function save() {
            root.saveWhenLoaded(function () {
                var node = root.currentNode
                node.setNodeData("saveIn", saveIn.currentText)
                node.setNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(buttonsList.getActionsModel()))
                editor.checkProjectModified()
            })
        }
    }

    // Loaded once, as soon as the step is known.
    onCurrentNodeChanged: {
        if (currentNode && !isLoaded)
            d.load()
    }
    Component.onCompleted: {
        if (currentNode && !isLoaded)
            d.load()
    }

    UiSaveInVariableItem {
        id: saveIn
        objectName: "saveInVariable"
        anchors.top: parent.top
        anchors.left: parent.left
        width: parent.width * 0.4
        onActivated: d.save()
    }

    ButtonInputActionsList {
        id: buttonsList
        objectName: "buttonInputActionsList"
        anchors.top: parent.top
        anchors.left: saveIn.right
        anchors.leftMargin: Style.defMargin
        anchors.right: parent.right
        height: root.height
        currentNode: root.currentNode
        onSigSaveActions: d.save()
    }
}
