#pragma once

#include <sequencer/sequencerlib_global.h>

#include <utilities/kernel/d_error_info.h>
#include <results_management/d_results_file_info.h>
#include <results_management/d_results_files_model.h>
#include <utilities/models/d_sort_filter_proxy_model.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/sequence_file_infos.h>
#include <sequencer/model/sequence_files_model.h>
#include <sequencer/controller/sequence_launch_validation.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QWeakPointer>

#include <string>

class AccessControlManager;
class DDirectoriesPaths;
class DElement;
class DGuiSequence;
class DMessenger;
class DResultsManager;
class DSyncManager;
class NodeInfo;

/*!
 * The controller of production runs, published to QML as "sequencer".
 *
 * The application makes exactly one, through create(), and then calls
 * initialize(), setSyncManager() and setDirectoriesPaths(). The sequencer
 * owns the opened sequence file with its graph and node infos, the
 * running sequence while a run exists, the sequence and results file
 * lists behind their QML proxies, and the results manager, which runs on
 * a thread of its own ("ThreadFor" + the object name) and is reached only
 * through queued signals and bus commands.
 *
 * Its bus endpoint {08ce786e-b99a-4895-b8a5-c0177acfdde6} takes the
 * remote-control commands "seqStartSequence", "seqStopSequence",
 * "seqPauseSequence", "seqResumeSequence", "seqSkipStep", "seqSkipAction"
 * and "seqSkipSequence" from the senders the application allowed
 * (allowRemoteControlSender()), and the answers "sequenceInfo",
 * "databaseError" and "reportFinished" from the results manager only.
 *
 * Errors of an operation travel in a DErrorInfo given by reference; whoever
 * fills it reports it once: a log line, sigSetError(), and
 * sigSetErrorMessage() when the code has a user text.
 *
 * Everything here runs on the thread that made the sequencer, the main
 * thread.
 */
class SEQUENCERLIB_EXPORT Sequencer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DGuiSequence *currentSequence READ currentSequence NOTIFY sigSequenceChanged)
    Q_PROPERTY(DSortFilterProxyModel *sequencesList READ sequencesList NOTIFY sigSequencesChanged)
    Q_PROPERTY(DSortFilterProxyModel *resultList READ resultList NOTIFY sigResultsChanged)
    Q_PROPERTY(QString mediaDir READ mediaDir NOTIFY sigMediaDirChanged)
    Q_PROPERTY(bool sequencerAvailable READ checkSequencerAvailable NOTIFY sigSequencerAvailableChange)
    Q_PROPERTY(bool productionOpened READ sequenceProductionOpened NOTIFY sigSequencerAvailableChange)
    Q_PROPERTY(QString functionMode READ functionMode WRITE setFunctionMode NOTIFY functionModeChanged)
    Q_PROPERTY(QString C_functionModeNormal READ functionModeNormal CONSTANT)
    Q_PROPERTY(QString C_functionModeStepAmend READ functionModeStepAmend CONSTANT)
    Q_PROPERTY(QString C_functionModeSequenceRework READ functionModeSequenceRework CONSTANT)

