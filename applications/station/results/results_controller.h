#pragma once

#include <station/results/run_outputs_recovery.h>
#include <utilities/kernel/station_timings.h>

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AccessControlManager;
class DBeConfiguration;
class ReportModels;
class Sequencer;

class ResultsControllerPrivate;

/*!
 * The results files of finished runs, as the screens reach them: the list
 * of PDF reports, the PDF report made again from a results database, the
 * example report of a template, and the deletion of reports, results
 * databases and their associated files (the PDF report and the CSV results
 * file of the same run).
 *
 * The screens reach it as the singleton "ResultsController" of the QML
 * module "Station.Results" 1.0. Each request answers through a signal,
 * also when it is refused; the texts of a refusal are the log's, in
 * English, and the screens show them after their own translated words.
 *
 * The folders come from the station's configuration, the deletion right
 * from its access control, and the work is done by the sequencer's results
 * manager on its own thread. The folders may lie on a share whose server
 * went away: what a request asks of its files (whether they are there,
 * their removal) is done on a worker, and its signal comes once it
 * answered, or once the folder probe's bound told that it does not
 * answer; the window never waits for the share. Every name a caller gives is taken as a file
 * name only: none reaches a file outside the folder it is meant for.
 *
 * The object that builds the station hands in these collaborators; until
 * it does, every request is refused as without a configuration.
 */
class ResultsController : public QObject
{
    Q_OBJECT

    // The results panel's choices on its two pages, and the deletion it
    // asked to confirm. The panel shows them and forwards the operator's
    // clicks; the requests and their answers are handled here.
    Q_PROPERTY(QString selectedReport READ selectedReport NOTIFY panelStateChanged)
    Q_PROPERTY(QString selectedReportFileName READ selectedReportFileName NOTIFY panelStateChanged)
    Q_PROPERTY(QString selectedResultFileName READ selectedResultFileName NOTIFY panelStateChanged)
    Q_PROPERTY(QString selectedResultBaseName READ selectedResultBaseName NOTIFY panelStateChanged)
    Q_PROPERTY(QString selectedTemplate READ selectedTemplate NOTIFY panelStateChanged)
    Q_PROPERTY(QString retrievedTemplate READ retrievedTemplate NOTIFY panelStateChanged)
    Q_PROPERTY(bool readingTemplate READ readingTemplate NOTIFY panelStateChanged)
    Q_PROPERTY(bool mayGenerate READ mayGenerate NOTIFY panelStateChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY panelStateChanged)
    Q_PROPERTY(bool generationDone READ generationDone NOTIFY panelStateChanged)
    Q_PROPERTY(QString generatedPdfFileName READ generatedPdfFileName NOTIFY panelStateChanged)
    Q_PROPERTY(QString pendingDeletionKind READ pendingDeletionKind NOTIFY panelStateChanged)
    Q_PROPERTY(QString pendingDeletionName READ pendingDeletionName NOTIFY panelStateChanged)
    // The report list is being rebuilt: the reports page waits with "Updating files list…".
    Q_PROPERTY(bool updatingReportList READ updatingReportList NOTIFY updatingReportListChanged)

public:
    /*!
     * How old a closed run must be before finishOutputsOfClosedRuns() takes
     * it for one of this station's own (10 s): a run that closed later may
     * be another station's, still writing its outputs to a shared folder.
     */
    static constexpr StationTiming ClosedRunSettleTiming { "results.closedRuns.settle", 10000 };

    //! The station's sequencer, made when there is none yet; null when it cannot be made.
    using SequencerSource = std::function<Sequencer *()>;

    //! Works on the lists of \a reportModels, which must outlive the controller.
    explicit ResultsController(ReportModels *reportModels, QObject *parent = nullptr);
    ~ResultsController() override;

    // --- Set-up, by the object that builds the station --------------------

    void setConfiguration(DBeConfiguration *configuration);
    //! Whose logged user must hold the right E to delete a file.
    void setAccessControl(AccessControlManager *accessControl);
    void setSequencerSource(SequencerSource source);
    /*!
     * Takes the answers of \a sequencer (the PDF reports made, the previews,
     * the templates recorded in results files); called once for each
     * sequencer the station makes. A deletion is refused while this
     * sequencer is busy.
     */
    void followSequencer(Sequencer *sequencer);

    /*!
     * Makes \a controller the "ResultsController" of the engines that load
     * screens from now on: the station's controller, or a screen test's
     * stand-in with the same invokables and signals. The QML type is
     * registered at the first call; a later call replaces the object given
     * to engines made after it (a test makes one station after another in
     * one process). The caller keeps the object. The module's other type,
     * ReportRowsModel, is registered with it.
     */
    static void registerQmlSingleton(QObject *controller);

    // --- The screens' requests --------------------------------------------

