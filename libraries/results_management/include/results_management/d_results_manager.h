#pragma once

#include <results_management/d_results_file_info.h>
#include <results_management/database.h>
#include <results_management/resultslib_global.h>

#include <utilities/kernel/d_object.h>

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

    //! \name PDF files of a report
    //! @{
    //! How long the merge of a report's PDF files may take.
    static constexpr int DefaultPdfUniteTimeoutMs = 30000;

    /*!
     * The PDF files of \a folder (not case-sensitive, no folders) as
     * absolute paths in natural order: sheet_2.pdf before sheet_10.pdf.
     * Empty for a folder that does not exist.
     */
    static QStringList getSortedPDFFiles(const QString &folder);
    /*!
     * Joins \a files, in their order, into the PDF file \a output with
     * "pdfunite". An existing \a output, which may be one of \a files, is
     * replaced in one rename once the merge is complete; when that rename
     * fails the result is false, \a output stays as it was and the merged
     * file stays beside it.
     */
    bool mergePDFs(const QStringList &files, const QString &output);
    //! The program mergePDFs() runs; "pdfunite", looked up on the PATH, by default.
    void setPdfUniteProgram(const QString &program) { m_pdfUniteProgram = program; }
    void setPdfUniteTimeout(int timeoutMs) { m_pdfUniteTimeoutMs = timeoutMs; }
    int pdfUniteTimeout() const { return m_pdfUniteTimeoutMs; }
    /*!
     * How long a run's file stays open while nothing is recorded
     * (Database::defaultIdleCloseDelayMs by default); for the run loaded
     * next. The file closes anyway when the run ends.
     */
    void setDatabaseIdleCloseDelay(int milliseconds) { m_databaseIdleCloseDelayMs = milliseconds; }
    //! @}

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
    //! Each closes the open database at once, works on the file it names
    //! and leaves no database open behind it.
    //! @{
    /*!
     * Renders \a templateFileName from the example results database
     * "example_database_1_O.sqlite" in \a outputPath (the station's own is
     * written there when none is) into a PDF in \a outputPath, never over
     * an earlier one. Each entry of \a data replaces the example's run value
     * of that name. Ends with sigReportExamplePreviewBuilt(), false when the
     * example database cannot be loaded; writes no CSV.
     */
    void sltBuildReportExamplePreview(const QString &outputPath, const QString &templateFileName,
                                      const QVariantMap &data);
    /*!
     * Makes the PDF report of the results file \a resultFileName (read from
     * \a databaseSavePath, else \a inputPath) with \a templateFileName into
     * \a outputPath, and its CSV results file into \a databaseSavePath, as
     * at the end of a run. Ends with sigPdfGenerated() and
     * sigPdfGeneratedFromResultFile(); with the latter alone, false, when
     * the results file cannot be loaded. With \a asTheRunsOwn, the outputs
     * a run lacks are made under the run's own names, a file already there
     * written over (it is whole: outputs are only ever put in place whole);
     * otherwise a file already there is kept and the new one takes a
     * numbered name beside it.
     */
    void sltGeneratePdfFromResultFile(const QString &resultFileName, const QString &templateFileName,
                                      const QString &outputPath, const QString &inputPath,
                                      const QString &databaseSavePath, bool asTheRunsOwn = false);
    //! Reads the report template named in \a resultFileName of \a databasePath; ends with sigReportTemplateRetrieved().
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
    //! A continued run's step in progress gets the planned actions it lacks before the run goes on.
    void planExecutionsInProgress();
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
    //! Nothing to record: the run's files are told to those who observe the bus (the plant's MQTT).
    void cmdRunOutputsReady(const QUuid &src, const QString &code, const QVariantMap &data);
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

    //! \name Report commands (d_results_manager_reports.cpp)
    //! @{
    void cmdPreparePDFGenerator(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdPDFSetTemplateFromFile(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdPDFGenerate(const QUuid &src, const QString &code, const QVariantMap &data);
    void cmdPDFOpenDesigner(const QUuid &src, const QString &code, const QVariantMap &data);
    //! @}

    //! The close of the report slots: at once, so that the file they name can be loaded.
    void closeDatabaseForReport();
    //! Loads \a info as a continued run and readies its report with \a templateFileName.
    bool loadForReport(const pDResultsFileInfo &info, const QVariantMap &extraParameters,
                       const QString &templateFileName);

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
    QString m_pdfUniteProgram = QStringLiteral("pdfunite");
    int m_pdfUniteTimeoutMs = DefaultPdfUniteTimeoutMs;
    int m_databaseIdleCloseDelayMs = Database::defaultIdleCloseDelayMs;
};