public:
    static const QString C_functionModeNormal;
    static const QString C_functionModeStepAmend;
    static const QString C_functionModeSequenceRework;
    //! The accepted function modes; an unknown mode falls back to the first.
    static const QStringList C_functionModes;

    //! The sequencer's fixed bus identity.
    static QUuid sequencerUuid();
    //! The results manager's fixed bus identity.
    static QUuid resultsManagerUuid();
    //! The information server's fixed bus identity ("updateStatus").
    static QUuid informationServerUuid();

    /*!
     * Makes the sequencer and the shared pointer that owns it. The object
     * keeps a weak reference to itself, from which each running sequence
     * takes its own: the last outside reference destroys the sequencer,
     * which then closes the run's database and stops its results thread.
     * The automatic serial number needs \a autoLaunch.
     */
    static QSharedPointer<Sequencer> create(
        const QSharedPointer<QJsonObject> &mainConfiguration, bool autoLaunch, bool autoSerialNumber);

    Sequencer(const QSharedPointer<QJsonObject> &mainConfiguration, bool autoLaunch, bool autoSerialNumber,
        QObject *parent = nullptr);
    //! Closes the run's database on the results thread (blocking), stops that thread, tears the run down.
    ~Sequencer() override;

    /*!
     * Registers, once per process, the run objects that QML pages read
     * (DGuiAction, DGuiTool, DGuiField …, uncreatable, module "App" 1.0)
     * and the meta types of the launch handshake. Every sequencer does it
     * when it is made; screens shown before any sequencer exists call it
     * themselves.
     */
    static void registerQmlTypes();

    // Set-up, in the application's order.

    //! The fallback directories: "sequencesDirectoryPath", "databasesDirectoryLoadPath",
    //! "pdfReportsDirectoryLoadPath", "templatesDirectoryPath", "databasesDirectorySavePath",
    //! "pdfReportsDirectorySavePath".
    void initialize(const QVariantMap &directories);
    void setSyncManager(DSyncManager *syncManager);
    void setDirectoriesPaths(const QSharedPointer<DDirectoriesPaths> &directoriesPaths);
    //! The configured directory of \a role in direction \a pathType, else the fallback of initialize().
    QString currentPath(const QString &role, const QString &pathType) const;

    /*!
     * Lets \a sender use the remote-control commands (the application, the
     * workspace, the information server, the barcode reader, the MQTT
     * service). Commands of any other sender are dropped and logged as
     * security events.
     */
    void allowRemoteControlSender(const QUuid &sender);
    void setRemoteControlSenders(const QList<QUuid> &senders);
    QList<QUuid> remoteControlSenders() const;

    // Run control; each does nothing without a running sequence.

    void start();
    void pause();
    void resume();
    //! \a kind 0 skips the current action, 1 the current step, 2 the sequence.
    void skip(int kind, const QString &comment);
    void abort();
    void goToNextReworkStep();
    //! Step plug-ins are bound by each running step; nothing to do.
    bool assignPlugins();

    // Loading a run.

    /*!
     * Opens the sequence \a baseName and starts, continues or restarts the
     * run of \a serialNumber. \a resultIndex is a row of resultList() or -1.
     * \a found tells on return whether a pending results file is continued.
     * True when the run started, or when its continuation waits for the
     * synchronisation manager. \a unused has no effect.
     */
    bool loadSequence(const QString &baseName, const QString &serialNumber, int resultIndex,
        const QVariantMap &launchVariables, bool reset, bool unused, bool &found);
    //! Opens \a baseName for a rework of the results file \a resultFile.
    bool loadSequenceToRework(const QString &baseName, const QString &resultFile, const QVariantMap &launchVariables);
    /*!
     * Deletes the running sequence (sigSequenceChanged(), currentSequence()
     * then null), unloads the results database and forgets the opened
     * sequence.
     */
    void resetParams();

    // State.

    DGuiSequence *currentSequence() const;
    DSortFilterProxyModel *sequencesList() { return &m_sequencesProxyModel; }
    DSortFilterProxyModel *resultList() { return &m_resultsProxyModel; }
    QString mediaDir() const;
    QString functionMode() const { return m_functionMode; }
    /*!
     * Sets the mode from outside (QML writes the property). Entering
     * "StepAmend" or "SequenceRework" needs the logged-in user's rework
     * right, as the operations that open those modes do; a refusal leaves
     * the mode as it was and is logged as a security event. "Normal", and
     * an unknown mode, which falls back to it, need no right.
     */
    void setFunctionMode(const QString &functionMode);
    QString functionModeNormal() const { return C_functionModeNormal; }
    QString functionModeStepAmend() const { return C_functionModeStepAmend; }
    QString functionModeSequenceRework() const { return C_functionModeSequenceRework; }
    //! The pending operator comment, merged into the data of every finished action.
    QVariantMap commentData() const { return m_commentData; }
    //! Between runs and outside a rework, with no results database open.
    bool checkSequencerAvailable() const;
    //! A run exists and its results database is open.
    bool sequenceProductionOpened() const;
    //! The base name of the last listed version of jobId_version_name.
    QString resolveSequenceBaseName(const QString &sequenceId, const QString &version,
        const QString &sequenceName) const;

    Q_INVOKABLE QString getSerialNumberByProxyIndex(int selectedIndex) const;
    Q_INVOKABLE int lastSequenceIndex() const;
    Q_INVOKABLE bool sequenceAutoSerialNumber() const { return m_autoSerialNumber; }
    Q_INVOKABLE int getSequenceIndexFromBaseName(const QString &baseName) const;

    // Launch validation and the tools of the running step.

    SequenceLaunchValidation preValidateLaunch(const QString &baseName, const QString &serialNo,
        const QString &serialValidator, SequenceLaunchValidation::EnLaunchMode mode, bool fromMqtt);
    //! Every tool of the sequence's tools table exists and is within its validity date.
    bool checkSequenceToolsAvailability();
    //! False, with TLS-003 in \a error, for a step whose main tool is named empty.
    bool checkStepMainTool(const QJsonObject &step, DErrorInfo &error);
    /*!
     * False, with SEQ-008 in \a error, for a label-print step whose
     * "labelParameters" is missing or no JSON object: it would print an
     * empty label, so the sequence is refused before it runs.
     */
    bool checkStepLabelParameters(const QJsonObject &step, DErrorInfo &error);
    //! Every tool of the current step is connected, initialised and within its validity date.
    bool checkStepToolsStatus() const;
    //! Whether \a element is connected, initialised and within its validity date: a step may use it.
    static bool isToolReady(const DElement &element);
    /*!
     * A step whose tools \a toolsName are not all ready holds its start
     * until they are: they become the current step's tools, so that the
     * operator sees which of them the run waits for.
     */
    void stepAwaitsTools(const QStringList &toolsName);
    Q_INVOKABLE QVariantList getDeviceStatusList() const;
    //! The tools near their validity date; the list is emptied by the read.
    Q_INVOKABLE QVariantList getDeviceSTBExpiredList();

    // Results, reports and the end of a run.

    /*!
     * Has the results manager open the new run's results database and
     * initialise it. False when that database cannot be made (no results
     * manager, or a serial number that cannot name a results file): the
     * run must not start, for nothing of it would be recorded.
     */
    bool initLibResults(const QString &serialNumber, const QByteArray &sequenceJson,
        const QVariantMap &launchParameters);
    bool loadResultsDatabase(const QString &serialNumber, const QString &fileName, bool isContinue);
    bool loadResultsDatabase(const pDResultsFileInfo &resultsFile, bool isContinue);
    bool unloadResultsDatabase();
    void notifySequenceStarted(const QString &serialNumber, bool isContinue);
    void updateDatabaseActionsData(const QByteArray &sequenceJson);
    //! "SequenceEnded" with doneOk true only for a run that was not stopped and succeeded.
    void notifySequenceEnded(bool sequenceStopped, bool runSucceeded = true);
    void onSequenceFinished(bool sequenceStopped);
    void finishTheSequence();

    // Rework loading and operator lookups.

    Q_INVOKABLE QString getValidMediaFile(const QString &file1, const QString &file2) const;
    Q_INVOKABLE bool checkContinueMode(const QString &serialNumber, int selectedIndex) const;
    Q_INVOKABLE bool getTemplateIfMissing(const QString &templateName, const QString &templateTempDir) const;

    // Comments, rework and step amend.

    bool addSequenceComment(const QVariantMap &comment);
    void setComment(const QString &comment, const QString &origin);
    void clearComment();
    Q_INVOKABLE bool commentSequenceAndStartRework(const QString &comment);
    Q_INVOKABLE void abortRework();
    Q_INVOKABLE bool commentSequenceAndFinishRework(const QString &comment);

    // Results lists and report requests.

    void loadFilteredResults(const QString &reference);
    void loadAllResults();
    bool isSequenceFilesProxyModelEmpty() const;
    bool isSequenceFilesSourceModelEmpty() const;
    bool isResultsFilesProxyModelEmpty() const;
    bool isResultsFilesSourceModelEmpty() const;
    bool isSequenceAvailable() const;
    bool isResultsAvailable() const;
    QString getSequenceFilesModelBaseNameAt(int row) const;
    Q_INVOKABLE QString getResultsFilesModelFileNameAt(int row) const;
    Q_INVOKABLE QString getResultsFilesModelFullFileNameAt(int row) const;
    void generateReportExamplePreview(const QString &outputPath, const QString &templateFileName,
        const QVariantMap &data);

    //! Set by the application while its MQTT service runs: steps then add extra data to their records.
    bool m_mqttEnabled = false;

