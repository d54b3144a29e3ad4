import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import Station.Production 1.0

// The step tile of the production page: the current step's name, the
// previous, current and next steps, and the step amend or sequence rework
// button, both for holders of the right Z.
UiTile {
    id: root
    objectName: "ProdTileStep"

    readonly property var runner: typeof sequencer !== "undefined" && sequencer ? sequencer : null
    readonly property var sequence: runner && runner.currentSequence ? runner.currentSequence : null
    readonly property var step: sequence && sequence.currentStep ? sequence.currentStep : null
    readonly property var nextStepInfo: sequence ? sequence.nextStepInfo : null
    readonly property string functionMode: runner ? runner.functionMode : ""
    readonly property bool inRework: runner !== null && functionMode === runner.C_functionModeSequenceRework
    readonly property bool inAmend: runner !== null && functionMode === runner.C_functionModeStepAmend

    readonly property string stepTitle: !step ? ""
                                        : step.info !== "" ? step.name + " - " + step.info : step.name

    // Read again whenever the step, the function mode or the logged-in user changes.
    readonly property bool userMayRework: { d.userRevision; return d.allowed(AppRights.C_usRework) }
    readonly property bool amendVisible: userMayRework && step !== null && !inRework && step.isAmendableStep()
    readonly property bool reworkVisible: userMayRework && step !== null && inRework && step.isReworkableStep()
    readonly property bool reworkEnabled: step !== null && (step.isSkippableReworkStep() || !nextStepInfo)

    color: !sequence ? Style.backgroundColor
         : sequence.sequenceStatus === "success" ? Style.velmarVert
         : sequence.sequenceStatus === "failure" ? Style.velmarRouge
         : Style.backgroundColor
    margins: Style.defMargin
    height: column.height + 2 * margins

    QtObject {
        id: d

        property int userRevision: 0
        readonly property real bigSize: Style.prodTiles.buttonSize
        readonly property real boxesWidth: previousBox.width + currentBox.width + nextBox.width
        readonly property real arrowWidth: Math.max(0, (navigationRow.width - boxesWidth) / 2)

        function allowed(right) {
            return typeof accessControlManager !== "undefined" && accessControlManager
                    ? accessControlManager.isLoggedUserAllowed(right) : false
        }
    }

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.userRevision++ }
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.prodTiles.rowSpacing

        Text {
            objectName: "stepTitle"
            width: parent.width
            text: root.stepTitle
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font: Style.prodTiles.titleFont
            color: Style.prodTiles.foregroundColor
        }

        Row {
            id: navigationRow
            objectName: "navigationRow"
            width: parent.width - (amendButton.visible || reworkButton.visible
                                   ? d.bigSize + 2 * Style.baseWidth : 0)
            height: d.bigSize

            UiStepNavigationBox {
                id: previousBox
                objectName: "previousStepBox"
                anchors.verticalCenter: parent.verticalCenter
                stepInfo: root.sequence ? root.sequence.previousStepInfo : null
            }
            UiNavigationArrow {
                objectName: "previousArrow"
                anchors.verticalCenter: parent.verticalCenter
                width: d.arrowWidth
                showContent: previousBox.showContent
            }
            UiStepNavigationBox {
                id: currentBox
                objectName: "currentStepBox"
                anchors.verticalCenter: parent.verticalCenter
                isCurrent: true
                stepInfo: root.sequence ? root.sequence.currentStepInfo : null
            }
            UiNavigationArrow {
                objectName: "nextArrow"
                anchors.verticalCenter: parent.verticalCenter
                width: d.arrowWidth
                showContent: nextBox.showContent
            }
            UiStepNavigationBox {
                id: nextBox
                objectName: "nextStepBox"
                anchors.verticalCenter: parent.verticalCenter
                stepInfo: root.nextStepInfo
            }
        }
    }

    UiIconButton {
        id: amendButton
        objectName: "stepAmendButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: d.bigSize
        height: d.bigSize
        visible: root.amendVisible
        iconName: "icon-tools"
        checked: root.inAmend
        //% "Step rework"
        toolTip: qsTrId("ProdTileStep_Step_rework")
        onClicked: root.runner.setStepAmend(!checked)
    }

    UiIconButton {
        id: reworkButton
        objectName: "sequenceReworkButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: d.bigSize
        height: d.bigSize
        visible: root.reworkVisible
        enabled: root.reworkEnabled
        iconName: root.nextStepInfo ? "icon-play" : "icon-check"
        toolTip: root.nextStepInfo
                 //% "Go to next step to rework"
                 ? qsTrId("ProdTileStep_Go_to_next_step_to_rework")
                 //% "Finish rework"
                 : qsTrId("ProdTileStep_Finish_rework")
        onClicked: LaunchController.reworkSequenceGoToNextStep()
    }
}
