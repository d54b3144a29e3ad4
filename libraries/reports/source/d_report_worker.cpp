#include <reports/d_report_worker.h>

#include <utilities/storage/d_folder_probe.h>
#include <pdfdoclib/d_pdf_document.h>
#include <utilities/printing/d_print_system.h>
#include <utilities/processes/d_process_runner.h>
#include <utilities/models/d_proxy_files_model.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {

// How long a killed "lp" may take to be reaped.
constexpr int c_reapMs = 3000;

const QString c_printProgram = QStringLiteral("lp");

QString notFoundMessage(const QString &reference)
{
    //% "No file found with this reference"
    QString text = qtTrId("ERROR_No_file_found_with_this_reference");
    // A text without its place holder still names the reference.
    return text.contains(QLatin1String("%1")) ? text.arg(reference) : text + QStringLiteral(": ") + reference;
}

} // namespace

DReportWorker::DReportWorker(QSharedPointer<DProxyFilesModel> filesModel)
    : m_stopFlag(StopFlag::create(false))
    , m_filesModel(std::move(filesModel))
{
}

DReportWorker::~DReportWorker() = default;

DReportWorker::StopFlag DReportWorker::bindToThread(QThread *thread)
{
    if (!thread) {
        D_LOG(critical) << "ERROR: Invalid thread container provided";
        return StopFlag();
    }
    // Direct, so both run on the thread itself: the start before any request
    // it serves (a stop raised meanwhile is not undone by a late start), the
    // end once its event loop is over, when a queued call is never delivered.
    connect(thread, &QThread::started, this, &DReportWorker::sltStarting, Qt::DirectConnection);
    connect(thread, &QThread::finished, this, &DReportWorker::sltStop, Qt::DirectConnection);
    return m_stopFlag;
}

void DReportWorker::setLocalSavePath(const QString &path)
{
    QMutexLocker locker(&m_settingsLock);
    m_localSavePath = path;
}

QString DReportWorker::localSavePath() const
{
    QMutexLocker locker(&m_settingsLock);
    return m_localSavePath;
}

void DReportWorker::setPrintLimits(const PrintLimits &limits)
{
    QMutexLocker locker(&m_settingsLock);
    m_printLimits = limits;
}

DReportWorker::PrintLimits DReportWorker::printLimits() const
{
    QMutexLocker locker(&m_settingsLock);
    return m_printLimits;
}

void DReportWorker::sltStarting()
{
    // Only the flag a former end of the thread raised is cleared, so that a
    // restarted thread serves again. One the owner raised stays up: an owner
    // going away right after starting the thread may raise it before the
    // thread gets here, and its queued requests must then end canceled, not
    // run a print nobody waits for.
    if (m_raisedByThreadEnd) {
        m_raisedByThreadEnd = false;
        m_stopFlag->store(false);
    }
    emit workerReady();
}

void DReportWorker::sltStop()
{
    m_raisedByThreadEnd = !m_stopFlag->exchange(true);
    emit workerStopped();
}

bool DReportWorker::stopRequested() const
{
    return m_stopFlag->load();
}

void DReportWorker::sltListFiles(const QString &directory)
{
    if (stopRequested()) {
        emit workCanceled();
        return;
    }
    emit workStarted();
    const Outcome outcome = listFiles(directory);
    emit sigFilesListed(outcome.doneOk, outcome.nbFiles, outcome.message);
    emit workDone();
}

void DReportWorker::sltOpenFolder(const QString &directory)
{
    if (stopRequested()) {
        emit workCanceled();
        return;
    }
    emit workStarted();
    // Through the probe: a folder on a share that stopped answering would
    // hold this thread for good, and every request after it.
    const bool exists = DFolderProbe::lookAt(directory) == DFolderProbe::Present;
    emit sigFolderOpened(directory, exists);
    if (exists) {
        const Outcome outcome = listFiles(directory);
        emit sigFilesListed(outcome.doneOk, outcome.nbFiles, outcome.message);
    }
    emit workDone();
}

void DReportWorker::sltLoadPdfReport(const QString &reference)
{
    if (stopRequested()) {
        emit workCanceled();
        return;
    }
    emit workStarted();
    const Outcome outcome = loadPdfReport(reference);
    emit sigReportLoaded(outcome.doneOk, outcome.message);
    emit workDone();
}