public Q_SLOTS:
    //! Enters "SequenceRework" (with the rework right, as setFunctionMode()) or leaves it to "Normal".
    void setSequenceRework(bool activate);
    //! A remote request to preselect \a baseName; an empty name clears the preselection.
    void sltStartSequence(const QString &baseName);
    void sltSequencerAvailableChange();
    void setLastSequenceId(const QString &sequenceId);
    void loadSequencesDirectory();

    void sltRequestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
        const QString &serialNo, const QString &serialValidator, int launchMode, const QString &source);
    void sltRequestSequenceStop(const QString &source);

    void setNokComment(const QString &comment);
    void setStepAmend(bool activate);
    void commentAndStartStepAmend(const QString &comment);
    void selectStepActionToRework(int index);

    //! With \a asTheRunsOwn, the outputs a closed run lacks, under the run's own names
    //! (DResultsManager::sltGeneratePdfFromResultFile()).
    void generatePdfFromResultFile(const QString &resultFileName, const QString &templateFileName,
        const QString &outputPath, const QString &inputPath, const QString &databaseSavePath,
        bool asTheRunsOwn = false);
    void getTemplateFromResultFile(const QString &resultFileName);
    //! The same for a results database in \a databasesFolder rather than in the results folder the lists read.
    void getTemplateFromResultFile(const QString &resultFileName, const QString &databasesFolder);
    void setResultFilter(const QString &filter, const QString &reference);
    void setAllResultsFilter(const QString &filter);
    void setReworkableFilter(const QString &filterString, const QString &reference);
    void setAcceptedStatus(const QStringList &status);
    void setSequencesFilter(const QString &input, const QString &validator);

