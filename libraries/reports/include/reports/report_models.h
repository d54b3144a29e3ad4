#pragma once

#include <reports/d_report_worker.h>
#include <reports/reportlib_global.h>

#include <QObject>
#include <QSharedPointer>
#include <QSortFilterProxyModel>
#include <QString>

class DProxyFilesModel;
class QThread;

/*!
 * The report screen's back-end, published to QML as the context property
 * "reportModels": the PDF reports of the reports folder as a filterable
 * list, the path of the report chosen for viewing, and printing on a
 * printer chosen by name.
 *
 * It does no file or process work itself: a DReportWorker on a thread of
 * its own lists, resolves and prints, and its results come back as this
 * object's signals. One request is served at a time; while one is pending
 * \c ready is false, \c reportFilesModel reads null, and further requests
 * are dropped without a signal. Input errors (an empty folder, reference or
 * printer name) are answered at once and change no state.
 *
 * A listing that rebuilds the list is seen by QML as readyChanged() (busy),
 * sigReportFilesChanging(), readyChanged() (idle), reportsListed() and last
 * sigReportFilesChanged(), so that a view re-reading \c reportFilesModel on
 * that notice always gets the new list. A load is seen as readyChanged(),
 * selectedFilePathChanged() when the path changed, then reportLoaded().
 *
 * Everything here runs on the thread that made the object, which must run
 * an event loop. Destroying the object stops the worker and joins its
 * thread; a print under way is stopped, never abandoned.
 */
class REPORTLIB_EXPORT ReportModels : public QObject
{
    Q_OBJECT
    //! The listed reports, filtered; null while a request is pending.
    Q_PROPERTY(QSortFilterProxyModel *reportFilesModel READ getReportFilesModel NOTIFY sigReportFilesChanged)
    //! The path of the report last resolved for viewing.
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectedFilePathChanged)
    //! Whether the next request is accepted.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged FINAL)

public:
    enum LoadingState {
        Idle, //!< no request pending
        ListingFiles, //!< the worker lists the reports folder
        LoadingReport, //!< the worker resolves a report for viewing
        PrintingReport, //!< the worker prints a report
    };
    Q_ENUM(LoadingState)

    //! How long destruction waits for the worker's thread.
    struct ShutdownLimits
    {
        //! For the thread to end once the worker was told to stop.
        int joinMs = 2000;
        //! Then, between two reminders in the log, until it has ended.
        int retryMs = 1000;
        /*!
         * The whole wait: a thread still running then is left to end by
         * itself (a listing held by a network folder that stopped
         * answering), so that the station's stop is not held by it.
         */
        int leaveMs = 3000;
    };

    explicit ReportModels(QObject *parent = nullptr);
    /*!
     * Stops the worker and joins its thread. A print under way stops its
     * "lp" (asked to end, killed after the kill grace); a thread still
     * running after ShutdownLimits::joinMs is logged and waited for, never
     * terminated. One still running after ShutdownLimits::leaveMs (a call
     * into a folder that never returns) is left to end by itself: the
     * worker and the thread are deleted once it has, and nothing reaches
     * this object's signals any more.
     */
    ~ReportModels() override;

    /*!
     * Makes \a path the reports folder and lists it, once the worker has
     * found it: the folder is looked at from the worker's thread, never
     * from this one, since a folder on a share that stopped answering would
     * hold the screen; the worker asks DFolderProbe, so that it is not held
     * either. An empty path is answered at once with
     * reportsListed(false, …); a missing folder is answered with
     * reportsListed(false, "Directory not found") and keeps the folder and
     * list there were; a folder that does not answer is answered with a
     * message that says so (from the event loop, without asking the worker,
     * when the probe knows it already), and keeps them too. While a request is pending the folder waits for its
     * end (a later call replaces it), then is looked at and listed.
     */
    void initPath(const QString &path);
    //! The folder where reports saved on this station are looked for first when one is loaded.
    void setLocalSavePath(const QString &path);

    bool isReady() const { return m_state == Idle; }
    LoadingState state() const { return m_state; }
    //! The filtered list for QML, or null while a request is pending.
    QSortFilterProxyModel *getReportFilesModel() const;
    QString selectedFilePath() const { return m_selectedFilePath; }
    //! The reports folder last found by initPath(), or empty.
    QString reportsDirectory() const { return m_reportsDirectory; }

    /*!
     * Moves between Idle and one busy state and emits readyChanged();
     * returns false, changing nothing, for any other move (Idle to Idle, a
     * busy state to a busy one).
     */
    bool setState(LoadingState state);
    //! Stores \a path and emits selectedFilePathChanged() when it differs.
    Q_INVOKABLE void setSelectedFilePath(const QString &path);

    //! The limits of the prints to come.
    void setPrintLimits(const DReportWorker::PrintLimits &limits);
    DReportWorker::PrintLimits printLimits() const { return m_printLimits; }
    void setShutdownLimits(const ShutdownLimits &limits) { m_shutdownLimits = limits; }
    ShutdownLimits shutdownLimits() const { return m_shutdownLimits; }

    /*!
     * The worker, for listeners of its announcements (workStarted(),
     * workCanceled(), …), which come from its thread.
     */
    DReportWorker *worker() const { return m_worker; }

