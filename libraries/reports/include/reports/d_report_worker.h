#pragma once

#include <reports/reportlib_global.h>

#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <optional>

class DProxyFilesModel;
class QThread;

/*!
 * The slow work behind the report screen, on a thread of its own: lists
 * the PDF reports of a folder into the shared file list, resolves a report
 * reference to a file that can be shown, and prints a report on a named
 * printer with the system's "lp".
 *
 * Requests come as queued calls of the public slots and are handled one
 * at a time, in the order they arrive. Each one is framed the same way:
 * workStarted(), its result signals, workDone(). Once the stop flag is
 * up, a request that arrives ends with workCanceled() alone, and a print
 * that is running stops its "lp" and ends the same way; the owner is going
 * and waits for no result.
 *
 * \code
 * auto *worker = new DReportWorker(filesList);
 * DReportWorker::StopFlag stop = worker->bindToThread(thread);
 * worker->moveToThread(thread);
 * thread->start();
 * …
 * stop->store(true);      // from the owner's thread
 * thread->quit();
 * thread->wait();
 * delete worker;          // its thread has ended
 * \endcode
 *
 * A print waits for "lp" in short slices and looks at the stop flag between
 * them, so an owner that stops the thread never has to terminate it: the
 * thread ends at the latest one kill grace after the flag went up.
 *
 * setLocalSavePath() and setPrintLimits() may be called from any thread;
 * everything else runs on the worker's thread.
 */
class REPORTLIB_EXPORT DReportWorker : public QObject
{
    Q_OBJECT

public:
    /*!
     * The stop flag, shared by the worker and its owner: whichever lets go
     * last frees it, so the owner may raise it from its thread while the
     * worker reads it on its own.
     */
    using StopFlag = QSharedPointer<std::atomic_bool>;

    //! How long a print may take; the defaults suit a local print queue.
    struct PrintLimits
    {
        //! For "lp" to start.
        int startMs = 5000;
        //! For a started "lp" to end; then it is asked to end.
        int finishMs = 30000;
        //! Between asking "lp" to end (SIGTERM) and killing it.
        int killGraceMs = 5000;
        //! How often a waiting print looks at the stop flag.
        int stopCheckMs = 100;
        //! For the print system to answer one call (DPrintSystem's bound).
        int callMs = 5000;
        //! For an accepted job to print; then the report is said to wait at its printer.
        int printedWithinMs = 5000;
        //! How often an accepted job is looked at.
        int jobCheckMs = 250;
    };

    /*!
     * A worker that lists into \a filesModel, which it shares with its
     * owner; with a null list every request says the list is unavailable.
     * The worker has no parent: its owner deletes it once its thread ended.
     */
    explicit DReportWorker(QSharedPointer<DProxyFilesModel> filesModel);
    ~DReportWorker() override;

    /*!
     * Ties the worker to \a thread, which must not run yet: its start
     * announces workerReady(), its end raises the stop flag and announces
     * workerStopped(), both on the thread itself, before and after every
     * request. A restart clears the flag its former end raised; a flag the
     * owner raised stays up. Returns the owner's handle to the stop flag; a null
     * thread is refused with a critical log line and an empty handle.
     */
    StopFlag bindToThread(QThread *thread);

    /*!
     * The folder where the reports this station saved itself are looked for
     * first when a report is resolved for viewing; empty for none.
     */
    void setLocalSavePath(const QString &path);
    QString localSavePath() const;

    //! The limits of the next print.
    void setPrintLimits(const PrintLimits &limits);
    PrintLimits printLimits() const;

public slots:
    /*!
     * Lists the reports of \a directory, most recently modified first, and
     * answers sigFilesListed(). A failure leaves the previous list in place.
     */
    void sltListFiles(const QString &directory);
    /*!
     * Looks whether \a directory exists, answers sigFolderOpened(), and
     * lists it as sltListFiles() does when it does. The look is made here
     * because a folder on a network share that stopped answering holds the
     * caller until the share gives up.
     */
    void sltOpenFolder(const QString &directory);
    /*!
     * Resolves \a reference to the file to show and answers
     * sigReportLoaded() with its path. The first regular file among these
     * wins: the reference's file name in the local save folder, the file the
     * list knows by that reference, the reference itself as a path.
     */
    void sltLoadPdfReport(const QString &reference);
    /*!
     * Prints the listed report \a pdfFileRef on the printer \a printerName
     * through the print system (DPrintSystem: "lp -d <printer> -t
     * "<serial> report" -o fit-to-page [-o orientation-requested=4] --
     * <path>", a landscape report keeping its orientation) and follows the
     * job: sigPdfReportPrinted() answers true once it printed, false with
     * the reason when the print system refused it, lost it, or when it has
     * not printed within PrintLimits::printedWithinMs ("The report is
     * waiting at printer P: reason"). The message of a failure is for the
     * user.
     */
    void sltPrintPdfReport(const QString &pdfFileRef, const QString &printerName);

signals:
    //! The thread has started; requests are served.
    void workerReady();
    //! A request is being carried out.
    void workStarted();
    //! A request was dropped, or a print stopped, because the stop flag is up; no result follows.
    void workCanceled();
    //! A request has been answered.
    void workDone();
    //! The thread has ended.
    void workerStopped();
    //! The answer of sltListFiles(): whether the folder was listed, how many reports it holds, or why not.
    void sigFilesListed(bool doneOk, int nbFiles, const QString &message);
    //! The first answer of sltOpenFolder(): whether \a directory exists; sigFilesListed() follows when it does.
    void sigFolderOpened(const QString &directory, bool exists);
    //! The answer of sltLoadPdfReport(): the path to show, or why there is none.
    void sigReportLoaded(bool doneOk, const QString &message);
    //! The answer of sltPrintPdfReport(): an empty message on success, else why it failed.
    void sigPdfReportPrinted(bool doneOk, const QString &message);

private slots:
    void sltStarting();
    void sltStop();

private:
    struct Outcome
    {
        bool doneOk = false;
        QString message;
        int nbFiles = 0;
    };

    bool stopRequested() const;
    Outcome listFiles(const QString &directory);
    Outcome loadPdfReport(const QString &reference);
    // No outcome: the stop flag went up while "lp" ran.
    std::optional<Outcome> printPdfReport(const QString &pdfFileRef, const QString &printerName);
    // No outcome: the stop flag went up while the job was followed.
    std::optional<Outcome> followJob(const QString &printer, int jobId, const PrintLimits &limits);

public:
    //! Whether the first page of the PDF file \a path shows wider than high.
    static bool firstPageIsLandscape(const QString &path);

    const StopFlag m_stopFlag;
    // Whether the flag is up because the thread ended, not because the owner
    // raised it; touched only by the thread's start and end.
    bool m_raisedByThreadEnd = false;
    const QSharedPointer<DProxyFilesModel> m_filesModel;
    // Guards what the owner may set from its thread.
    mutable QMutex m_settingsLock;
    QString m_localSavePath;
    PrintLimits m_printLimits;
};