Q_SIGNALS:
    void sigSequencesChanged();
    void sigResultsChanged();
    void sigSequenceChanged();
    /*!
     * The run ended: \a stopped when it was stopped before its end, else
     * \a succeeded when it ended OK, as the results and the plant are told.
     * Comes just before sigSequenceFinished(), while currentSequence() is
     * still the run's.
     */
    void sigRunEnded(bool stopped, bool succeeded);
    void sigSequenceFinished();
    void sigActionFinished();
    void sigMediaDirChanged();

    void sigLoadDatabase(pDResultsFileInfo databaseFileInfo, QVariantMap extraParameters, bool isContinue);
    void sigCloseDatabase();
    void sigUpdateUserNameToDatabase(QString userName);
    void sigBuildReportExamplePreview(QString outputPath, QString templateFileName, QVariantMap data);
    void sigGeneratePdfFromResultFile(QString resultFileName, QString templateFileName, QString outputPath,
        QString inputPath, QString databaseSavePath, bool asTheRunsOwn);
    void sigGetReportTemplateFromFile(QString resultFileName, QString databasePath);

    void sigBuildReportExamplePreviewDone(bool doneOk, QString filePath);
    void sigPdfGeneratedFromResultFile(bool success, QString message, QString fileName);
    void sigReportTemplateRetrieved(QString resultFileName, QString templateName);

    void sigStepToolsAllConnected();
    void sigShowStbExpiredTools();
    void sigStepToolsConnectionChanged();
    void sigSequenceToolsUnavailable(QVariantList unavailableTools);

    void sigSequencerAvailableChange();
    void sigSequencerStatusChange(bool isAvailable);
    void sigSetErrorMessage(QString errorMessage);
    void sigSetError(DErrorInfo error);
    void sigErrorSequenceDone();
    void functionModeChanged(QString functionMode);
    void sigReworkSequenceLoaded(bool succeeded);
    void sigOpenOperationOnLastSequence();

    void sigSetResultFilter(QString filter, QString reference, QString status);
    void sigSetSequencesFilter(QString input, QString validator);
    void sigLoadSequencesDirectory();
    void askSync();

    void sigSequenceLaunchValid(QString source, SequenceLaunchValidation validation);
    void sigSequenceLaunchInvalid(QString source, SequenceLaunchValidation validation);
    void sigSequenceStopValid(QString source);
    void sigSequenceStopInvalid(QString source, QString errorMessage);