void DReportWorker::sltPrintPdfReport(const QString &pdfFileRef, const QString &printerName)
{
    if (stopRequested()) {
        emit workCanceled();
        return;
    }
    emit workStarted();
    const std::optional<Outcome> outcome = printPdfReport(pdfFileRef, printerName);
    if (!outcome) {
        emit workCanceled();
        return;
    }
    emit sigPdfReportPrinted(outcome->doneOk, outcome->message);
    emit workDone();
}

DReportWorker::Outcome DReportWorker::listFiles(const QString &directory)
{
    if (directory.isEmpty())
        return { false, QStringLiteral("Empty directory path") };
    if (!m_filesModel)
        return { false, QStringLiteral("Files model object unavailable") };
    if (!QDir(directory).exists())
        return { false, QStringLiteral("Directory does not exist: %1").arg(directory) };
    return { true, QString(), m_filesModel->listFiles(directory, QDir::Time) };
}

DReportWorker::Outcome DReportWorker::loadPdfReport(const QString &reference)
{
    if (reference.isEmpty()) {
        D_LOG(critical) << "ERROR: Invalid reference parameter";
        return { false, QStringLiteral("Empty reference provided") };
    }
    if (!m_filesModel) {
        D_LOG(critical) << "ERROR: files model not set";
        return { false, QStringLiteral("Files model unavailable") };
    }

    // Only the file name counts in the local folder: a reference never
    // leads out of it.
    QString fileName = QFileInfo(reference).fileName();
    if (fileName.isEmpty())
        fileName = reference;
    // Each looked at through the probe: a report on a share that stopped
    // answering would hold this thread for good. One whose folder does not
    // answer is named all the same: the viewer reads it within its own bound
    // and tells that the folder does not answer, rather than that it is gone.
    const QString localFolder = localSavePath();
    QStringList candidates;
    if (!localFolder.isEmpty())
        candidates << localFolder + QLatin1Char('/') + fileName;
    candidates << m_filesModel->getFilePathByReference(reference) << reference;
    QString silent;
    for (const QString &candidate : qAsConst(candidates)) {
        if (candidate.isEmpty())
            continue;
        const DFolderProbe::Answer answer = DFolderProbe::lookAtFile(candidate);
        if (answer == DFolderProbe::Present)
            return { true, candidate };
        if (answer == DFolderProbe::NotAnswering && silent.isEmpty())
            silent = candidate;
    }
    if (!silent.isEmpty()) {
        D_LOG(warning) << "WARNING: the folder of the report" << silent << "does not answer";
        return { true, silent };
    }
    return { false, notFoundMessage(reference) };
}

