import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// What the operator reads while a failed action holds the running step:
// the step goes on only once the action is reworked or skipped, and who may
// do that. An operator who may do neither is offered the login panel, so
// that a person who may takes over. In a rework or an amend it says that
// the step waits for the choice of the action to do again.
UiTile {
    id: root
    objectName: "ProdFailureNotice"

    readonly property var runner: typeof sequencer !== "undefined" && sequencer ? sequencer : null
    readonly property var step: runner && runner.currentSequence && runner.currentSequence.currentStep
                                ? runner.currentSequence.currentStep : null
    readonly property string functionMode: runner ? runner.functionMode : ""
    readonly property bool inReworkOrAmend: runner !== null
                                            && (functionMode === runner.C_functionModeSequenceRework
                                                || functionMode === runner.C_functionModeStepAmend)

    // The failed action holding the step: a step that goes on after a
    // failure holds nothing, nor does one with an action still running.
    readonly property var failedAction: {
        if (!step || inReworkOrAmend || step.getPropertyValue("continueOnNok", true))
            return null
        var actions = step.actions
        var failed = null
        for (var i = 0; actions && i < actions.length; ++i) {
            var action = actions.item(i)
            if (!action)
                continue
            if (action.status === DAbstractGui.CeGsRunning || action.status === DAbstractGui.CeGsPaused)
                return null
            if (failed === null && action.status === DAbstractGui.CeGsFailure)
                failed = action
        }
        return failed
    }
    readonly property bool holding: failedAction !== null
    // In a rework or an amend the step waits for the operator's choice of
    // the action to do again.
    readonly property bool choosing: {
        if (!step || !inReworkOrAmend || !step.isActionsClickable)
            return false
        var actions = step.actions
        for (var i = 0; actions && i < actions.length; ++i) {
            var action = actions.item(i)
            if (action && (action.status === DAbstractGui.CeGsRunning || action.status === DAbstractGui.CeGsPaused))
                return false
        }
        return true
    }

    // Every action of the step is done OK: the rework only waits for its end.
    readonly property bool allDone: {
        if (!choosing)
            return false
        var actions = step.actions
        for (var i = 0; actions && i < actions.length; ++i) {
            var action = actions.item(i)
            if (!action || action.status !== DAbstractGui.CeGsSuccess)
                return false
        }
        return actions && actions.length > 0
    }

    // Read again whenever the logged-in user changes.
    readonly property bool userMayRework: { d.userRevision; return d.allowed(AppRights.C_usRework) }
    readonly property bool userMaySkip: { d.userRevision; return d.allowed(AppRights.C_usSkipAbort) }

    // The operator asks for the login panel, for someone else to log in.
    signal sigLoginAsked()

    visible: holding || choosing
    color: Style.backgroundColor
    // Red says that something failed; a choice to make is an instruction.
    border.color: holding ? Style.velmarRouge : Style.widgetBackgroundColor
    border.width: Style.baseHeight / 2
    margins: 2 * Style.defMargin
    height: column.height + 2 * margins

    QtObject {
        id: d
        property int userRevision: 0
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
        spacing: Style.defSpacing

        Text {
            objectName: "failureTitle"
            width: parent.width
            wrapMode: Text.WordWrap
            font: Style.prodTiles.titleFont
            color: root.holding ? Style.alarmTextColor : Style.prodTiles.foregroundColor
            text: root.holding
                  //% "%1 failed: the run waits until it is done again or skipped."
                  ? qsTrId("ProdFailureNotice_Action_failed").arg(root.failedAction.name)
                  : root.allDone
                    //% "Every action of the step is done OK."
                    ? qsTrId("ProdFailureNotice_All_done")
                    //% "Choose in the list of actions the one to do again."
                    : qsTrId("ProdFailureNotice_Choose_the_action")
        }

        Text {
            objectName: "failureAdvice"
            width: parent.width
            wrapMode: Text.WordWrap
            font: Style.prodTiles.labelFont
            color: Style.prodTiles.foregroundColor
            text: root.choosing
                  //% "The step's button ends the rework."
                  ? qsTrId("ProdFailureNotice_Button_ends_the_rework")
                  : root.userMayRework && root.userMaySkip
                  //% "Rework it with the step's rework button, or skip it."
                  ? qsTrId("ProdFailureNotice_Rework_or_skip")
                  : root.userMayRework
                    //% "Rework it with the step's rework button."
                    ? qsTrId("ProdFailureNotice_Rework")
                    : root.userMaySkip
                      //% "Skip it, or ask a person with the rework right to log in and rework it."
                      ? qsTrId("ProdFailureNotice_Skip_or_call")
                      //% "Ask a person with the rework right to log in and rework it."
                      : qsTrId("ProdFailureNotice_Call")
        }

        UiButton {
            objectName: "failureLoginButton"
            anchors.right: parent.right
            width: Math.min(parent.width, 40 * Style.baseWidth)
            visible: root.holding && !root.userMayRework
            iconName: "icon-user"
            //% "Log in"
            title: qsTrId("ProdFailureNotice_Log_in")
            onClicked: root.sigLoginAsked()
        }
    }
}
