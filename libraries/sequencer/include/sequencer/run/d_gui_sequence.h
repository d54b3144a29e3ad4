#pragma once

#include <sequencer/run/d_abstract_gui.h>
#include <sequencer/run/d_gui_chrono.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/run/d_gui_tool.h>
#include <sequencer/run/d_sequence_node.h>
#include <sequencer/sequencerlib_global.h>

#include <utilities/kernel/d_timer.h>
#include <plugins_management/bus/i_messenger.h>
#include <utilities/models/q_object_list_model.h>
#include <results_management/results_database_status.h>
#include <utilities/kernel/station_timings.h>

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

class DMessenger;
class Sequence;
class Sequencer;

//! The steps of one running sequence.
class SEQUENCERLIB_EXPORT OLM_DGuiStep : public __qobjectsqmllist::QObjectListModelBase<DGuiStep>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The run-time form of one loaded sequence during a product run.
 *
 * The sequencer makes one for each sequence it initialises, hands it the
 * nodes of the sequence file one by one (loadSequenceNodes()) and then
 * drives it: startNewSequence(), start(), pause(), resume(),
 * stopSequence(), the skips and the rework operations.
 *
 * The sequence owns one DGuiStep per step node, the nodes of the graph,
 * the run chronometer and the tools of the sequence's tools table. It
 * sends its step commands (sigStartStep() ...) to every step with a step
 * id; only the step with that id acts. Every connection with the steps is
 * direct except the step end, which is queued, so that a step finishes
 * its own handling of a reply before the walk moves on.
 *
 * It tells the results manager the chronometer state and the information
 * server the run status over the message bus, through a messenger of its
 * own that only sends.
 *
 * Everything runs on the sequencer's thread (the main thread).
 */
