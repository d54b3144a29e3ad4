#pragma once

#include <utilities/printing/d_print_system.h>
#include <utilities/utilslib_global.h>

#include <QObject>
#include <QString>
#include <QTimer>

/*!
 * Follows one print job until it printed or ended unprinted, without ever
 * holding its thread: every look at the job is a bounded DPrintSystem call
 * made on a worker, its answer handled on this object's thread.
 *
 * \code
 * auto *watch = new DPrintJobWatch(this);
 * connect(watch, &DPrintJobWatch::printed, this, &Step::labelPrinted);
 * connect(watch, &DPrintJobWatch::notPrinted, this, &Step::labelLost);
 * connect(watch, &DPrintJobWatch::stillWaiting, this, &Step::askTheOperator);
 * watch->watch(job.printer, job.jobId, 5000);
 * \endcode
 *
 * submit() hands a file to the print system first, on a worker too, and
 * follows the job it became; a job the print system did not take ends in
 * notPrinted() with its problem.
 *
 * A job not printed when the wait bound has passed is told once through
 * stillWaiting(), with the print system's reason (the queue is disabled,
 * the printer does not answer, the print system does not answer); the
 * watch goes on looking, and waitAgain() gives the job another bound. A
 * job that prints late still ends in printed().
 *
 * The thread needs an event loop. Deleting the watch, or stop(), ends it
 * at once; a look still under way ends on its worker unheard.
 */
class UTILSLIB_EXPORT DPrintJobWatch : public QObject
{
    Q_OBJECT

public:
    //! How long a job may take to print when its printer sets no bound of its own.
    static constexpr int DefaultWaitBoundMs = 5000;
    //! How often the job is looked at.
    static constexpr int DefaultPollIntervalMs = 250;

    //! What becomes of the file submit() hands over.
    enum FileHandling {
        KeepFile, //!< the caller's file stays
        RemoveFile, //!< removed once the print system has it, or refused it
    };

    explicit DPrintJobWatch(QObject *parent = nullptr);
    ~DPrintJobWatch() override;

    void setPollInterval(int intervalMs) { m_pollIntervalMs = intervalMs; }
    //! The client the looks go through, with its call bound.
    void setPrintSystem(const DPrintSystem &printSystem) { m_printSystem = printSystem; }

    //! Starts following the job \a jobId of \a printer, telling it still waits after \a waitBoundMs.
    void watch(const QString &printer, int jobId, int waitBoundMs = DefaultWaitBoundMs);
    /*!
     * Hands \a file to the queue \a printer (the print system's default
     * when empty), titled \a title, with the "-o" \a options, as
     * DPrintSystem::submit() does on a worker; then follows the job as
     * watch() does, in the queue the print system took it into, which
     * accepted() tells. A job the print system did not take (it refused
     * it, does not know the printer, does not answer) ends in
     * notPrinted(), its problem logged with the command's own text.
     */
    void submit(const QString &printer, const QString &file, const QString &title,
        const QStringList &options = QStringList(), int waitBoundMs = DefaultWaitBoundMs,
        FileHandling handling = KeepFile);
    //! Gives the job another wait bound, after which stillWaiting() comes again.
    void waitAgain();
    //! Stops following; no signal comes any more.
    void stop();

    bool isWatching() const { return m_jobId > 0; }
    QString printer() const { return m_printer; }
    int jobId() const { return m_jobId; }
    //! Why the job has not printed yet, as the last look said; empty while nothing holds it.
    QString waitingReason() const { return m_reason; }

signals:
    //! The print system took the job submit() handed over: the job \a jobId of the queue \a printer.
    void accepted(const QString &printer, int jobId);
    //! The job has printed.
    void printed();
    //! The job ended without printing (canceled, aborted, lost), or the print system did not take it.
    void notPrinted(const DPrintProblem &problem);
    //! The wait bound passed and the job has not printed: \a reason says why, in the operator's words.
    void stillWaiting(const QString &reason);

private:
    void look();
    void submitted(const DPrintSystem::Submission &job, const QString &file);
    void lookAnswered(const DPrintJobState &state);
    void boundPassed();

    DPrintSystem m_printSystem;
    QString m_printer;
    int m_jobId = 0;
    int m_waitBoundMs = DefaultWaitBoundMs;
    int m_pollIntervalMs = DefaultPollIntervalMs;
    QString m_reason;
    QTimer m_pollTimer;
    QTimer m_boundTimer;
    // The look or submission under way; its answer comes through it on
    // this thread, and never once it is let go (a stop, a new watch, the
    // watch's end).
    QObject *m_look = nullptr;
};
