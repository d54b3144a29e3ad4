#pragma once

#include <sequencer/run/d_abstract_gui.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_tool.h>
#include <sequencer/sequencerlib_global.h>

#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <results_management/results_database_status.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class AccessControlManager;
class DGuiSequence;
class DInstructionRunner;
class DMediaData;
class DMessenger;
class DSequenceNode;
class Sequence;
class Sequencer;

/*!
 * \class DGuiStep
 * The running form of one step node of a sequence, and the QML back-end of
 * the production screens for that step.
 *
 * A step does no work itself. When the running sequence starts it, it has
 * the plug-in manager make an instance of the step plug-in that serves its
 * type, initialises that instance with the step's properties and the
 * element ids of its tools ({"lowers", "parameters"}), sends it the
 * instruction "startStep" {"stepExecOrder"}, and follows the replies of
 * that instruction until the instance's order ends and the instance is
 * deleted. A step that continues (resumed, or restored from a pending
 * run) adds "isContinue" and its "actions" with their statuses to
 * "startStep": an instance still bound from before keeps the properties
 * of its first initialisation, and must still skip what is done.
 *
 * In production a start waits, before the instance is made, until the
 * step's tools are connected, initialised and within their validity date;
 * the sequencer shows the operator which of them the run waits for. A
 * pause holds the waiting start, a stop or skip withdraws it. Along the way it reports the step, its actions, counters and
 * comments to the results manager and its status to the information
 * server.
 *
 * The running sequence makes every step with newStep(), which wires the
 * step to it; its step commands reach every step, and only the step whose
 * "id" they name acts.
 *
 * The step commands for the instance (an operator's input, a skip, rework)
 * reach it once it has taken "startStep": one that comes while the
 * instance is being made or initialised, or while "startStep" is on its
 * way, is held until then; a stop of the step sends what was held before
 * it, and a release of the instance drops it with a log line.
 *
 * Replies of the instance name one of fourteen reply commands in their
 * "eventType"; each has its handler, which returns whether the reply was
 * valid. A reply of any other instruction than the last "startStep" is
 * ignored, and the last reply of a stopped order ("commandStopped") ends
 * the binding to the instance.
 *
 * Rework and amend: in the special function modes of the sequencer
 * ("StepAmend", "SequenceRework") the step switches its instance into
 * rework mode with the command "rework", and only some step types may be
 * amended, reworked or skipped during a rework.
 *
 * Everything runs on the thread of the running sequence (the main thread);
 * the plug-in manager is reached through queued connections only.
 */
class SEQUENCERLIB_EXPORT DGuiStep : public DAbstractGui
{
    Q_OBJECT