class SEQUENCERLIB_EXPORT DGuiSequence : public DAbstractGui
{
    Q_OBJECT
    Q_PROPERTY(QString id READ getId NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString name READ getLabel NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString serialNumber READ getSerialNumber WRITE setSerialNumber NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(OLM_DGuiStep *steps READ steps NOTIFY sigStepsChanged)
    Q_PROPERTY(int totalSteps READ totalSteps NOTIFY sigStepsChanged)
    Q_PROPERTY(int currentStepExecOrder READ currentStepExecOrder NOTIFY sigCurrentStepChanged)
    Q_PROPERTY(int currentStepIndex READ currentStepIndex NOTIFY sigCurrentStepChanged)
    Q_PROPERTY(DGuiStep *currentStep READ getCurrentStep NOTIFY sigCurrentStepChanged)
    Q_PROPERTY(QString chrono READ chrono NOTIFY sigChronoUpdated)
    Q_PROPERTY(int chronostatus READ chronoStatus NOTIFY sigChronoStatusUpdated)
    Q_PROPERTY(QString sequenceStatus READ getSequenceStatus NOTIFY sigMyStatusChanged)
    Q_PROPERTY(OLM_DGuiStep *orderedSteps READ orderedSteps NOTIFY sigOrderedStepsChanged)
    Q_PROPERTY(bool paused READ isPaused NOTIFY sigMyStatusChanged)
    Q_PROPERTY(DStepInfo *previousStepInfo READ previousStepInfo NOTIFY sigNavigationModelChanged)
    Q_PROPERTY(DStepInfo *currentStepInfo READ currentStepInfo NOTIFY sigNavigationModelChanged)
    Q_PROPERTY(DStepInfo *nextStepInfo READ nextStepInfo NOTIFY sigNavigationModelChanged)

public:
    //! The sequence tools by label, shared with every step.
    using ToolsMap = QMap<QString, pDGuiTool>;

    //! How long the steps have to report their initialisation, in ms.
    static constexpr int InitializationTimeoutMs = 2000;
    /*!
     * How long, once the run has reached its end or was stopped, the steps
     * still in the background have to report their last end, in ms; then
     * the run ends without them. Longer than a step's stop time-out.
     */
    static constexpr int DefaultBackgroundStepsTimeoutMs = 10000;
    //! The background steps time-out of the sequences made from now on, a station timing that tests shorten.
    static constexpr StationTiming BackgroundStepsTimeoutTiming { "sequence.backgroundSteps.timeout",
        DefaultBackgroundStepsTimeoutMs };

    //! BackgroundStepsTimeoutTiming's value; 0 or less gives the default.
    static int backgroundStepsTimeout();

    /*!
     * A running sequence for the opened \a sequenceFile. \a configMainObject
     * (may be null) is read by the chronometer and the sequence parameters;
     * the sequence holds \a sequencer weakly.
     */
    DGuiSequence(const QSharedPointer<QJsonObject> &configMainObject, Sequence *sequenceFile,
        const QSharedPointer<Sequencer> &sequencer, QObject *parent = nullptr);
    ~DGuiSequence() override;

    //! \name Loading and readiness
    //! @{
    /*!
     * Takes one node object of the sequence file: the general object, the
     * link-in node, the link-out node or a step. False stops the loading:
     * a node without "id" or "type", or a general object whose tools table
     * is not valid.
     */
    bool loadSequenceNodes(const QJsonObject &node);
    /*!
     * Stores a non-empty \a serialNumber, hands the sequence tools to every
     * step and starts the initialisation time-out; sigSequenceReady() tells
     * the outcome. Returns whether the serial number was not empty.
     */
    bool startNewSequence(const QString &serialNumber);
    //! Sends the saved tool outputs of a run (tool label to a list of channel maps) as "setValue" commands.
    bool restoreToolsValues(const QVariantMap &values);
    //! @}

    //! \name Run controls
    //! @{
    void start();
    void pause();
    void resume();
    //! Stops the run; a second stop, or a stop after the run ended, does nothing.
    void stopSequence();
    void skipStepAction(const QString &comment);
    void skipStep(const QString &comment);
    void skipSequence(const QString &comment);
    void finishRework();
    void goToNextReworkStep();
    //! @}

    //! \name Restoring a saved run
    //! The saved state is the results manager's answer to "GetSequenceInfo".
    //! @{
    //! Puts a continued run back into its saved state; false (and sigSequenceLoaded(false)) on a missing value.
    bool restoreSequenceInfo(const QVariantMap &sequenceState);
    //! Restores the saved statuses of a run to rework and fills orderedSteps.
    bool restoreReworkInfo(const QVariantMap &sequenceState);
    //! Starts the first step marked for rework; false when an error kept it from starting.
    bool startRework();
    //! @}

    //! \name Walk
    //! @{
    //! Makes \a nodeId current; an id that is no node makes the literal "link out" current.
    void setCurrentNodeId(const QString &nodeId);
    //! Moves to \a nodeId, or with an empty id along the current node's first wire.
    void goToNode(const QString &nodeId);
    /*!
     * The id of the first step of orderedSteps after \a position that is
     * marked for rework, with \a position moved to it; empty and \a position
     * unchanged when there is none.
     */
    QString findNextReworkStep(int &position) const;
    //! Ends the run when it reached its end and no step is left in the background.
    void checkSequenceEnd(const QString &stepId);
    //! Whether every step is done (structural steps count as done).
    bool areAllStepsDone() const;
    //! Asks every step running in the background to end its polling.
    void finishBackgroundSteps();
    //! Starts again the steps that were polling when the run was saved.
    void restartBackgroundSteps();
    //! @}

    //! \name Queries
    //! @{
    //! The current step, or a placeholder step with id "Invalid"; never null.
    DGuiStep *getCurrentStep();
    //! "notStarted", "inProgress", "paused", "failure" or "success"; may emit sigSequenceUpdateStatus().
    QString getSequenceStatus();
    /*!
     * Recomputes the failure flag from the steps (a failed action, or a step
     * ended in failure) and returns it; a change is announced with
     * sigSequenceUpdateStatus().
     */
    bool checkFailureOccurred();
    QString getReportTemplate() const { return m_reportTemplate; }
    QString getPrinterName() const { return m_printerName; }
    bool isSequenceStopped() const { return m_sequenceStopped; }
    bool isSequenceEnded() const { return m_sequenceEnded; }
    //! The id of the current node (a step, the link-in or link-out node, or "link out").
    QString getCurrentStepId() const { return m_currentStepId; }
    //! Whether \a stepId names the current node; false when either id is empty.
    bool isCurrentStep(const QString &stepId) const;
    QVariantMap getSequenceData() const { return m_sequenceData; }
    QVariantMap getSequenceParameters() const { return m_sequenceParameters; }
    QSharedPointer<ToolsMap> getSequenceTools() const { return m_sequenceTools; }
    //! The id of the sequence's own bus endpoint.
    QUuid messengerId() const { return m_uuid; }
    //! Whether the opened sequence file still exists and is marked in test ("T").
    Q_INVOKABLE bool isSequenceInTest() const;
    //! @}

    //! \name Setters
    //! @{
    void setSerialNumber(const QString &serialNumber);
    void setRawInput(const QString &rawInput);
    //! Stores a text under \a name among the sequence's own parameters.
    void setSequenceParameter(const QString &name, const QString &value);
    //! @}

    //! \name Sequence parameters and skip to step
    //! @{
    //! The labels of the steps ahead of the current one, up to the first one a long skip may not pass.
    Q_INVOKABLE QStringList getStepsPath();
    //! @}

    //! \name Conversions
    //! @{
    //! The run status of a saved status word (case-sensitive).
    static DAbstractGui::EnGuiStatus guiStatusFromText(const QString &text);
    //! "%1.%2" with both numbers on at least four digits: 3 and 0 give "0003.0000".
    static QString makeOrderKey(int a, int b);
    //! @}

    //! \name QML property readers
    //! @{
    OLM_DGuiStep *steps() { return &m_steps; }
    int totalSteps() const { return m_steps.length(); }
    int currentStepExecOrder() const { return m_currentStepExecOrder; }
    int currentStepIndex() const { return m_currentStepIndex; }
    QString chrono();
    int chronoStatus() const;
    OLM_DGuiStep *orderedSteps() { return &m_orderedSteps; }
    bool isPaused() const { return getStatus() == CeGsPaused; }
    DStepInfo *previousStepInfo() const;
    DStepInfo *currentStepInfo() const;
    DStepInfo *nextStepInfo() const;
    //! The run chronometer.
    DGuiChrono *chronometer() { return &m_chrono; }
    //! @}

signals:
    void sigMyPropertiesChanged(QString propertyName);
    void sigMyStatusChanged(DAbstractGui::EnGuiStatus newStatus);
    void sigStepsChanged();
    void sigCurrentStepChanged();
    void sigChronoUpdated();
    void sigChronoStatusUpdated();
    //! Declared for QML; never emitted.
    void sigSequenceStatusChanged();
    void sigOrderedStepsChanged();
    void sigNavigationModelChanged();
    void sigSetSeqTools(QSharedPointer<QMap<QString, pDGuiTool>> allSeqTools);
    void sigStartStep(QString stepId, int stepExecOrder);
    void sigStopStep(QString stepId);
    void sigFinishPollingStep(QString stepId);
    void sigPauseStep(QString stepId);
    void sigResumeStep(QString stepId);
    void sigSkipStep(QString stepId, QString comment);
    void sigSkipStepAction(QString stepId, QString comment);
    void sigSequenceLoaded(bool succeeded);
    void sigSequenceReady(bool readyToStart);
    //! Declared and connected by the sequencer; never emitted.
    void sigSequenceStarted(QString sequenceName, QString serialNumber);
    void sigStepStarted(QString stepId, QStringList toolsName);
    void sigActionStarted(QString actionId);
    void sigActionFinished(QString actionId, QVariantMap reportData);
    void sigStepFinished(QString stepId, QVariantMap reportData);
    //! At every end of the run; \a sequenceSN is the serial number.
    void sigSequenceFinished(QString sequenceSN, QVariantMap reportData);
    void sigSequenceUpdateStatus(ResultsDatabaseStatus::SequenceStatus status);
    //! An error to show to the operator; \a data holds at least "message".
    void sigMessageError(QVariantMap data);
    void sigFunctionModeChanged(QString functionMode);

public slots:
    void sltStepFinished(QString stepId, QVariantMap reportData);
    void sltAddStepInBackground(QString stepId, QVariantMap reportData);
    void sltStopStepInBackground(QString stepId);
    //! Shows \a data and pauses the run, once per run.
    void sltAbortSequence(QVariantMap data);
    //! Re-announces the sequence status after a step reported a failure.
    void sltActionFailed();
    void sltStepInitialized(QString stepId, bool doneOk);
    //! Merges the values a step publishes and answers the complete set of sequence parameters.
    QVariantMap sltUpdateSequenceParameters(QVariantMap parameters);
    //! Skips the current step and goes on at the step labelled \a stepName of the last steps path.
    void sltSkipToStep(QString stepName);

private slots:
    void sltInitializationTimeout();
    void sltBackgroundStepsTimeout();
    void sltReceiveAnError(qulonglong messageId, QUuid src, IMessenger::EnErrorCode errorCode, QVariantMap errorData);

private:
    bool buildSequenceTools(const QJsonValue &toolsTable);
    void setCurrentStepIndex(int newIndex);
    //! The step of \a stepId in m_steps, or null.
    QSharedPointer<DGuiStep> stepById(const QString &stepId) const;
    //! The entry of orderedSteps at \a position, or null.
    QSharedPointer<DGuiStep> orderedStepAt(int position) const;
    //! The position of \a stepId in orderedSteps, or -1.
    int orderedStepPosition(const QString &stepId) const;
    /*!
     * The step of the saved run whose "stepExecOrder" is the largest in
     * 1 .. \a bound (\a largestUpTo), or the smallest above \a bound.
     */
    QSharedPointer<DGuiStep> savedStepByOrder(bool largestUpTo, int bound) const;
    //! Whether the walk can start a step at \a nodeId.
    bool isWalkableNode(const QString &nodeId) const;
    //! Whether the current node is the link-out node.
    bool atEndNode() const { return !m_linkOutNodeId.isEmpty() && m_currentStepId == m_linkOutNodeId; }
    //! The report of a stopped run.
    QVariantMap stoppedReport() const;
    //! Sends "UpdateSequenceData" with the chronometer's elapsed seconds; logs a missing messenger when asked.
    void sendChronoState(bool logMissingMessenger);
    //! Sends "updateStatus" to the information server; logs a missing messenger.
    void sendStatusToInformationServer(const QVariantMap &status);
    //! The end of a run that reached its end with no step left in the background.
    void finishSequence();
    //! Stops the walk on a node it cannot leave and tells the operator once.
    void abortOnInvalidNode();
    //! Restores the saved actions of \a step from its saved step map.
    void restoreStepActions(DGuiStep *step, const QVariantMap &savedStep, bool withLastResults);
    //! Takes the run values of a saved state; false, as failRestore(), when it has none.
    bool takeRunValues(const QVariantMap &savedState);
    //! Logs \a logText and tells that the restore failed; false.
    bool failRestore(const char *logText);
    /*!
     * Makes the node where a run goes on the current one when no step was
     * in progress as it stopped: the node after the step executed last in
     * \a savedSteps, or the link-in node when none was executed; the next
     * step runs under the order after the last one. False when that step
     * is not in the graph.
     */
    bool goOnAfterLastExecutedStep(const QVariantMap &savedSteps);
    //! Drops a step information later (deferred deletion) and clears its pointer.
    static void dropStepInfo(QPointer<DStepInfo> &info);
    //! A new information about \a step, child of the sequence.
    QPointer<DStepInfo> makeStepInfo(DGuiStep *step);
    //! The next information by the current node's wires.
    QPointer<DStepInfo> makeNextInfoFromWires();

    int m_initializedStepsCount = 0;
    int m_currentStepExecOrder = 0;
    int m_currentStepIndex = -1;
    QString m_currentStepId;
    OLM_DGuiStep m_steps;
    QMap<QString, int> m_stepIndexById;
    QVariantMap m_stepsPath;
    QString m_skipTargetStepId;
    QStringList m_stepsInBackground;
    DGuiChrono m_chrono;
    QVariantMap m_sequenceData;
    QString m_reportTemplate;
    QString m_printerName;
    QVariantMap m_sequenceParameters;
    QString m_rawInput;
    QStringList m_pollingStepsToRestart;
    QSharedPointer<DMessenger> m_messenger;
    bool m_failureOccurred = false;
    bool m_lastStepOk = true;
    bool m_sequenceStopped = false;
    bool m_sequenceEnded = false;
    QString m_sequenceStartDatabaseState;
    bool m_aborted = false;
    // The end of the run went to the sequencer: at most one end per run from the walk.
    bool m_endReported = false;
    QSharedPointer<ToolsMap> m_sequenceTools;
    QMap<QString, DSequenceNode *> m_nodes;
    QString m_linkInNodeId;
    QString m_linkOutNodeId;
    DTimer m_initTimer;
    // Ends a run whose background steps never report their last end.
    DTimer m_backgroundStepsTimer;
    QUuid m_uuid;
    QPointer<Sequence> m_sequenceFile;
    QSharedPointer<QJsonObject> m_configMainObject;
    OLM_DGuiStep m_orderedSteps;
    QVariantMap m_reworkSequenceData;
    QVariantMap m_savedSteps;
    QPointer<DStepInfo> m_previousStepInfo;
    QPointer<DStepInfo> m_currentStepInfo;
    QPointer<DStepInfo> m_nextStepInfo;
    DGuiStep m_invalidStep;
};

SEQUENCERLIB_EXPORT QDebug operator<<(QDebug debug, const DGuiSequence *sequence);
