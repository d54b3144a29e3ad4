import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a vision step: the camera tool that runs the actions'
// programs, and whether the run goes on after a NOK action. A vision
// step runs its actions in order and uses neither a positioning tool nor
// a bit/socket tray; its actions list is the view's.
ItemStepParametersBase {
    id: root

    stepRequiresMedia: true
    stepUsesTemplateMode: true
    stepShowsRightPanel: true
    implicitHeight: column.implicitHeight

    Component.onCompleted: {
        if (!currentNode)
            return
        editor.setSelectedStepInfoData(NodeConstants.C_SequenceTypeFieldName, "sequential")
        root.chooseTool(NodeConstants.C_ToolsPositioningFieldName, "")
        root.chooseTool(NodeConstants.C_ToolsBitSocketFieldName, "")
        if (currentNode.containsValue(NodeConstants.C_ContinueOnNokFieldName))
            continueOnNok.checked = root.nodeValue(NodeConstants.C_ContinueOnNokFieldName, true) === true
        else
            editor.setSelectedStepInfoData(NodeConstants.C_ContinueOnNokFieldName, continueOnNok.checked)
        root.finishLoading()
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            objectName: "toolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolKey: NodeConstants.C_ToolFieldName
            toolType: AppData.C_toolTypeVision
            redIfEmpty: true
            //% "Tool"
            title: qsTrId("TighteningStepParameters_Tool")
        }

        UiCheckBox {
            id: continueOnNok
            objectName: "continueOnNokCheckBox"
            checked: true
            //% "Continue on NOK"
            text: qsTrId("TighteningStepParameters_Continue_on_NOK")
            onClicked: editor.setSelectedStepInfoData(NodeConstants.C_ContinueOnNokFieldName, checked)
        }
    }
}