    Q_PROPERTY(QString id READ getId NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString name READ getLabel NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString info READ getInfo NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString stepType READ getType NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString sequenceType READ getSequenceType NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString actionType READ getActionType NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(OLM_DGuiAction *actions READ getActions NOTIFY sigActionsChanged)
    Q_PROPERTY(int totalActions READ totalActions NOTIFY sigActionsChanged)
    Q_PROPERTY(int currentActionIndex READ getCurrentActionIndex NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(int actionsDone READ getActionsDone NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(DGuiAction *currentAction READ getCurrentAction NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(OLM_DGuiTool *tools READ getTools NOTIFY sigToolsChanged)
    Q_PROPERTY(DMediaData *mediaData READ mediaData NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(QUrl targetMediaUrl READ getTargetMediaUrl NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(QString instructionsText READ getInstructionsText NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(QVariantList counterDetails READ getCounterDetails NOTIFY sigCountersChanged)
    Q_PROPERTY(bool showCounterTile READ showCounterTile NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString detailImageSource READ getDetailImageSource NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(QString detailText READ getDetailText NOTIFY sigCurrentActionChanged)
    Q_PROPERTY(bool showDetailsTile READ showDetailsTile NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(bool isActionsClickable READ isActionsClickable NOTIFY isActionsClickableChanged)
    Q_PROPERTY(QVariantMap lastStepReturn READ getLastStepReturn NOTIFY sigStepReturn)
    Q_PROPERTY(int unavailablePointIndex READ getUnavailablePointIndex NOTIFY sigUnavailablePointChanged)

public:
    //! A handler of one reply command: takes the reply's "returns", answers whether it was valid.
    using ReplyHandler = bool (DGuiStep::*)(const QVariantMap &returns);

    /*!
     * Builds the step from the step node's map: the map becomes the
     * properties, \a index the property "index". The step gets its own bus
     * endpoint, its instruction runner, its media and its actions; when
     * the endpoint cannot be made or connected, the step has none of them,
     * and a start of its instance releases the instance and stops the run
     * with a message, since nothing could answer it.
     */
    DGuiStep(const QVariantMap &stepMap, int index, Sequence *sequence, const QSharedPointer<Sequencer> &sequencer,
             QObject *parent = nullptr);
    ~DGuiStep() override;

    /*!
     * The step of \a node, wired to \a sequenceObject both ways, owned by
     * native code; \a index is the number of steps made before it. Null
     * without a node or a sequence, or when a connection fails.
     */
    static QSharedPointer<DGuiStep> newStep(DSequenceNode *node, int index, Sequence *sequence,
                                            QSharedPointer<Sequencer> sequencer, DGuiSequence *sequenceObject);

    // QML properties ----------------------------------------------------------

    QString getInfo() const;
    QString getSequenceType() const;
    QString getActionType() const;
    OLM_DGuiAction *getActions();
    int totalActions() const;
    //! The "index" of the current action, -1 when none.
    int getCurrentActionIndex() const;
    DGuiAction *getCurrentAction() const;
    OLM_DGuiTool *getTools();
    DMediaData *mediaData() const;
    QUrl getTargetMediaUrl() const;
    QString getInstructionsText() const;
    QVariantList getCounterDetails() const;
    bool showCounterTile() const;
    //! The "detailsImageFilename" of the current action, empty when none.
    QString getDetailImageSource() const;
    //! The "detailsText" of the current action, empty when none.
    QString getDetailText() const;
    bool showDetailsTile() const;
    int getUnavailablePointIndex() const;
    //! Stores the index of the unavailable point; announces it only when it changes.
    void setUnavailablePointIndex(int index);

    // Start and instance --------------------------------------------------------

    /*!
     * The start confirmation, when the instance replies "stepStarted":
     * the step runs, defines the fields of its tools from "toolsData",
     * announces itself to the sequence and reports "BeginStep" (or
     * "StepResumed" with "isContinue") and the information server's
     * "updateStatus". Answers whether the step started.
     *
     * In production a step's execution is begun once: a start of the same
     * execution after its beginning was reported (a run paused while its
     * tool comes up, then resumed) reports "StepResumed" even when the
     * instance does not say "isContinue".
     */
    bool runCmdStart(const QString &stepId, const QVariantMap &data);

    // Replies of the instance ----------------------------------------------------

    /*!
     * The reply callback of "startStep" and "stopStep": dispatches a reply
     * of the last "startStep" to its handler by "eventType"; replies of
     * other instructions are ignored (true).
     */
    bool rcvStepResults(qulonglong instructionId, const QVariantMap &reply);
    bool rcvResStepStarted(const QVariantMap &returns);
    bool rcvResStepReturn(const QVariantMap &returns);
    bool rcvResStepInBackground(const QVariantMap &returns);
    bool rcvResStepEvent(const QVariantMap &returns);
    bool rcvResStepFinished(const QVariantMap &returns);
    bool rcvResRunning(const QVariantMap &returns);
    bool updateSequenceParameters(const QVariantMap &returns);
    bool rcvPlaySound(const QVariantMap &returns);
    Q_INVOKABLE QVariantMap getLastStepReturn() const;

    // Actions ---------------------------------------------------------------------

    bool rcvResActionStarted(const QVariantMap &returns);
    bool rcvResActionReady(const QVariantMap &returns);
    bool rcvResActionChanged(const QVariantMap &returns);
    bool rcvResActionLeaved(const QVariantMap &returns);
    bool rcvResActionFinished(const QVariantMap &returns);
    bool rcvResStepSkipAllActions(const QVariantMap &returns);
    //! The position of the action \a actionId, -1 when unknown; repairs the index when it is stale.
    int getActionIndexById(const QString &actionId);
    //! Makes the action at \a index current, or none with -1.
    void setCurrentActionIndex(int index);
    //! Records a status change of \a action in the lists of ended actions.
    void updateActionStatus(DGuiAction *action, DAbstractGui::EnGuiStatus newStatus);
    //! The number of actions whose last final status is success.
    int getActionsDone() const;
    //! Whether an action of the step last ended with a failure.
    bool failureOccurred() const;

    // Tools -------------------------------------------------------------------------

    //! The tool of \a role, null when the step has none for it.
    QSharedPointer<DGuiTool> getToolFromRole(const QString &role) const;
    /*!
     * Defines the fields of the step's tools from a "stepStarted" "toolsData"
     * list; a step taken up again after a pause (\a resumed) keeps the
     * targets its fields showed where the new definitions give none.
     */
    bool declareTools(const QVariant &data, bool resumed = false);
    //! Updates fields from a "toolsData" map of "<role>.<fieldId>.<key>" keys.
    bool updateTools(const QVariant &data);

    // Operator requests -------------------------------------------------------------

    //! Hands an operator input to the instance ("userInput").
    Q_INVOKABLE void setInput(const QString &value);

    // Rework and amend ------------------------------------------------------------------

    /*!
     * The action a skip of the current action skips: the failed action
     * holding a sequential step that does not go on after a NOK (a step
     * taken up again after a restart or a login pause holds on it without
     * making it current), else the current action; null when there is none.
     */
    Q_INVOKABLE DGuiAction *actionToSkip() const;
    Q_INVOKABLE bool isAmendableStep() const;
    Q_INVOKABLE bool isReworkableStep() const;
    Q_INVOKABLE bool isSkippableReworkStep() const;
    bool isActionsClickable() const;
    //! Sends the command "rework" with \a data to the instance, when the step type and mode allow it.
    Q_INVOKABLE void sendReworkData(const QVariantMap &data);
    //! Switches the instance of the sequence's current step into or out of rework mode.
    void activeStepPluginRework(bool enable);
    //! Tells the instance that its step of a sequence rework is left.
    void endStepOfSequenceRework();
    //! Toggles the rework choice of a reworkable step.
    void clickToSwitchReworkToDo();

signals:
    void sigMyPropertiesChanged(QString propertyName);
    void sigActionsChanged();
    void sigCurrentActionChanged();
    void sigToolsChanged();
    void sigStartAction(int index);
    void sigStopAction(int index, bool doneOk, bool forceStatus, QString displayInfo);
    void sigUpdateActionInfo(int index, QString displayInfo);
    void sigPauseAction(int index);
    void sigResumeAction(int index);
    void sigLeaveAction();
    void sigForceLeaveAction(int index);
    void sigSkipAction(int index, QString comment);
    void sigBuildInstance(QUuid typeId, QUuid objectId);
    void sigDeleteInstance(QUuid objectId);
    void sigStepInitialized(QString stepId, bool doneOk);
    void sigStepStarted(QString stepId, QStringList toolsName);
    void sigStepInBackground(QString stepId, QVariantMap reportData);
    void sigStopStepInBackground(QString stepId);
    void sigStepFinished(QString stepId, QVariantMap reportData);
    void sigActionStarted(QString actionId);
    void sigActionFinished(QString actionId, QVariantMap reportData);
    void sigActionFailed();
    void sigStepReturn(QVariantMap stepReturn);
    void sigAbortSequence(QVariantMap data);
    void sigCountersChanged();
    void sigMessageError(QVariantMap data);
    //! Answered, in the same thread, by the running sequence with the complete set of sequence parameters.
    QVariantMap sigUpdateSequenceParameters(QVariantMap parameters);
    void isActionsClickableChanged();
    void sigUnavailablePointChanged();

public slots:
    //! Takes the running sequence's tools and picks the step's own by role.
    void sltSetSeqTools(QSharedPointer<QMap<QString, pDGuiTool>> allSeqTools);
    void sltStartStep(const QString &stepId, const int &stepExecOrder);
    void sltStopStep(const QString &stepId);
    void sltFinishPollingStep(const QString &stepId);
    void sltPauseStep(const QString &stepId);
    void sltResumeStep(const QString &stepId);
    void sltSkipStep(const QString &stepId, const QString &comment);
    void sltSkipStepAction(const QString &stepId, const QString &comment);
    void sltSequenceUpdateStatus(const ResultsDatabaseStatus::SequenceStatus &status);
    void sltFunctionModeChanged(const QString &functionMode);
    void sltActionStatusChanged(DAbstractGui::EnGuiStatus newStatus);

private slots:
    void sltPluginInstanceBuilt(const QUuid &objectId, const pDElement &element);
    void sltPluginInstanceDeleted(const QUuid &objectId);
    void sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                           const QVariantMap &errorData);
    void sltReceiveAnInitializationAcknowledge(qulonglong messageId, const QUuid &src, bool doneOk);
    //! A tool of the step changed its connection or finished its initialisation.
    void sltToolStateChanged();
    void sendEndStep(const QString &stepId, const QVariantMap &data);
    void sltCountersChanged();

private:
    void buildActions();
    void fillReplyCommands();
    /*!
     * Sends the Command \a code with \a data to \a destination; false
     * without messenger. A command for the step's instance waits until the
     * instance has taken "startStep": before, no order of it would hear it.
     */
    bool sendCommand(const QUuid &destination, const QString &code, const QVariantMap &data);
    //! The instance runs "startStep" now: the step commands held meanwhile go to it, in their order.
    void startStepTaken(qulonglong instructionId);
    //! The start under way has ended one way or another: the held step commands go, or are dropped.
    void endPendingStart(bool sendHeld);
    /*!
     * Sends the counters to the results database, or, while a finished
     * action is being recorded, keeps the latest of them until its
     * "EndAction" has gone: the action's row must not wait behind the
     * counters' commit.
     */
    void sendCounters(const QVariantMap &data);
    //! Sends the counters kept while an action was being recorded, if any.
    void releaseHeldCounters();
    //! Sends "stopStep" {"removeAll": true} to the instance; false without runner.
    bool sendStopStep();
    //! Connects the step to the plug-in manager for \a objectId; the failed connections as error bits.
    int connectToPluginsManager(QObject *manager, const QUuid &objectId);
    //! Drops the connections of connectToPluginsManager(), the destruction handler aside.
    void disconnectFromPluginsManager();
    //! Stops the run with a message: the start under way will never be answered.
    void abortStartWithoutInstance();
    //! Has the manager delete the bound instance and forgets it.
    void releaseInstance();
    /*!
     * A stop, pause or skip that comes while the first start still waits
     * for its instance: applies \a status at once, dropping the pending
     * start, so that the instance is released once it is ready instead of
     * being started. False when no such start is pending.
     */
    bool withdrawPendingStart(EnGuiStatus status);
    //! The elements of the step's tools that exist on the station.
    QList<pDElement> toolElements() const;
    /*!
     * Whether the start must wait for the step's tools: some are not yet
     * connected, initialised or within their validity date. The step then
     * follows them and makes its instance once they are ready (the
     * sequencer is told which tools the run waits for).
     */
    bool awaitTools();
    //! Stops following the tools of a start that no longer waits for them.
    void stopAwaitingTools();
    //! Makes (or reuses) the instance of the step's plug-in for the start under way.
    void startInstance();
    //! Asks the manager for an instance \a objectId of \a pluginId and binds the step to it.
    void buildInstance(QObject *manager, const QUuid &pluginId, const QUuid &objectId);
    //! Whether \a stepId names this step.
    bool isMyStep(const QString &stepId) const;
    //! Whether every key of \a keys is in \a returns; logs the reply when one is missing.
    bool hasRequiredKeys(const QVariantMap &returns, const QStringList &keys) const;
    //! Whether the reply's "stepId" is this step's; logs the difference.
    bool checkStepId(const QVariantMap &returns) const;
    /*!
     * Keeps the actions that \a labels names, relabelled and given their
     * \a externalParameters, and on an external tightening step also those
     * that already ended; answers the ids of the dropped ones.
     */
    QStringList rebuildActionList(const QVariantMap &labels, const QVariantMap &externalParameters);

    QUuid m_objectId;
    //! The instance m_objectId was asked for and its build is not reported yet.
    bool m_awaitsBuildReport = false;
    //! The released instance until the manager reports it deleted.
    QUuid m_releasingId;
    //! The plug-in of the instance to make once the released one is deleted.
    QUuid m_deferredPluginId;
    int m_stepExecOrder = 0;
    //! The execution whose "BeginStep" was sent; none yet while false.
    bool m_beginReported = false;
    int m_begunExecOrder = 0;
    QPointer<DInstructionRunner> m_instructionRunner;
    QSharedPointer<DMessenger> m_messenger;
    //! The messenger is connected to the bus relay: what it sends reaches someone.
    bool m_onBus = false;
    QUuid m_messengerId;
    OLM_DGuiAction m_actions;
    QMap<QString, int> m_actionIndexes;
    QSharedPointer<DGuiAction> m_currentAction;
    int m_unavailablePointIndex = -1;
    QMap<int, QStringList> m_actionIdsByStatus;
    QVariantMap m_lastStepReturn;
    QVariantList m_counterDetails;
    //! An action's end is being recorded: counter updates wait in m_heldCounters.
    bool m_holdingCounters = false;
    QVariantMap m_heldCounters;
    quint64 m_initMessageId = 0;
    quint64 m_startInstructionId = 0;
    bool m_startAwaitsInstance = false;
    //! A first start waits for its tools before its instance is made.
    bool m_startAwaitsTools = false;
    //! The run was paused while the start waited for its tools: ready, they do not start it.
    bool m_toolWaitPaused = false;
    //! The next start takes the step up again after a pause: its tools keep what they showed.
    bool m_resuming = false;
    QList<QMetaObject::Connection> m_toolWatches;
    //! A start is under way and its instance has not taken "startStep" yet: step commands wait.
    bool m_startPending = false;
    //! The step commands that came while the start was under way.
    QList<QPair<QString, QVariantMap>> m_heldCommands;
    OLM_DGuiTool m_tools;
    QStringList m_toolNames;
    QMap<QString, int> m_toolRoles;
    QSharedPointer<QMap<QString, pDGuiTool>> m_seqTools;
    QPointer<DMediaData> m_mediaData;
    QVariantMap m_pendingSkipData;
    QMap<QString, ReplyHandler> m_replyCommands;
    QPointer<Sequence> m_sequence;
    QPointer<AccessControlManager> m_accessControlManager;
};