    /*!
     * The associated files of the results database \a dbFileName that
     * exist: the PDF report's file name, then the CSV results file's.
     * Empty without a configuration or for a name that is no results file.
     * Each look waits at most the folder probe's bound.
     */
    Q_INVOKABLE QStringList getAssociatedResultFiles(const QString &dbFileName) const;
    /*!
     * getAssociatedResultFiles() without waiting: the files are looked at
     * on a worker, since their folders may lie on a share whose server went
     * away, and associatedResultFilesFound() tells the list (without the
     * files whose folder did not answer). The screens ask so.
     */
    Q_INVOKABLE void findAssociatedResultFiles(const QString &dbFileName);
    /*!
     * Deletes the results database \a dbFileName of the results databases
     * directory and, when \a alsoDeleteAssociated, its PDF report and CSV
     * file. The name is joined to the folders only through the run's file
     * names (DResultsFileInfo): a name holding a folder, or one that names
     * no run, is refused. A deletion in a synchronised folder leaves a
     * tombstone in the synchronisation's tracking database first,
     * so that the synchronisation neither brings the file back nor keeps
     * its distant copy. Refused without the right E, and while a run, a
     * rework or an open results database may hold the file. The outcome
     * comes as resultsDatabaseDeleted(); once the database is gone, a
     * companion that stays is only left out of its list.
     */
    Q_INVOKABLE void deleteResultsDatabase(const QString &dbFileName, bool alsoDeleteAssociated);
    //! Lists the PDF reports directory again, unless a listing is under way.
    Q_INVOKABLE void refreshReportList();
    //! The results databases directory; empty without a configuration.
    Q_INVOKABLE QString databasesFolder() const;
    /*!
     * Renders the PDF report of the results database \a resultFileName of
     * the results databases directory with the report template
     * \a templateName of the templates directory into the local PDF reports
     * directory; both names are taken as file names, without any folder
     * part. One generation at a time (the results manager holds a single
     * database open): pdfGenerationStarted() when it is handed on, then
     * pdfGenerationCompleted(), also for a refusal.
     */
    Q_INVOKABLE void generatePdfFromResultFile(const QString &resultFileName, const QString &templateName);
    /*!
     * Deletes the report named by the file-name part of \a pdfFileName
     * from the PDF reports directory; in a synchronised folder a tombstone
     * is recorded first. Refused without the right E (deleting reports
     * takes the right to delete results). The outcome comes as
     * pdfReportDeleted(), which names the file-name part.
     */
    Q_INVOKABLE void deletePdfReport(const QString &pdfFileName);
    /*!
     * Renders the shipped example run with the template named by the
     * file-name part of \a templateFileName and the station's branding (logo,
     * address, footer) into the media folder; the outcome
     * comes as sigReportExamplePreviewDone(). A request replaces the earlier
     * ones still under way: only the latest one is answered, so that a
     * preview never shows another template's example.
     */
    Q_INVOKABLE void generateReportExamplePreview(const QString &templateFileName);

    // --- The results panel -------------------------------------------------

    //! The deletion kinds of askDeletion(): a PDF report, a results database.
    static const QString c_reportDeletion;
    static const QString c_databaseDeletion;

    //! The reference of the PDF report chosen on the reports page, "" when none.
    QString selectedReport() const;
    /*!
     * Its file name, which its deletion names: the reference lacks the
     * extension. Empty when the list gave no file for it.
     */
    QString selectedReportFileName() const;
    //! Chooses the report \a reference, whose file is \a filePath.
    Q_INVOKABLE void selectReport(const QString &reference, const QString &filePath);
    Q_INVOKABLE void clearReportSelection();

    //! The results database chosen (its file name), "" when none.
    QString selectedResultFileName() const;
    //! Its name without the extension, as the list shows it.
    QString selectedResultBaseName() const;
    //! The template the PDF report is made with: the one the run recorded, or one chosen since.
    QString selectedTemplate() const;
    //! The template the chosen results database recorded, "" when none or not read yet.
    QString retrievedTemplate() const;
    /*!
     * Whether a template read is under way: the results manager holds that
     * results file open until it answers, and meanwhile no results file
     * can be deleted.
     */
    bool readingTemplate() const;
    //! A results database and a template are chosen, and no generation is asked or under way.
    bool mayGenerate() const;
    //! From the start of the generation this controller asked for until its answer.
    bool generating() const;
    //! The generation asked for has made its report; cleared by resetResultsChoice().
    bool generationDone() const;
    QString generatedPdfFileName() const;
    //! c_reportDeletion or c_databaseDeletion while a deletion waits for its confirmation or answer, else "".
    QString pendingDeletionKind() const;
    QString pendingDeletionName() const;
    /*!
     * From the report models' notice that the list of PDF reports changes
     * until the new list is read (or the listing failed); a listing that
     * finds the same reports changes nothing.
     */
    bool updatingReportList() const;

