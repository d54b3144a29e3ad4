/*
 * Hands a file to the print system and follows the job until it is printed, fails or stop() is
 * called. The submission and each state query block, so they run through QtConcurrent and their
 * answers come back to this object through a QFutureWatcher. An accepted submission flows into
 * watch(), after which look() and lookAnswered() alternate by way of the poll timer. m_look holds
 * the one call whose answer still counts.
 */
#include <utilities/printing/d_print_job_watch.h>

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

DPrintJobWatch::DPrintJobWatch(QObject *parent)
    : QObject(parent)
{
    // Single shot, because lookAnswered() starts the next pause itself: a slow answer delays the
    // next look instead of piling up calls.
    m_pollTimer.setSingleShot(true);
    m_boundTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &DPrintJobWatch::look);
    connect(&m_boundTimer, &QTimer::timeout, this, &DPrintJobWatch::boundPassed);
}

DPrintJobWatch::~DPrintJobWatch()
{
    stop();
}

void DPrintJobWatch::watch(const QString &printer, int jobId, int waitBoundMs)
{
    stop();
    m_printer = printer;
    m_jobId = jobId;
    m_waitBoundMs = waitBoundMs;
    m_reason.clear();
    m_boundTimer.start(m_waitBoundMs);
    look();
}

void DPrintJobWatch::submit(const QString &printer, const QString &file, const QString &title,
    const QStringList &options, int waitBoundMs, FileHandling handling)
{
    stop();
    m_printer = printer;
    m_waitBoundMs = waitBoundMs;
    m_reason.clear();
    auto *answer = new QFutureWatcher<DPrintSystem::Submission>(this);
    m_look = answer;
    connect(answer, &QFutureWatcherBase::finished, this, [this, answer, file] {
        answer->deleteLater();
        // Only the call still held in m_look may report; an answer dropped or replaced meanwhile
        // is ignored.
        if (m_look != answer)
            return;
        m_look = nullptr;
        submitted(answer->result(), file);
    });
    // The worker gets copies and does not touch this object, which may be destroyed while the
    // command still runs.
    const DPrintSystem printSystem = m_printSystem;
    const bool removeFile = handling == RemoveFile;
    answer->setFuture(QtConcurrent::run([printSystem, printer, file, title, options, removeFile] {
        const DPrintSystem::Submission job = printSystem.submit(printer, file, title, options);
        // Runs on the worker whether the submission succeeded or not, so the file goes even when
        // stop() has dropped the answer.
        if (removeFile)
            QFile::remove(file);
        return job;
    }));
}

void DPrintJobWatch::submitted(const DPrintSystem::Submission &job, const QString &file)
{
    if (!job.accepted()) {
        DPrintProblem problem = job.problem;
        if (problem.printer.isEmpty())
            problem.printer = m_printer;
        D_LOG(critical) << "ERROR: the print system did not take" << qUtf8Printable(file) << "for printer"
                        << qUtf8Printable(m_printer) << ":"
                        << qUtf8Printable(problem.commandText) << qUtf8Printable(problem.reason);
        emit notPrinted(problem);
        return;
    }
    // watch() comes before the signal: a slot of accepted() that calls stop() would otherwise have
    // its effect undone by the watch starting afterwards.
    watch(job.printer, job.jobId, m_waitBoundMs);
    emit accepted(job.printer, job.jobId);
}

void DPrintJobWatch::waitAgain()
{
    if (isWatching())
        m_boundTimer.start(m_waitBoundMs);
}

void DPrintJobWatch::stop()
{
    m_pollTimer.stop();
    m_boundTimer.stop();
    if (m_look) {
        // The call ends on its worker, bounded; nobody hears its answer.
        m_look->disconnect(this);
        m_look->deleteLater();
        m_look = nullptr;
    }
    m_jobId = 0;
}

void DPrintJobWatch::look()
{
    if (!isWatching() || m_look)
        return;
    auto *answer = new QFutureWatcher<DPrintJobState>(this);
    m_look = answer;
    connect(answer, &QFutureWatcherBase::finished, this, [this, answer] {
        answer->deleteLater();
        if (m_look != answer)
            return;
        m_look = nullptr;
        lookAnswered(answer->result());
    });
    const DPrintSystem printSystem = m_printSystem;
    const QString printer = m_printer;
    const int jobId = m_jobId;
    answer->setFuture(QtConcurrent::run([printSystem, printer, jobId] { return printSystem.jobState(printer, jobId); }));
}

void DPrintJobWatch::lookAnswered(const DPrintJobState &state)
{
    if (state.stage == DPrintJobState::Printed) {
        stop();
        emit printed();
        return;
    }
    if (state.stage == DPrintJobState::NotPrinted) {
        DPrintProblem problem = state.problem;
        problem.printer = m_printer;
        // Logged before stop(), which sets m_jobId to 0.
        D_LOG(critical) << "ERROR: print job" << m_printer << m_jobId << "ended unprinted:"
                        << qUtf8Printable(problem.commandText) << qUtf8Printable(state.reason);
        stop();
        emit notPrinted(problem);
        return;
    }
    if (!state.problem.isNone()) {
        m_reason = state.problem.operatorText();
        D_LOG(warning) << "WARNING: print job" << m_printer << m_jobId << "cannot be followed:"
                       << qUtf8Printable(state.problem.commandText);
    } else {
        m_reason = state.reason;
    }
    // Also reached when the state could not be read: a server that is down for a while does not
    // end the watch.
    m_pollTimer.start(m_pollIntervalMs);
}

void DPrintJobWatch::boundPassed()
{
    if (!isWatching())
        return;
    D_LOG(warning) << "WARNING: print job" << m_printer << m_jobId << "not printed after" << m_waitBoundMs
                   << "ms:" << qUtf8Printable(m_reason);
    // The poll timer is left alone, so the job may still be reported as printed later.
    emit stillWaiting(m_reason);
}