public slots:
    //! Lists the reports folder again; logs only when there is none yet.
    void listFiles();
    //! Resolves \a reference for viewing; answered by reportLoaded().
    void loadPdfReport(const QString &reference);
    //! Prints the listed report \a pdfFileRef on \a printerName; answered by pdfReportPrinted().
    void printPdfReport(const QString &pdfFileRef, const QString &printerName);
    //! Shows only the reports whose names match the wildcard \a pattern, in any letter case; empty shows all.
    void setFilterWildcard(const QString &pattern);

signals:
    //! The list begins a rebuild.
    void sigReportFilesChanging();
    //! The list has changed.
    void sigReportFilesChanged();
    void selectedFilePathChanged();
    void readyChanged();
    //! A listing ended: the number of reports on success, else why it failed.
    void reportsListed(bool doneOk, const QString &message);
    //! A load ended: the path to show on success, else why there is none.
    void reportLoaded(bool doneOk, const QString &message);
    //! A print ended: an empty message on success, else why it failed.
    void pdfReportPrinted(bool doneOk, const QString &message);
    //! To the worker.
    void sigListFiles(const QString &directory);
    //! To the worker.
    void sigOpenFolder(const QString &directory);
    //! To the worker.
    void sigLoadPdfReport(const QString &reference);
    //! To the worker.
    void sigPrintPdfReport(const QString &pdfFileRef, const QString &printerName);

private slots:
    void sltFolderOpened(const QString &directory, bool exists);
    void sltFilesListed(bool doneOk, int nbFiles, const QString &message);
    void sltReportLoaded(bool doneOk, const QString &message);
    void sltPdfReportPrinted(bool doneOk, const QString &message);

private:
    //! The message of a reports folder that does not answer.
    static QString notAnswering(const QString &path);
    void onFilesListChanged();
    //! Looks at the folder given while a request was pending, if any.
    void openPendingFolder();
    //! Whether the worker's thread ended within the shutdown limits.
    bool joinWorkerThread();
    //! Hands the worker and its thread over to the thread's own end.
    void leaveWorkerThread();

    const QString m_referenceGroup = QStringLiteral("ref");
    // The whole base name of a file is its reference.
    const QString m_fileNamePattern = QStringLiteral("^(?<ref>.*$)");
    const QString m_extensionPattern = QStringLiteral("^[pP][dD][fF]$");
    QString m_reportsDirectory;
    //! Given while a request was pending; looked at once it has ended.
    QString m_pendingDirectory;
    QSharedPointer<DProxyFilesModel> m_filesList;
    DReportWorker *m_worker = nullptr;
    QString m_selectedFilePath;
    LoadingState m_state = Idle;
    QThread *m_thread = nullptr;
    DReportWorker::StopFlag m_stopFlag;
    DReportWorker::PrintLimits m_printLimits;
    ShutdownLimits m_shutdownLimits;
};