std::optional<DReportWorker::Outcome> DReportWorker::printPdfReport(
    const QString &pdfFileRef, const QString &printerName)
{
    if (pdfFileRef.isEmpty()) {
        D_LOG(critical) << "ERROR: Invalid path parameters";
        return Outcome { false, QStringLiteral("Empty file reference") };
    }
    if (printerName.isEmpty()) {
        D_LOG(critical) << "ERROR: Invalid printer parameters";
        return Outcome { false, QStringLiteral("Empty printer name") };
    }
    if (!m_filesModel) {
        D_LOG(critical) << "ERROR: Files model not set";
        return Outcome { false, QStringLiteral("Files model unavailable") };
    }
    // Only listed reports are printed: the reference never names a path.
    const QString path = m_filesModel->getFilePathByReference(pdfFileRef);
    if (path.isEmpty())
        return Outcome { false, QStringLiteral("No file found for reference: %1").arg(pdfFileRef) };
    switch (DFolderProbe::exists(path)) {
    case DFolderProbe::Present:
        break;
    case DFolderProbe::NotAnswering:
        return Outcome { false, QStringLiteral("The folder does not answer: %1").arg(path) };
    case DFolderProbe::Missing:
        return Outcome { false, QStringLiteral("File not found: %1").arg(path) };
    }

    const PrintLimits limits = printLimits();
    DProcessRunner lp;
    lp.setStartTimeout(limits.startMs);
    std::optional<DProcessResult> result;
    QByteArray answer;
    connect(&lp, &DProcessRunner::finished, &lp, [&result](const DProcessResult &ended) { result = ended; });
    connect(&lp, &DProcessRunner::standardOutputLine, &lp, [&answer](const QByteArray &line) { answer += line + '\n'; });

    // Each a single argument, whatever the printer name and path hold; the
    // job is titled with the run's serial, and a landscape report asks for
    // a landscape page, which fitting it to the paper would not keep.
    QStringList arguments { QStringLiteral("-d"), printerName, QStringLiteral("-t"), DPrintSystem::reportJobTitle(path) };
    for (const QString &option : DPrintSystem::documentOptions(firstPageIsLandscape(path)))
        arguments << QStringLiteral("-o") << option;
    arguments << QStringLiteral("--") << path;
    const DPrintSystem printSystem(limits.callMs);
    if (!lp.start(c_printProgram, arguments)) {
        lp.waitForFinished(0); // hands over the failed start's result
        D_LOG(critical) << "ERROR: Failed to start print process" << (result ? result->errorText : QString());
        return Outcome { false, printSystem.problemOf(result ? *result : DProcessResult(), printerName).operatorText() };
    }

    const auto endPrint = [&] {
        lp.stop(limits.killGraceMs);
        lp.waitForFinished(limits.killGraceMs + c_reapMs);
    };
    const QDeadlineTimer finishDeadline(limits.finishMs);
    while (!result) {
        if (stopRequested()) {
            D_LOG(debug) << "Print stopped, the report worker is stopping:" << pdfFileRef;
            endPrint();
            return std::nullopt;
        }
        if (finishDeadline.hasExpired()) {
            D_LOG(critical) << "ERROR: Print operation timed out after" << limits.finishMs << "ms";
            endPrint();
            return Outcome { false, QStringLiteral("Print operation timeout for file: %1").arg(pdfFileRef) };
        }
        const qint64 untilDeadline = std::max<qint64>(finishDeadline.remainingTime(), 0);
        lp.waitForFinished(int(std::min<qint64>(limits.stopCheckMs, untilDeadline)));
    }

    if (!result->succeeded()) {
        const DPrintProblem problem = printSystem.problemOf(*result, printerName);
        D_LOG(critical) << "ERROR: the report" << pdfFileRef << "was not printed on" << printerName << ":"
                        << qUtf8Printable(problem.commandText);
        if (result->status != DProcessResult::Finished && result->status != DProcessResult::FailedToStart)
            return Outcome { false, QStringLiteral("Print process crashed") };
        return Outcome { false, problem.operatorText() };
    }
    QString queue;
    const int jobId = DPrintSystem::jobIdFromAnswer(QString::fromLocal8Bit(answer), &queue);
    if (jobId <= 0) {
        D_LOG(critical) << "ERROR: the print system named no job for the report" << pdfFileRef << ":" << answer;
        //% "The print system did not say which job it made of the report"
        return Outcome { false, qtTrId("ReportWorker_no_job_named") };
    }
    return followJob(queue, jobId, limits);
}

std::optional<DReportWorker::Outcome> DReportWorker::followJob(
    const QString &printer, int jobId, const PrintLimits &limits)
{
    const DPrintSystem printSystem(limits.callMs);
    const QDeadlineTimer deadline(limits.printedWithinMs);
    QString reason;
    for (;;) {
        const DPrintJobState state = printSystem.jobState(printer, jobId);
        if (state.stage == DPrintJobState::Printed)
            return Outcome { true, QString() };
        if (state.stage == DPrintJobState::NotPrinted) {
            DPrintProblem problem = state.problem;
            problem.printer = printer;
            return Outcome { false, problem.operatorText() };
        }
        reason = state.problem.isNone() ? state.reason : state.problem.operatorText();
        if (deadline.hasExpired())
            break;
        // Short slices: a stop is heard between them.
        QDeadlineTimer pause(std::min<qint64>(limits.jobCheckMs, std::max<qint64>(deadline.remainingTime(), 0)));
        while (!pause.hasExpired()) {
            if (stopRequested())
                return std::nullopt;
            QThread::msleep(quint64(std::min<qint64>(limits.stopCheckMs, std::max<qint64>(pause.remainingTime(), 1))));
        }
        if (stopRequested())
            return std::nullopt;
    }
    //% "The report is waiting at printer @1"
    QString message = qtTrId("ReportWorker_report_waiting_at_printer").replace(QLatin1String("@1"), printer);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    D_LOG(warning) << "WARNING: the report job" << printer << jobId << "has not printed after"
                   << limits.printedWithinMs << "ms:" << qUtf8Printable(reason);
    return Outcome { false, message };
}

bool DReportWorker::firstPageIsLandscape(const QString &path)
{
    DPdfDocument document;
    if (!document.load(path))
        return false;
    // The page as shown, its rotation taken into account.
    const QSizeF size = document.pageSize();
    return size.width() > size.height();
}

