/*
 * Finds the latest closed runs whose CSV file or report is missing, then works through them as a
 * chain of callbacks. next() moves a run from m_waiting to m_current and asks for its template;
 * templateRetrieved() skips the run or has its outputs made; outputsMade() counts the result and
 * calls next() again. m_current ties the steps together: its file name is set only while a run is
 * in hand, and answers that come when none is are dropped.
 */
#include <station/results/run_outputs_recovery.h>

#include <results_management/d_results_file_info.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/storage/d_folder_probe.h>

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace StationApplication {

RunOutputsRecovery::RunOutputsRecovery(
    TemplateRequest askTemplate, Generation makeOutputs, Permission mayGoOn, QObject *parent)
    : QObject(parent)
    , m_askTemplate(std::move(askTemplate))
    , m_makeOutputs(std::move(makeOutputs))
    , m_mayGoOn(std::move(mayGoOn))
{
}

QList<RunOutputsRecovery::ClosedRun> RunOutputsRecovery::runsLackingOutputs(
    const QString &databasesFolder, const QString &csvFolder, const QString &reportsFolder, int latest)
{
    QList<ClosedRun> runs;
    // The latest written first: a run is written last when it closes.
    const QFileInfoList closed
        = QDir(databasesFolder)
              .entryInfoList({ QStringLiteral("*_O.sqlite"), QStringLiteral("*_K.sqlite") }, QDir::Files, QDir::Time);
    // The cut comes before the checks below, so a run skipped there still uses up a place: with
    // latest at 50 and 3 of those runs pending, at most 47 are returned.
    for (const QFileInfo &database : closed.mid(0, latest)) {
        const pDResultsFileInfo run = DResultsFileInfo::create({ { QStringLiteral("fileName"), database.fileName() },
            { QStringLiteral("databasesDirectoryLoadPath"), databasesFolder },
            { QStringLiteral("databasesDirectorySavePath"), csvFolder },
            { QStringLiteral("pdfReportsDirectoryLoadPath"), reportsFolder } });
        if (!run || run->isPending())
            continue;
        // Through the probe: a reports folder on a share that stopped answering
        // would hold the caller for good. A file whose folder does not answer
        // is not taken for missing: nothing is made again into a silent folder.
        const DFolderProbe::Answer csv = DFolderProbe::lookAtFile(run->getProdResultsFilePathToSave(false));
        const DFolderProbe::Answer pdf = DFolderProbe::lookAtFile(run->getProdReportFilePathToLoad(false));
        // One missing file is enough. A present CSV file with a silent reports folder leaves the
        // run out; a missing CSV file lists it whatever the report's answer.
        if (csv == DFolderProbe::Missing || pdf == DFolderProbe::Missing)
            runs.append({ database.fileName(), database.lastModified(), csv == DFolderProbe::Missing });
    }
    return runs;
}

void RunOutputsRecovery::start(const QList<ClosedRun> &runs, const QString &templatesFolder)
{
    m_waiting = runs;
    m_templatesFolder = templatesFolder;
    m_finished = 0;
    m_failed = 0;
    next();
}

void RunOutputsRecovery::next()
{
    // Cleared before finished() is emitted, so isRunning() is already false for a slot called
    // directly.
    m_current = ClosedRun();
    if (m_waiting.isEmpty()) {
        emit finished(m_finished, m_failed, false);
        return;
    }
    // An empty m_mayGoOn counts as permission; the other two callbacks are called untested and
    // must be set.
    if (m_mayGoOn && !m_mayGoOn()) {
        D_LOG(debug) << "the outputs of" << m_waiting.size() << "closed runs wait until production allows";
        m_waiting.clear();
        emit finished(m_finished, m_failed, true);
        return;
    }
    // Set before the request, so that an answer given within the call itself already matches.
    m_current = m_waiting.takeFirst();
    m_askTemplate(m_current.fileName);
}

void RunOutputsRecovery::templateRetrieved(const QString &resultFileName, const QString &templateName)
{
    if (!isRunning() || resultFileName != m_current.fileName)
        return;
    const bool templateKnown
        = !templateName.isEmpty() && QFileInfo(entryPath(m_templatesFolder, templateName)).isFile();
    if (!templateKnown && !m_current.csvMissing) {
        // No report can be made of it, now or at its end: it has what it can have.
        if (!templateName.isEmpty())
            D_LOG(warning) << "WARNING: the report template" << templateName << "of the closed run"
                           << m_current.fileName << "is not among the station's templates: it has no report";
        // A skipped run enters neither count: of three runs, one made, one failed and one skipped
        // end in finished(1, 1, false).
        next();
        return;
    }
    if (!templateKnown)
        D_LOG(warning) << "WARNING: the closed run" << m_current.fileName << "gets its CSV file; without its template"
                       << templateName << "no report";
    else
        D_LOG(warning) << "WARNING: the closed run" << m_current.fileName
                       << "lacks its CSV file or its report: they are made now";
    m_makeOutputs(m_current.fileName, templateName);
}

void RunOutputsRecovery::outputsMade(bool success, const QString &message, const QString &fileName)
{
    Q_UNUSED(fileName)
    if (!isRunning())
        return;
    if (success) {
        D_LOG(debug) << "the outputs of the closed run" << m_current.fileName << "are made";
        ++m_finished;
    } else {
        D_LOG(critical) << "ERROR: the outputs of the closed run" << m_current.fileName
                        << "could not all be made:" << message;
        ++m_failed;
    }
    // A failure does not stop the chain; the next run is still taken up.
    next();
}

} // namespace StationApplication