private Q_SLOTS:
    void sltSetSequencesFilter(const QString &input, const QString &validator);
    void sltLoadSequencesDirectory();
    void sltLoadingSequencesDirectoryDone();
    void sltLoadingResultsDirectoryDone();
    void sltDatabaseAvailableChanged();
    void sltFileReadyForLoading(const QString &resolvedPath, bool found);

    void cmdMsgCmdCallback(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdRcvSequenceInfo(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdRcvReportFinished(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdRcvDatabaseError(const QUuid &src, const QString &code, const QVariantMap &data);

    void sltSequenceLoaded(bool succeeded);
    void sltSequenceReady(bool readyToStart);
    void sltSequenceStarted(const QString &sequenceName, const QString &serialNumber);
    void sltActionStarted(const QString &actionId);
    void sltStepStarted(const QString &stepId, const QStringList &toolsName);
    void sltStepToolConnectionChanged(const QUuid &objectId, bool isConnected);
    void sltStepToolInitChanged(const QUuid &objectId);
    void sltActionFinished(const QString &actionId, const QVariantMap &reportData);
    void sltSequenceFinished(const QString &sequenceSN, const QVariantMap &reportData);
    void sltDatabaseRenamed(bool success, const QString &oldPath, const QString &newPath);
    void sltPdfGenerated(bool success, const QString &pdfFilePath, const QString &csvFilePath);
    void sltStepFinished(const QString &stepId, const QVariantMap &reportData);
    void sltUserNameChanged(const QString &userName);
    void sltPdfGeneratedFromResultFile(bool success, const QString &filePath, const QString &message);
    void sltSetResultFilter(const QString &filterString, const QString &reference, const QString &status);
    void sltReportExamplePreviewBuilt(bool doneOk, const QString &filePath);
    void sltReportTemplateRetrieved(const QString &resultFileName, const QString &templateName);

private:
    //! Changes the mode with no right check: for the callers that checked it, or that leave to "Normal".
    void applyFunctionMode(const QString &functionMode);

    // Construction.
    void setUpProxies();
    int connectResultsManager(DResultsManager *resultsManager);
    void createMessenger();

    //! Logs \a error, emits sigSetError() and, when the code has a user text, sigSetErrorMessage().
    void reportError(const DErrorInfo &error);
    //! Sends a bus Command from the sequencer's endpoint; false when it has none.
    bool sendCommandTo(const QUuid &destination, const QString &code, const QVariantMap &data);
    //! The four results directories ("databasesDirectoryLoadPath" … "pdfReportsDirectorySavePath").
    QVariantMap resultsDirectoriesMap() const;
    bool isRemoteControlSenderAllowed(const QUuid &sender, const QString &code) const;
    bool isResultsManagerSender(const QUuid &sender, const QString &code) const;

    // The steps of a run.
    bool initSequence();
    bool loadSequenceNodes(DErrorInfo &error);
    bool startNewSequence(const QString &serialNumber, const QVariantMap &launchVariables, DErrorInfo &error);
    bool continueSequence(const pDResultsFileInfo &resultsFile, const QVariantMap &launchVariables,
        DErrorInfo &error);
    bool continueSequence(const QString &serialNumber, const QVariantMap &launchVariables, DErrorInfo &error);
    bool startSequenceRework(const QString &resultFile, const QVariantMap &launchVariables, DErrorInfo &error);
    //! Continues the run from a chosen record when there is one, else from the serial number.
    bool continueFrom(const pDResultsFileInfo &resultsFile, const QString &serialNumber,
        const QVariantMap &launchVariables, DErrorInfo &error);
    //! Asks the results manager for the saved state of the run; false without a messenger.
    bool requestSequenceInfo(const QVariantMap &launchVariables);
    //! The sequence parameters every run is given, new, continued or reworked: the unpacked folder and the
    //! results directories, which its step plug-ins read.
    void setRunDirectoryParameters();

    // Loading decisions.
    //! A results file record of the run with status \a status, in the configured directories.
    pDResultsFileInfo pendingRecordFor(const SequenceFileInfos &infos, const QString &serialNumber,
        const QString &status) const;
    //! The status letter of the run's file found on disk, "" when none; \a found as the decision needs it.
    QString findResultsFileOnDisk(const SequenceFileInfos &infos, const QString &serialNumber, bool &found) const;
    //! Deletes the pending file of a restart and tells the synchronisation manager.
    void removePendingResultsFile(const pDResultsFileInfo &selected, const SequenceFileInfos &infos,
        const QString &serialNumber);
    //! Starts a new run; on failure reports SQR-002 unless \a error is set and tears down.
    bool runNewSequence(const QString &serialNumber, const QVariantMap &launchVariables, DErrorInfo &error);
    //! Forgets the load that waits for the synchronisation manager: its answer then changes nothing.
    void clearWaitingLoad();

    // Launch validation.
    /*!
     * The availability check of \a toolsTable: rebuilds m_sequenceTools and
     * m_expiredTools, stores m_toolsAvailable; \a unavailableTools receives
     * the entries that refused it.
     */
    bool checkToolsAvailability(const QList<QVariantMap> &toolsTable, QVariantList *unavailableTools = nullptr);
    //! The tool elements of the current step; a null entry is logged with \a nullElementMessage.
    QList<QSharedPointer<DElement>> currentStepElements(const char *nullElementMessage) const;

    // Results and the end of a run.
    //! Gives the running sequence the base name of m_resultsFileInfo.
    void giveSequenceResultsBaseName();
    //! Has the results manager open m_resultsFileInfo; false without results manager.
    bool requestDatabaseLoad(bool isContinue);
    //! The "annexData" of a new run: the sequence's parameters, its job values and the station's texts.
    QVariantMap runAnnexData(const QString &serialNumber, const QVariantMap &launchParameters) const;
    //! Removes the report pieces an earlier run left in \a folderPath, only inside the reports folder.
    void removeOldReportPieces(const QString &folderPath);
    //! Whether this end report is the first of the running sequence; later ones are logged and dropped.
    bool takeRunEnd();
    //! "SequenceEnded", sigSequenceFinished() and the reopening of the last sequence.
    void announceRunEnd(bool sequenceStopped, bool runSucceeded);
    //! Marks the results file done or failed and has it renamed.
    void markResultsFile(bool doneOk);
    /*!
     * "RunOutputsReady", once the run's report was made or failed: the
     * results database as it is named on disk now, and the PDF report
     * \a reportPath and the CSV file \a csvPath that the run's report made,
     * empty names for those it did not make. The plant learns of the run's
     * files from it, never of a file that was not made, nor of an earlier
     * run's file that stands under the same name.
     */
    void announceRunOutputs(const QString &reportPath, const QString &csvPath);
    //! Whether a running sequence exists and reports no failure.
    bool runReportsNoFailure();

    QSharedPointer<DResultsManager> m_resultManager;
    QPointer<QThread> m_thread;
    QSharedPointer<DMessenger> m_messenger;
    QUuid m_uuid;
    QPointer<DGuiSequence> m_sequence;
    QPointer<DSyncManager> m_syncManager;
    QSharedPointer<DDirectoriesPaths> m_directoriesPaths;
    pDResultsFileInfo m_pendingResultsFileInfo;
    QString m_pendingSerialNumber;
    QVariantMap m_pendingLaunchVariables;
    bool m_pendingIsContinue = false;
    QString m_sequencesDirectoryPath;
    QString m_databasesDirectoryLoadPath;
    QString m_pdfReportsDirectoryLoadPath;
    QString m_templatesDirectoryPath;
    QString m_databasesDirectorySavePath;
    QString m_pdfReportsDirectorySavePath;
    QString m_unpackedSequenceDirectoryPath;
    QString m_userName;
    QMap<QString, QSharedPointer<DElement>> m_sequenceTools;
    bool m_toolsAvailable = false;
    QStringList m_currentStepTools;
    QVariantList m_expiredTools;
    bool m_autoLaunch = false;
    bool m_autoSerialNumber = false;
    QString m_lastSequenceId;
    QMap<std::string, NodeInfo *> m_nodesProperties;
    Graph m_graph;
    Sequence m_sequenceFile;
    SequenceFilesModel m_sequenceFilesModel;
    DSortFilterProxyModel m_sequencesProxyModel;
    DResultsFilesModel m_resultsFilesModel;
    DSortFilterProxyModel m_resultsProxyModel;
    AccessControlManager *m_accessControlManager = nullptr;
    QSharedPointer<QJsonObject> m_mainConfiguration;
    QString m_functionMode;
    pDResultsFileInfo m_resultsFileInfo;
    QVariantMap m_commentData;
    //! Weak: a strong reference to itself would keep the sequencer, its thread and database for ever.
    QWeakPointer<Sequencer> m_self;
    //! Senders allowed to use the remote-control commands.
    QSet<QUuid> m_remoteControlSenders;
    //! The end of the current running sequence was handled; later end reports are ignored.
    bool m_runEndHandled = false;
    //! The run's end report was asked for and its report signal has not come yet.
    bool m_runReportPending = false;
    //! A rework load waits for the run's saved state: a results database that cannot be read ends it as failed.
    bool m_reworkLoadPending = false;
    //! The results file whose rename the synchronisation holds locked until the manager answers.
    QString m_renameLockedFileName;
};
