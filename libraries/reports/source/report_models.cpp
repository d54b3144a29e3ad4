#include <reports/report_models.h>

#include <utilities/storage/d_folder_probe.h>
#include <utilities/models/d_proxy_files_model.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <utility>

ReportModels::ReportModels(QObject *parent)
    : QObject(parent)
    , m_filesList(QSharedPointer<DProxyFilesModel>::create(m_fileNamePattern, m_extensionPattern, m_referenceGroup))
    , m_worker(new DReportWorker(m_filesList))
    , m_thread(new QThread(this))
{
    // Both live on this thread; the worker's listing reaches them through
    // this thread's event queue, behind what the worker posted before.
    connect(m_filesList.data(), &DProxyFilesModel::modelUpdating, this, &ReportModels::sigReportFilesChanging);
    connect(m_filesList.data(), &DProxyFilesModel::modelChanged, this, &ReportModels::onFilesListChanged);

    connect(this, &ReportModels::sigListFiles, m_worker, &DReportWorker::sltListFiles, Qt::QueuedConnection);
    connect(this, &ReportModels::sigOpenFolder, m_worker, &DReportWorker::sltOpenFolder, Qt::QueuedConnection);
    connect(this, &ReportModels::sigLoadPdfReport, m_worker, &DReportWorker::sltLoadPdfReport, Qt::QueuedConnection);
    connect(
        this, &ReportModels::sigPrintPdfReport, m_worker, &DReportWorker::sltPrintPdfReport, Qt::QueuedConnection);
    connect(m_worker, &DReportWorker::sigFolderOpened, this, &ReportModels::sltFolderOpened, Qt::QueuedConnection);
    connect(m_worker, &DReportWorker::sigFilesListed, this, &ReportModels::sltFilesListed, Qt::QueuedConnection);
    connect(m_worker, &DReportWorker::sigReportLoaded, this, &ReportModels::sltReportLoaded, Qt::QueuedConnection);
    connect(m_worker, &DReportWorker::sigPdfReportPrinted, this, &ReportModels::sltPdfReportPrinted,
        Qt::QueuedConnection);

    m_thread->setObjectName(QStringLiteral("ReportWorkerThread"));
    m_stopFlag = m_worker->bindToThread(m_thread);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

ReportModels::~ReportModels()
{
    if (m_stopFlag)
        m_stopFlag->store(true);
    m_thread->quit();
    if (!joinWorkerThread()) {
        leaveWorkerThread();
        return;
    }
    // Its thread has ended: the worker goes here, and with it its share of
    // the file list, which then goes on the list's own thread, telling
    // nothing to this half-destroyed object.
    delete m_worker;
    m_worker = nullptr;
    m_filesList->disconnect(this);
    m_filesList.reset();
    m_stopFlag.reset();
}

bool ReportModels::joinWorkerThread()
{
    // The worker looks at the stop flag between requests and while a print
    // waits, so its thread ends by itself: terminating it could leave a lock
    // held or the heap broken. A print that ignores its stop request ends
    // with lp's kill, one kill grace later.
    QDeadlineTimer leaveDeadline(std::max(m_shutdownLimits.leaveMs, m_shutdownLimits.joinMs));
    if (m_thread->wait(m_shutdownLimits.joinMs))
        return true;
    D_LOG(critical) << "WARNING: Thread did not stop gracefully, forcing termination";
    while (!leaveDeadline.hasExpired()) {
        const qint64 remaining = leaveDeadline.remainingTime();
        if (m_thread->wait(QDeadlineTimer(std::min<qint64>(m_shutdownLimits.retryMs, remaining))))
            return true;
        if (!leaveDeadline.hasExpired())
            D_LOG(critical) << "WARNING: Still waiting for the report worker to stop its print process";
    }
    return m_thread->isFinished();
}

void ReportModels::leaveWorkerThread()
{
    D_LOG(critical) << "ERROR: The report worker did not stop within" << m_shutdownLimits.leaveMs
                    << "ms (a reports folder that does not answer?): it is left to end by itself";
    // Nothing it tells any more reaches this object, and the list stays
    // with the worker, which may still be filling it.
    m_worker->disconnect(this);
    disconnect(m_worker);
    m_filesList->disconnect(this);
    // They go once the call the worker is in returns: the worker on its own
    // thread (the thread's end delivers its deferred deletions), the thread
    // and this last share of the list on this thread, if its loop still runs.
    QThread *thread = m_thread;
    thread->setParent(nullptr);
    connect(thread, &QThread::finished, m_worker, &QObject::deleteLater, Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, [thread, list = m_filesList]() mutable {
        list.reset();
        thread->deleteLater();
    });
    m_worker = nullptr;
    m_thread = nullptr;
    m_filesList.reset();
    m_stopFlag.reset();
}

void ReportModels::initPath(const QString &path)
{
    if (path.isEmpty()) {
        D_LOG(critical) << "ERROR: Empty directory path provided";
        emit reportsListed(false, QStringLiteral("Invalid directory path"));
        return;
    }
    D_LOG(debug) << "[-- REPORT --] : Look for reports in folder :" << path;
    // Known not to answer: told without a request the worker could only
    // send into the silent folder, from the event loop as the worker's
    // answers come, so that the screen that asked is ready for it.
    if (DFolderProbe::isWaitedFor(path)) {
        QMetaObject::invokeMethod(
            this, [this, path] { emit reportsListed(false, notAnswering(path)); }, Qt::QueuedConnection);
        return;
    }
    m_pendingDirectory = path;
    openPendingFolder();
}

QString ReportModels::notAnswering(const QString &path)
{
    //% "The reports folder %1 does not answer: the share it lies on may be out of reach. Reports made meanwhile are kept on the station."
    return UserText::filled(QT_TRID_NOOP("ReportModels_Folder_not_answering__1"), { path });
}

void ReportModels::openPendingFolder()
{
    if (m_pendingDirectory.isEmpty() || m_state != Idle)
        return;
    setState(ListingFiles);
    emit sigOpenFolder(std::exchange(m_pendingDirectory, QString()));
}

void ReportModels::sltFolderOpened(const QString &directory, bool exists)
{
    if (!exists) {
        setState(Idle);
        if (DFolderProbe::isWaitedFor(directory)) {
            D_LOG(critical) << "ERROR: Directory does not answer:" << directory;
            emit reportsListed(false, notAnswering(directory));
        } else {
            D_LOG(critical) << "ERROR: Directory does not exist:" << directory;
            emit reportsListed(false, QStringLiteral("Directory not found"));
        }
        openPendingFolder();
        return;
    }
    // Its listing follows.
    m_reportsDirectory = directory;
}

void ReportModels::setLocalSavePath(const QString &path)
{
    m_worker->setLocalSavePath(path);
}

QSortFilterProxyModel *ReportModels::getReportFilesModel() const
{
    return m_state == Idle ? m_filesList->getFilteredFilesModel() : nullptr;
}

bool ReportModels::setState(LoadingState state)
{
    if ((m_state == Idle) == (state == Idle))
        return false;
    m_state = state;
    emit readyChanged();
    return true;
}

void ReportModels::setSelectedFilePath(const QString &path)
{
    if (path == m_selectedFilePath)
        return;
    m_selectedFilePath = path;
    emit selectedFilePathChanged();
}

void ReportModels::setPrintLimits(const DReportWorker::PrintLimits &limits)
{
    m_printLimits = limits;
    m_worker->setPrintLimits(limits);
}

void ReportModels::listFiles()
{
    if (m_reportsDirectory.isEmpty()) {
        D_LOG(critical) << "ERROR: Files directory not initialized";
        return;
    }
    if (setState(ListingFiles))
        emit sigListFiles(m_reportsDirectory);
}

void ReportModels::loadPdfReport(const QString &reference)
{
    if (reference.isEmpty()) {
        D_LOG(critical) << "ERROR: Empty reference provided for loading report";
        emit reportLoaded(false, QStringLiteral("Invalid reference"));
        return;
    }
    if (setState(LoadingReport))
        emit sigLoadPdfReport(reference);
}

void ReportModels::printPdfReport(const QString &pdfFileRef, const QString &printerName)
{
    if (pdfFileRef.isEmpty()) {
        D_LOG(critical) << "ERROR: Empty file reference provided for printing";
        emit pdfReportPrinted(false, QStringLiteral("Invalid file reference"));
        return;
    }
    if (printerName.isEmpty()) {
        D_LOG(critical) << "ERROR: Empty printer name provided";
        emit pdfReportPrinted(false, QStringLiteral("Invalid printer name"));
        return;
    }
    if (setState(PrintingReport))
        emit sigPrintPdfReport(pdfFileRef, printerName);
}

void ReportModels::setFilterWildcard(const QString &pattern)
{
    m_filesList->setFilterWildcard(pattern);
}

void ReportModels::sltFilesListed(bool doneOk, int nbFiles, const QString &message)
{
    setState(Idle);
    if (!doneOk)
        D_LOG(critical) << "ERROR: Failure to list reports files:" << message;
    emit reportsListed(doneOk, doneOk ? QString::number(nbFiles) : message);
    // Told here, once reportFilesModel reads the list again: the list's own
    // notice may come before this result or after it.
    if (doneOk)
        emit sigReportFilesChanged();
    openPendingFolder();
}

void ReportModels::sltReportLoaded(bool doneOk, const QString &message)
{
    setState(Idle);
    QString text = message;
    if (doneOk)
        setSelectedFilePath(message);
    else if (text.isEmpty())
        //% "Invalid report file"
        text = qtTrId("SelectReportPanel_Invalid_report_file");
    emit reportLoaded(doneOk, text);
    openPendingFolder();
}

void ReportModels::sltPdfReportPrinted(bool doneOk, const QString &message)
{
    setState(Idle);
    QString text = message;
    if (!doneOk && text.isEmpty())
        //% "Error: the report cannot be printed"
        text = qtTrId("ConfigurationTemplates_Error_printing_report_not_possible");
    emit pdfReportPrinted(doneOk, text);
    openPendingFolder();
}

void ReportModels::onFilesListChanged()
{
    // While a listing is pending, reportFilesModel reads null: its result
    // tells the views instead.
    if (m_state == Idle)
        emit sigReportFilesChanged();
}
