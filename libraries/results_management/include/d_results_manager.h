#pragma once

#include "d_results_file_info.h"
#include "resultslib_global.h"

#include <d_object.h>

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <atomic>

class DMessenger;
class ResultDatabaseHandler;

/*!
 * The results element of the station: records one product run at a time
 * into its results database and answers questions about it.
 *
 * The manager owns the bus endpoint "Results Manager" on a fixed UUID
 * (resultsManagerUuid()) and takes its work as Command messages: recording
 * commands, which never answer, queries, which answer the sender with a
 * "ReturnValue" Command (see sendReturnValue()), and report commands. Its
 * slots load and close the run's database.
 *
 * The sequencer creates it without parent, moves it with its messenger to
 * a thread of its own (moveToThreadWithChildren()) and from then on reaches
 * it only through queued calls and bus messages. Every slot, every command
 * handler and all database access run on that thread, one at a time. The
 * one exception is isDatabaseAvailable(), which any thread may call.
 *
 * A database that cannot be loaded in continue mode, that fails to
 * initialise, or that is lost, is reported to the sequencer
 * (sequencerUuid()) with the Command "databaseError" {"message": user text}.
 */
class RESULTSLIB_EXPORT DResultsManager : public DObject
{
    Q_OBJECT

public:
    //! The command with which the example preview runs the PDF command on the manager's own behalf.
    static const QString c_buildReportExamplePreviewCode;
    //! The command with which a PDF is made from an old results file on the manager's own behalf.
    static const QString c_generatePdfFromResultFileCode;

    //! The manager's own bus endpoint.
    static QUuid resultsManagerUuid();
    //! The sequencer's endpoint, to which "databaseError" goes.
    static QUuid sequencerUuid();

    explicit DResultsManager(QObject *parent = nullptr);
    ~DResultsManager() override;

    /*!
     * Whether a run's database is open. Safe from any thread: the sequencer
     * asks it from its own to decide whether it may start another run. It
     * turns false as soon as a close is asked, before the connection goes.
     */
    bool isDatabaseAvailable() const;

    /*!
     * Answers the command \a srcCommand of \a destination (a braced UUID):
     * a Command \a returnCommand ("ReturnValue" when empty) with the data
     * {"srcCommand", "returnValues"}, where "returnValues" is \a returnValues
     * with "success" and "lastError" (the database's last error) set. An
     * empty destination sends nothing. An answer to the manager itself for
     * one of the two report codes above becomes a signal instead.
     */
    void sendReturnValue(const QString &srcCommand, const QString &destination, bool success,
                         const QVariantMap &returnValues, const QString &returnCommand);

    //! Reports a lost database to the sequencer; \a line only goes into the log.
    void sendDbLostConnectionError(int line);

public slots:
    /*!
     * Opens the database of a run. A new run (\a isContinue false) touches
     * no file: "Initialize" creates it. A continued run validates the local
     * copy and falls back to the distant copy, then to a second local try;
     * when every source fails, "databaseError" goes to the sequencer. Each
     * entry of \a extraParameters is written to the run value of its name.
     * Refused while a database is still held, open or closing.
     */
    void sltLoadDataBase(pDResultsFileInfo databaseFileInfo, const QVariantMap &extraParameters, bool isContinue);
    //! Closes the open database; the connection goes once this thread's event loop runs again.
    void sltCloseDataBase();
    //! Closes the open database at once.
    void sltCloseDataBaseSync();
    void sltSetCurrentUserName(const QString &userName);
    //! \name Report slots
    //! Reports are not made by this build: each slot only logs that.
    //! @{
    void sltBuildReportExamplePreview(const QString &outputPath, const QString &templateFileName,
                                      const QVariantMap &data);
    void sltGeneratePdfFromResultFile(const QString &resultFileName, const QString &templateFileName,
                                      const QString &outputPath, const QString &inputPath,
                                      const QString &databaseSavePath);
    void sltGetReportTemplateFromFile(const QString &resultFileName, const QString &databasePath);
    //! @}

signals:
    void sigReportExamplePreviewBuilt(bool doneOk, const QString &filePath);
    void sigPdfGeneratedFromResultFile(bool doneOk, const QString &filePath, const QString &message);
    void sigReportTemplateRetrieved(const QString &resultFileName, const QString &templateName);
    void sigDatabaseAvailableChanged();
    void sigDatabaseRenamed(bool success, const QString &oldPath, const QString &newPath);
    void sigPdfGenerated(bool success, const QString &pdfFilePath, const QString &csvFilePath);

private:
    using CommandHandler = void (DResultsManager::*)(const QUuid &, const QString &, const QVariantMap &);
    struct CommandEntry
    {
        const char *code;
        CommandHandler handler;
    };
    static const CommandEntry c_commands[];

    void declareCommands();
    void setDatabaseFileInfo(const pDResultsFileInfo &info);
    //! A handler on \a path, made the current one, in the manager's ownership.
    ResultDatabaseHandler *createHandler(const QString &path, bool createNew);
    void dropHandlerNow();
    bool loadWithFallback(const pDResultsFileInfo &info);
    bool restoreFromDistantCopy(const QString &savePath, const QString &loadPath);
    bool retryLocal(const QString &savePath);
    void sendDatabaseError(const char *messageId);
    QString currentLastError() const;
    using ActionUpdateInExecution = bool (ResultDatabaseHandler::*)(const QString &, int);
    using ActionUpdate = bool (ResultDatabaseHandler::*)(const QString &);
    //! Sets an action's status in the step execution the request names, or in the current one.
    bool setActionStatus(const QVariantMap &data, ActionUpdateInExecution inExecution,
                         ActionUpdate inCurrentExecution);

    //! \name Recording commands
    //! @{
    void cmdInitialize(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdSequenceStarted(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdSequenceEnded(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdUpdateActionsData(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdRenameDatabase(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdBeginStep(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdStepResumed(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdStepStopped(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdEndStep(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdAddSequenceComment(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdAddStepComment(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdSetActionAsToDo(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdSetActionAsDisabled(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdEndAction(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdSkipAllActions(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdUpdateSequenceStatus(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdUpdateSequenceData(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdUpdatePollingStatus(const QUuid &src, const QString &code, const QVariantMap &data);
    //! @}

    //! \name Query commands
    //! @{
    void cmdGetSequenceName(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetSequenceStatus(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetCurrentStepExecOrder(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetStepStatus(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetSequenceData(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetPlugin(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetUnit(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetStep(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetSequenceInfo(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetExecutedSteps(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetExecutedStepAction(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetEvents(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetSequenceJson(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetActionStatus(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetExecutedActions(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetLastExecutedActions(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetLastStepExecInProgress(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdGetLastError(const QUuid &src, const QString &code, const QVariantMap &data);
    //! @}

    //! \name Report commands
    //! Declared so that the bus knows them; reports are not made by this build.
    //! @{
    void cmdPreparePDFGenerator(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdPDFSetTemplateFromFile(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdPDFGenerate(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdPDFOpenDesigner(const QUuid &src, const QString &code, const QVariantMap &data);
    //! @}

    //! Answers a query with the request's own "returnCommand".
    void answer(const QString &code, const QUuid &src, bool success, const QVariantMap &values,
                const QVariantMap &request);

    QPointer<ResultDatabaseHandler> m_databaseHandler;
    QSharedPointer<DMessenger> m_messenger;
    QString m_currentUserName;
    pDResultsFileInfo m_databaseFileInfo;
    //! Mirrors whether m_databaseFileInfo is set, for readers on other threads.
    std::atomic<bool> m_databaseAvailable { false };
    const QUuid m_uuid;
};
