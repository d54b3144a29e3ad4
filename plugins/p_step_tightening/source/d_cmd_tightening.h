#pragma once

#include "tightening_states_machine.h"

#include <sequencer/run/action.h>
#include <plugins_management/commands/d_abstract_command.h>

#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class DTimer;
class QTimer;

namespace TighteningStep {

/*!
 * "startStep" of the tightening step, ended by "stopStep".
 *
 * Each order runs one execution of the step: executeTheCommand() reads the
 * step map (the parameters of the instance's Initialization, or the order's
 * own), then the state chart TighteningStatesMachine walks the actions. The
 * chart only fixes the possible moves; the on-entry handlers below and the
 * reply callbacks of the instructions sent to the lower elements ("tool",
 * "positioning", "bitSocket") decide which chart event to submit. Chart
 * events are queued: a handler's events are handled after it returns, in
 * the order submitted.
 *
 * Every step of progress reaches the requester as an intermediate result,
 * the two declared results "eventType" and "returns" (see sendEvent()).
 * The order ends only through "stopStep": finishTheCommand() releases the
 * tools, and the command ends on the tool's answer to the last
 * "stopTightening", or when that instruction fails or times out, or 2000 ms
 * after the stop when the tool is not reported locked.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DCmdStart : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStart(const QVariantMap &parameters, QObject *parent);
    ~DCmdStart() override;

    //! Reads the step map and starts the chart; false when the step cannot run (no main tool).
    bool executeTheCommand() override;
    //! Releases the tools; the end itself follows asynchronously. Always true.
    bool finishTheCommand(bool &done) override;
    //! A new DCmdStart of \a parameters with the prototype's parent.
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    using DAbstractCommand::addInstruction;
    //! As the base, but once the step's work is over or the order is asked to stop, "startTightening" is refused (0).
    quint64 addInstruction(const QString &destination, const QString &name, const QVariantMap &parameters,
                           int timeoutMs, const DReplyCallback &replyCallback = DReplyCallback()) override;

private:
    //! State of the positioning tool's point, from a reply's "pointState".
    struct PointProximity
    {
        QString text; //!< "out", "near" or "in"
        bool nearOrIn = false;
        bool in = false;
    };

    // Start and end of the order ------------------------------------------

    //! The keep-alive reply: {"eventType": "running", "returns": {"stepId"}}.
    QVariantMap keepAliveReply() const;
    /*!
     * Sends the last "stopTightening", which ends the command: once the
     * tool has answered its last "startTightening", so that a tool still
     * being freed is locked after, not before.
     */
    bool releaseTool();
    //! Reply of the last "stopTightening" sent by finishTheCommand(): ends the command.
    bool onFinishReply(qulonglong instructionId, const QVariantMap &reply);
    //! Time-out of m_finishTimer: ends the command unless the tool is reported locked.
    void onFinishTimeout();
    //! Stops the listen orders open on the three lower elements and frees the tray's bit.
    void closeListeners();
    //! "stopAction" is accepted and changes nothing.
    void onStopAction(const QUuid &sender, const QString &command, const QVariantMap &parameters);

    // Chart, choice of the action, skip and rework ---------------------------

    //! Chooses the chart branch once the step type is settled; sends the points first.
    void decideSequenceMode();
    //! First chart move of the run, once the positioning tool (if any) has its points.
    void startRun();
    //! Index of the first PENDING or IN_PROGRESS action within the first m_todoCount; m_todoCount when none.
    int getNextTodoActionIndex() const;
    //! On a step taken up again: the failed action that blocked it, when one still does, blocks it again.
    void keepFailureBlock();
    //! True when every action of m_doneActions is IN_PROGRESS, DONE or SKIP.
    bool isAllActionsOk() const;
    //! Keeps the current action's point id for one second.
    void saveLastAction();
    //! Puts the current action back to its "lastStatus" when it is PENDING or IN_PROGRESS.
    void restoreLastStatus();
    //! Non-sequential mode: makes the action at m_lastPointId current.
    bool selectActionByLastPoint();
    void enterGetNextAction();
    void enterActionDone();
    void enterWaitingForAction();
    //! Closes the listen orders and sends "stepFinished"; also called outside PsStepDone.
    void completeStep();
    void requestStepSkip();
    void stopCurrentAction();
    //! Reply of every "stopTightening" that closes an action; always true.
    bool onStopReply(qulonglong instructionId, const QVariantMap &reply);
    void onSkipStep(const QUuid &sender, const QString &command, const QVariantMap &parameters);
    void onSkipAction(const QUuid &sender, const QString &command, const QVariantMap &parameters);
    void onRework(const QUuid &sender, const QString &command, const QVariantMap &parameters);