    /*!
     * Chooses the results database \a fileName (\a baseName as the list
     * shows it) and asks the sequencer for the template it recorded, which
     * becomes the selected template when there is one. Choosing the one
     * already chosen changes nothing.
     */
    Q_INVOKABLE void selectResultFile(const QString &fileName, const QString &baseName);
    //! Chooses \a templateName of the templates directory for the generation.
    Q_INVOKABLE void chooseTemplate(const QString &templateName);
    //! Forgets the chosen results database and its templates.
    Q_INVOKABLE void clearResultSelection();
    //! Forgets the choice and the report made: the page starts again.
    Q_INVOKABLE void resetResultsChoice();
    /*!
     * Renders the report of the chosen database with the selected template
     * when mayGenerate(); generating() once the generation was handed on,
     * then generationDone() or generationFailed().
     */
    Q_INVOKABLE void generateSelected();
    /*!
     * Remembers the deletion of \a name, of \a kind, for the confirmation;
     * false, and nothing remembered, for an empty name or an unknown kind.
     */
    Q_INVOKABLE bool askDeletion(const QString &kind, const QString &name);
    /*!
     * The confirmation's answer: a confirmed deletion is asked of
     * deletePdfReport() or deleteResultsDatabase() (with \a alsoAssociated),
     * and deletionFinished() tells its end; a cancelled one is forgotten.
     */
    Q_INVOKABLE void confirmDeletion(bool confirmed, bool alsoAssociated);

public Q_SLOTS:
    /*!
     * Makes the CSV files and PDF reports that closed runs lack: a station
     * stopped between a run's end and its outputs left them so. Among the
     * latest closed runs of the local results folder, one at a time, with
     * the template the run recorded: the CSV file always, the report when
     * that template is among the station's. Never while a production run
     * holds the results manager (the rest waits for its end); a run closed
     * less than ClosedRunSettleTiming ago may be another station's, closing
     * now in a shared folder, and is looked at again once that time is past.
     */
    void finishOutputsOfClosedRuns();

    // The sequencer's answers, which followSequencer() binds.
    //! A generation ended: pdfGenerationCompleted() as received, and the report list read again on success.
    void sltPdfGeneratedFromResultFile(bool success, const QString &message, const QString &fileName);
    /*!
     * A preview ended: sigReportExamplePreviewDone() with the image's path,
     * or with the translated refusal; the answer to a request that a later
     * one replaced is dropped.
     */
    void sltBuildReportExamplePreviewDone(bool doneOk, const QString &filePath = QString());

Q_SIGNALS:
    //! A generation was handed on; \a fileName is the results database's name.
    void pdfGenerationStarted(const QString &fileName);
    /*!
     * The outcome of a generation: on a refusal \a fileName is the results
     * database's name, on the results manager's answer the PDF file's.
     */
    void pdfGenerationCompleted(bool success, const QString &message, const QString &fileName);
    //! The template \a resultFileName recorded, as the sequencer found it ("" when none).
    void reportTemplateRetrieved(const QString &resultFileName, const QString &templateName);
    //! The answer to findAssociatedResultFiles(\a dbFileName).
    void associatedResultFilesFound(const QString &dbFileName, const QStringList &files);
    //! The outcome of deletePdfReport(); \a message is empty on success.
    void pdfReportDeleted(bool doneOk, const QString &message, const QString &fileName);
    //! The outcome of deleteResultsDatabase(); the list holds the associated files actually removed.
    void resultsDatabaseDeleted(bool doneOk, const QString &message, const QString &dbFileName,
                                const QStringList &associatedDeletedFiles);
    /*!
     * The outcome of a preview: \a message is the image file's path on
     * success, else the translated "the preview cannot be made".
     */
    void sigReportExamplePreviewDone(bool doneOk, const QString &message);

    //! One of the results panel's properties changed.
    void panelStateChanged();
    void updatingReportListChanged();
    //! The generation asked by generateSelected() was refused or failed.
    void generationFailed(const QString &fileName, const QString &message);
    /*!
     * The deletion confirmed through confirmDeletion() ended; \a name is
     * the file deleted or refused (the pending name when the answer names
     * none). A deleted report that was chosen is no longer; a deleted
     * results database also resets the choice.
     */
    void deletionFinished(const QString &kind, bool doneOk, const QString &name, const QString &message);

private:
    //! finishOutputsOfClosedRuns() once the closed runs \a lacking their outputs were found.
    void finishClosedRuns(const QList<StationApplication::RunOutputsRecovery::ClosedRun> &lacking,
        const QString &databases, const QString &reports);
    //! Calls finishOutputsOfClosedRuns() again in about \a afterMs, within the settle time.
    void lookForClosedRunsAgain(qint64 afterMs);

    QScopedPointer<ResultsControllerPrivate> d;
};
