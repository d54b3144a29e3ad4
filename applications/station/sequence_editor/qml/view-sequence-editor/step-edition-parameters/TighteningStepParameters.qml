import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a tightening step: sequence type, tool direction, the
// tightening, positioning and bit/socket tray tools, and whether the run
// goes on after a NOK action. The actions list on the right shows a bit
// column while the step has a tray.
//
// The tool direction is offered only when the tightening tool may loosen,
// and the tray choice only when the tool has a tray; the step's options
// (BeTighteningStep) put the step in line with its tool when asked, so
// they are asked outside bindings, once per tool change.
ItemStepParametersBase {
    id: root

    readonly property bool toolDirectionShown: d.looseningAllowed
    readonly property bool bitSocketShown: d.trayVisible

    stepRequiresMedia: true
    stepUsesTemplateMode: true
    stepShowsRightPanel: true
    implicitHeight: column.implicitHeight

    BeTighteningStep {
        id: options
        objectName: "tighteningStepOptions"
        applicationObject: application
        currentNode: root.currentNode
        onMainToolChanged: d.askOptions()
    }

    QtObject {
        id: d

        property bool looseningAllowed: false
        property bool trayVisible: true
        readonly property string trayName: {
            var tools = root.currentNode ? root.currentNode.toolsUsed : null
            var name = tools ? tools[NodeConstants.C_ToolsBitSocketFieldName] : ""
            return name === undefined || name === null ? "" : String(name)
        }
        // The tray the actions list shows a column for.
        readonly property bool showsTray: trayVisible && trayName !== ""

        function askOptions() {
            trayVisible = options.bitSocketVisible
            looseningAllowed = options.allowLoosening
        }

        function showDirection() {
            var actionType = root.currentNode ? root.currentNode.actionType : ""
            directionSwitch.checked = actionType === "fastening" || actionType === ""
        }

        function requestActionsList() {
            var columns = showsTray
                ? [{ "name": NodeConstants.C_LabelFieldName, "displayName": qsTrId("StepEditionView_Name") },
                   { "name": NodeConstants.C_ProgramFieldName, "displayName": qsTrId("StepEditionView_Program") },
                   //% "Bit Id"
                   { "name": NodeConstants.C_BitIdFieldName, "displayName": qsTrId("StepEditionView_Bit_Id") }]
                : [{ "name": NodeConstants.C_LabelFieldName, "displayName": qsTrId("StepEditionView_Name") },
                   { "name": NodeConstants.C_ProgramFieldName, "displayName": qsTrId("StepEditionView_Program") }]
            var alignments = showsTray ? [Text.AlignLeft, Text.AlignHCenter, Text.AlignHCenter]
                                       : [Text.AlignLeft, Text.AlignHCenter]
            root.requestRightPanelConfiguration("step-edition-parameters/GenericActionsList.qml", {
                "currentNode": root.currentNode,
                "dataModel": columns,
                // Room for the program column's title in either language.
                "columnWidthModel": showsTray ? ["40%", "30%", "30%"] : ["65%", "35%"],
                "headerAlignmentModel": alignments,
                "itemsAlignmentModel": alignments
            })
        }

        function load() {
            if (!root.currentNode)
                return
            // The key always exists: nothing stored reads as sequential.
            var sequenceType = root.nodeValue(NodeConstants.C_SequenceTypeFieldName, "")
            sequenceTypeSwitch.checked = sequenceType === "sequential" || sequenceType === ""
            writeSequenceType()

            if (root.currentNode.containsValue(NodeConstants.C_ContinueOnNokFieldName))
                continueOnNok.checked = root.nodeValue(NodeConstants.C_ContinueOnNokFieldName, true) === true
            else
                editor.setSelectedStepInfoData(NodeConstants.C_ContinueOnNokFieldName, continueOnNok.checked)

            if (root.currentNode.actionType === "")
                root.writeActionType("fastening")
            showDirection()
            askOptions()
            requestActionsList()
            root.finishLoading()
        }

        function writeSequenceType() {
            editor.setSelectedStepInfoData(NodeConstants.C_SequenceTypeFieldName,
                                           sequenceTypeSwitch.checked ? "sequential" : "non-sequential")
        }

        onShowsTrayChanged: {
            if (root.isLoaded)
                requestActionsList()
        }
    }

    Connections {
        target: root.currentNode
        function onSigNodeDataChanged() {
            d.showDirection()
        }
    }

    Component.onCompleted: d.load()

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        Row {
            spacing: Style.baseWidth

            UiLabel {
                anchors.verticalCenter: parent.verticalCenter
                //% "Sequence type:"
                text: qsTrId("TighteningStepParameters_Sequence_type_")
            }
            UiSwitch {
                id: sequenceTypeSwitch
                objectName: "sequenceTypeSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: true
                //% "Not sequential"
                leftText: qsTrId("TighteningStepParameters_Not_sequential")
                //% "Sequential"
                rightText: qsTrId("TighteningStepParameters_Sequential")
                onToggled: d.writeSequenceType()
            }
        }

        Row {
            objectName: "toolDirectionRow"
            spacing: Style.baseWidth
            visible: root.toolDirectionShown

            UiLabel {
                anchors.verticalCenter: parent.verticalCenter
                //% "Tool direction:"
                text: qsTrId("TighteningStepParameters_Tool_direction_")
            }
            UiSwitch {
                id: directionSwitch
                objectName: "toolDirectionSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: true
                //% "Loosening"
                leftText: qsTrId("TighteningStepParameters_Loosening")
                //% "Fastening"
                rightText: qsTrId("TighteningStepParameters_Fastening")
                onToggled: root.writeActionType(checked ? "fastening" : "loosening")
            }
        }

        StepToolSelector {
            objectName: "toolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolKey: NodeConstants.C_ToolFieldName
            toolType: AppData.C_toolTypeTightening
            redIfEmpty: true
            //% "Tool"
            title: qsTrId("TighteningStepParameters_Tool")
            onToolChosen: options.setTighteningToolUuid()
        }

        StepToolSelector {
            objectName: "positioningSelector"
            width: parent.width
            currentNode: root.currentNode
            toolKey: NodeConstants.C_ToolsPositioningFieldName
            toolType: AppData.C_toolTypePositioning
            //% "Positioning"
            title: qsTrId("TighteningStepParameters_Positioning")
            // The remembered values of the last edited action belong to the tool before.
            onToolChosen: editor.saveLastActionValues({})
        }

        StepToolSelector {
            objectName: "bitSocketSelector"
            width: parent.width
            visible: root.bitSocketShown
            currentNode: root.currentNode
            toolKey: NodeConstants.C_ToolsBitSocketFieldName
            toolType: AppData.C_toolTypeBitSocket
            //% "Bit Socket Tray"
            title: qsTrId("TighteningStepParameters_Bit_Socket_Tray")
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