    // Events and display fields ---------------------------------------------

    //! Sends {"eventType": \a eventType, "returns": \a returns} as an intermediate result.
    void sendEvent(const QString &eventType, const QVariantMap &returns);
    //! "stepStarted" announcing \a actionsNumber actions and the display fields; then startRun() without positioning tool.
    void sendStepStarted(int actionsNumber);
    //! The display field groups: "tool", then "positioning" and "bitSocket" when configured.
    QVariantList buildToolsData() const;
    //! The error form of "stepStarted"; the step will end not OK.
    void reportStepError(const QString &message, const QString &logText);
    void sendPlaySound(const QString &soundName);
    //! Reply of "getDirection": the tool's direction and the lock display.
    bool onDirectionReply(qulonglong instructionId, const QVariantMap &reply);
    //! On entry of PsSequential: "stepStarted" with m_todoCount actions.
    void enterSequential();
    //! On entry of PsNonSequential: "stepStarted" with the to-do and done actions.
    void enterNonSequential();
    //! The current action's id, "na" when there is none.
    QString currentActionId() const;
    //! The program in use: m_retryProg while retrying outside rework mode (when not 0), else m_prog.
    uint programInUse() const;
    //! Whether the retries field is shown: retrying outside rework mode.
    bool retriesShown() const;

    // Tightening actions on the tool ----------------------------------------

    //! Frees (\a unlock) or locks the tool, skipping requests that change nothing.
    void setToolLock(bool unlock);
    bool onToolUnlockedReply(qulonglong instructionId, const QVariantMap &reply);
    /*!
     * Ends the current action as a final failure because its tool could
     * not be freed (\a details: why, as the tool said), and locks the tool:
     * no request frees it later by itself, so the operator must be able to
     * skip, rework or stop instead of waiting for a tightening.
     */
    void failActionOnLockedTool(const QString &details);
    bool onToolLockedReply(qulonglong instructionId, const QVariantMap &reply);
    //! Computes m_lockLabel and m_lockProximity.
    void refreshLockDisplay();
    //! Computes them again and shows them on the current action ("actionChanged").
    void announceLockDisplay();
    //! On entry of PsRunAction: makes the current action run.
    void enterRunAction();
    //! Opens the recurrent listen orders, once each.
    void startListeners();
    //! One reply of the tool's "startListening": evaluates one tightening result.
    bool onToolEvent(qulonglong instructionId, const QVariantMap &reply);
    //! Sends "actionFinished" for the tool's \a reply (empty for a skipped action).
    void reportActionResult(const QVariantMap &reply);
    //! True while retrying or in rework mode: the tool may run both ways.
    bool lockMode() const;
    //! 0 in lock mode, else 3 for a loosening step and 2 for a fastening one.
    int lockingValue() const;

    // Positioning and bit/socket tray ---------------------------------------

    //! Sends "loadPoints" to the positioning tool.
    void sendPoints();
    //! Appends the point record of \a action to \a points; a null action adds nothing.
    void appendPoint(QVariantList &points, const QSharedPointer<Action> &action) const;
    bool onLoadPointsReply(qulonglong instructionId, const QVariantMap &reply);
    //! Opens the positioning poll and the tray's listen order (the part of startListeners() for them).
    void startGuidanceListeners();
    bool onTargetReply(qulonglong instructionId, const QVariantMap &reply);
    bool onPointStateReply(qulonglong instructionId, const QVariantMap &reply);
    PointProximity pointProximity(const QVariantMap &reply) const;
    void reportUnavailablePoint(const QSharedPointer<Action> &action, uint pointId, bool nearOrIn,
                                const QString &text);
    //! Asks the point state once.
    void requestPointState();
    //! Time-out of m_pointStateTimer: the delayed point-state query.
    void onPointStateTimer();
    //! Sends "setBit" with \a bit as the program.
    void selectBit(uint bit);
    bool onSetBitReply(qulonglong instructionId, const QVariantMap &reply);
    void requestAlarmStatus();
    bool onBitSocketReply(qulonglong instructionId, const QVariantMap &reply);
    //! 1-based index of the action of \a pointId in m_todoActions, 0 when none.
    int getIndexFromPointId(uint pointId) const;
    //! 1-based index of the action of \a pointId in m_doneActions, 0 when none.
    int getIndexFromDeletedPointId(uint pointId) const;

    // External data -------------------------------------------------------------

    //! On entry of PsProcessing: asks the tool's direction, checks the step type, asks for the sequence parameters.
    void enterProcessing();
    //! "UpdateSequenceParameters": reads the external data and applies it to the actions.
    void onUpdateSequenceParameters(const QUuid &sender, const QString &command, const QVariantMap &parameters);
    //! Applies the row of \a action's label to it; false when there is none (or no action).
    bool extractLabelParameters(const QMap<QString, QVariantMap> &rowsByLabel,
                                const QMap<QString, QString> &mapping, const QSharedPointer<Action> &action);

    // Members -------------------------------------------------------------------

    QSharedPointer<TighteningStatesMachine> m_stateMachine;
    QString m_stepId;
    bool m_hasPositioning = false;
    bool m_hasBitSocket = false;
    bool m_positioningReady = false;
    bool m_bitSocketReady = false;
    bool m_alarmStatusPending = false;
    QString m_actionType;
    bool m_isLoosening = false;
    QString m_lockStatus = QStringLiteral("locked");
    QString m_lockLabel = QStringLiteral("locked");
    QString m_lockProximity = QStringLiteral("out");
    QString m_direction = QStringLiteral("fastening");
    int m_lastSentActionIndex = -1;
    int m_lastSentLockMode = 0;
    OLM_Action m_todoActions;
    QSharedPointer<Action> m_currentAction;
    QVariantMap m_externalActionsParameters;
    bool m_stepValid = true;
    QString m_sequenceType;
    QString m_stepType;
    QString m_extractFrom;
    int m_todoCount = 0;
    int m_currentIndex = 0;
    qint16 m_lastPointId = -1;
    uint m_pointId = 0;
    uint m_prog = 0;
    uint m_retryProg = 0;
    uint m_bitId = 0;
    int m_retriesLeft = 0;
    int m_lastEventCount = -1;
    //! The step's tool, by name, and the last result number its run stored before the station restarted; none when invalid.
    QString m_toolName;
    QVariant m_lastStoredEventCount;
    bool m_stoppingAction = false;
    bool m_isContinue = false;
    bool m_continueOnNok = true;
    bool m_skipRequested = false;
    QVariantMap m_lastPointReply;
    int m_lastReplyPointId = -1;
    bool m_retryMode = false;
    bool m_reworkMode = false;
    bool m_blockedByFailure = false;
    QSharedPointer<Action> m_failedAction;
    OLM_Action m_doneActions;
    quint64 m_toolListenId = 0;
    //! The last "startTightening" sent while it is outstanding; 0 once it has ended.
    quint64 m_unlockId = 0;
    quint64 m_positioningPollId = 0;
    quint64 m_bitSocketListenId = 0;
    //! Created when the command is asked to finish.
    QPointer<DTimer> m_finishTimer;
    //! Created by executeTheCommand(); 1000 ms, single shot.
    QPointer<QTimer> m_lastActionTimer;
    //! Created by executeTheCommand(); 1000 ms, single shot.
    QPointer<QTimer> m_pointStateTimer;
    bool m_pointStatePollPending = false;
    //! Display names of action parameters to their keys.
    QMap<QString, QString> m_parameterKeys;
    //! executeTheCommand() has started the chart: there are tools to release at the end.
    bool m_runStarted = false;
    //! finishTheCommand() has begun releasing the tools: the run is over, whatever answer comes late.
    bool m_finishing = false;
    //! "stepFinished" has gone out: the step's work is over, whatever comes until "stopStep".
    bool m_stepCompleted = false;

    //! Logs a result of the tool that the step does not take, for \a why: every result is stored or said refused.
    void logRefusedResult(const QVariantMap &event, const char *why) const;

    //! Once "stepFinished" is out or "stopStep" has come, no late answer may free the tool.
    bool isWorkOver() const { return m_stepCompleted || m_finishing; }
};

} // namespace TighteningStep
