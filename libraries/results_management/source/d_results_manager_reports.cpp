// The report commands and slots of the results manager: the PDF report and
// CSV results file at the end of a run, the example preview, the PDF of an
// old results file and the template a results file names.

#include <results_management/d_results_manager.h>

#include <results_management/pdf_generator.h>
#include <results_management/result_database_handler.h>
#include <utilities/tools/d_stop_point.h>

#include <utilities/processes/d_process_runner.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString c_exampleDatabaseBaseName = QStringLiteral("example_database_1_O");
const QString c_exampleDatabaseResource = QStringLiteral(":/libresultsmanagementdb/data/example_database_1_O.sqlite");
const QString c_reportFinishedCode = QStringLiteral("reportFinished");
const QString c_templateSlotTag = QStringLiteral("[-- RES CMD  -- ] : sltGetReportTemplateFromFile :");

// The first run of digits of a name and the text before it.
struct NumberedName
{
    QString prefix;
    qulonglong number = 0;
    bool numbered = false;
};

NumberedName splitFirstNumber(const QString &baseName)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(baseName);
    NumberedName name;
    if (match.hasMatch()) {
        name.prefix = baseName.left(match.capturedStart());
        name.number = match.captured().toULongLong(&name.numbered);
    }
    return name;
}

/*
 * Whether a file can be made in \a folder. A stale network mount or a
 * read-only medium shows here rather than half-way through a report.
 */
bool canWriteInto(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral(".writetest_") + QUuid::createUuid().toString()));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.write("test");
    probe.close();
    probe.remove();
    return true;
}

//! Puts the station's example results database at \a path unless a file is there.
void provideExampleDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    QFile resource(c_exampleDatabaseResource);
    QSaveFile target(path);
    if (!resource.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot write the example results database" << path << ":"
                               << (resource.isOpen() ? target.errorString() : resource.errorString());
        return;
    }
    target.write(resource.readAll());
    if (!commitSaveFile(target))
        D_STATIC_LOG(critical) << "ERROR: Cannot write the example results database" << path << ":"
                               << target.errorString();
}

//! Where the report of \a info goes; empty without a results file.
QString reportPathOf(const pDResultsFileInfo &info)
{
    return info ? info->getProdReportFilePathToSave(false) : QString();
}

} // namespace

QStringList DResultsManager::getSortedPDFFiles(const QString &folder)
{
    const QDir directory(folder);
    if (!directory.exists())
        return {};

    QStringList files;
    const QFileInfoList entries =
        directory.entryInfoList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        files.append(entry.absoluteFilePath());

    QCollator collator;
    std::sort(files.begin(), files.end(), [&collator](const QString &a, const QString &b) {
        const QString nameA = QFileInfo(a).completeBaseName();
        const QString nameB = QFileInfo(b).completeBaseName();
        const NumberedName numberedA = splitFirstNumber(nameA);
        const NumberedName numberedB = splitFirstNumber(nameB);
        if (numberedA.numbered && numberedB.numbered && numberedA.prefix == numberedB.prefix
            && numberedA.number != numberedB.number)
            return numberedA.number < numberedB.number;
        return collator.compare(nameA, nameB) < 0;
    });
    return files;
}

bool DResultsManager::mergePDFs(const QStringList &files, const QString &output)
{
    const QFileInfo outputInfo(output);
    const bool replacesOutput = outputInfo.exists();
    const QString target = replacesOutput
        ? outputInfo.absolutePath() + QLatin1Char('/') + outputInfo.completeBaseName() + QStringLiteral("_merged.")
            + outputInfo.suffix()
        : output;

    DProcessRunner runner;
    const DProcessResult merge = runner.run(m_pdfUniteProgram, QStringList(files) << target, m_pdfUniteTimeoutMs);
    if (!merge.succeeded()) {
        D_LOG(critical) << "Failed to merge PDFs. Error:" << merge.errorText;
        return false;
    }
    if (!replacesOutput)
        return true;

    // One rename over the report: at every moment the report's name holds
    // either the report as rendered or the complete merge, never nothing,
    // the merge's content on the disk before it takes the name.
    syncFile(target);
    if (!renameOver(target, output)) {
        D_LOG(critical) << "Failed to merge PDFs. Error: cannot replace" << output << "with" << target << ":"
                        << std::strerror(errno);
        return false;
    }
    return true;
}

void DResultsManager::closeDatabaseForReport()
{
    if (isDatabaseAvailable()) {
        sltCloseDataBaseSync();
        return;
    }
    // A close asked earlier may still wait for this thread's event loop;
    // the file the slot names can only be loaded once it is done.
    if (m_databaseHandler) {
        m_databaseHandler->closeDatabaseSync();
        dropHandlerNow();
    }
}

bool DResultsManager::loadForReport(const pDResultsFileInfo &info, const QVariantMap &extraParameters,
                                    const QString &templateFileName)
{
    sltLoadDataBase(info, extraParameters, true);
    if (!m_databaseHandler)
        return false;
    m_databaseHandler->preparePDFGenerator();
    m_databaseHandler->pdfGenerator()->loadTemplateFromFile(templateFileName);
    return true;
}

void DResultsManager::sltBuildReportExamplePreview(const QString &outputPath, const QString &templateFileName,
                                                   const QVariantMap &data)
{
    // A live run is kept away from here by the application; should one be
    // open, the preview must still show the example, not the run.
    closeDatabaseForReport();
    const pDResultsFileInfo info = DResultsFileInfo::create({ { QStringLiteral("databasesDirectoryLoadPath"), outputPath },
                                                              { QStringLiteral("pdfReportsDirectorySavePath"), outputPath },
                                                              { QStringLiteral("fileName"), c_exampleDatabaseBaseName } });
    if (info)
        provideExampleDatabase(info->getDatabaseFilePathToSave(false));
    if (loadForReport(info, data, templateFileName)) {
        cmdPDFGenerate(m_uuid, c_buildReportExamplePreviewCode, { { QStringLiteral("output"), outputPath } });
        return;
    }
    // The preview screen waits for this signal: a database that cannot be
    // loaded must end the preview as failed, not leave it waiting.
    emit sigReportExamplePreviewBuilt(false, reportPathOf(info));
}

void DResultsManager::sltGeneratePdfFromResultFile(const QString &resultFileName, const QString &templateFileName,
                                                   const QString &outputPath, const QString &inputPath,
                                                   const QString &databaseSavePath, bool asTheRunsOwn)
{
    closeDatabaseForReport();
    const pDResultsFileInfo info =
        DResultsFileInfo::create({ { QStringLiteral("databasesDirectoryLoadPath"), inputPath },
                                   { QStringLiteral("databasesDirectorySavePath"), databaseSavePath },
                                   { QStringLiteral("pdfReportsDirectorySavePath"), outputPath },
                                   { QStringLiteral("fileName"), resultFileName } });
    if (loadForReport(info, {}, templateFileName)) {
        cmdPDFGenerate(m_uuid, c_generatePdfFromResultFileCode,
                       { { QStringLiteral("output"), outputPath },
                         { QStringLiteral("force_overwrite"), asTheRunsOwn } });
        return;
    }
    emit sigPdfGeneratedFromResultFile(false, reportPathOf(info), QString());
}

void DResultsManager::sltGetReportTemplateFromFile(const QString &resultFileName, const QString &databasePath)
{
    closeDatabaseForReport();
    const pDResultsFileInfo info = DResultsFileInfo::create({ { QStringLiteral("databasesDirectoryLoadPath"), databasePath },
                                                              { QStringLiteral("pdfReportsDirectorySavePath"), databasePath },
                                                              { QStringLiteral("fileName"), resultFileName } });
    sltLoadDataBase(info, {}, true);

    QString templateName;
    if (m_databaseHandler) {
        bool error = false;
        templateName = m_databaseHandler->getReportTemplate(&error);
        if (error)
            D_LOG(warning).noquote() << c_templateSlotTag << "Error retrieving template from" << resultFileName;
    } else {
        D_LOG(critical).noquote() << c_templateSlotTag << "Database handler not available";
    }

    closeDatabaseForReport();
    emit sigReportTemplateRetrieved(resultFileName, templateName);
}

void DResultsManager::cmdPreparePDFGenerator(const QUuid &, const QString &, const QVariantMap &)
{
    if (m_databaseHandler)
        m_databaseHandler->preparePDFGenerator();
}

void DResultsManager::cmdPDFSetTemplateFromFile(const QUuid &, const QString &, const QVariantMap &data)
{
    const QString key = QStringLiteral("filename");
    if (m_databaseHandler && data.contains(key))
        m_databaseHandler->pdfGenerator()->loadTemplateFromFile(data.value(key).toString());
}

void DResultsManager::cmdPDFOpenDesigner(const QUuid &, const QString &, const QVariantMap &)
{
    if (m_databaseHandler)
        m_databaseHandler->pdfGenerator()->openDesigner();
}

void DResultsManager::cmdPDFGenerate(const QUuid &src, const QString &code, const QVariantMap &data)
{
    // The sequencer closes a run only on this answer: a report that cannot
    // even start is answered as failed, with no path.
    const auto refuse = [&] {
        sendReturnValue(code, src.toString(), false,
                        { { QStringLiteral("reportFinished"), false }, { QStringLiteral("output"), QString() } },
                        c_reportFinishedCode);
    };
    if (!m_databaseHandler) {
        D_LOG(critical) << "ERROR: No results database open to generate PDF report";
        refuse();
        return;
    }
    if (!m_databaseFileInfo) {
        D_LOG(critical) << "ERROR: No information available to generate PDF report";
        refuse();
        return;
    }

    const QString printerName = data.value(QStringLiteral("printerName")).toString();
    const bool forceOverwrite = data.value(QStringLiteral("force_overwrite"), false).toBool();
    const bool preview = code == c_buildReportExamplePreviewCode;

    QString pdfPath = m_databaseFileInfo->getProdReportFilePathToSave(false);
    const QString mergeFolder = m_databaseFileInfo->getProdReportFilePathToSave(true);
    QString csvPath = m_databaseFileInfo->getProdResultsFilePathToSave(false);
    if (!forceOverwrite) {
        if (QFileInfo::exists(pdfPath))
            pdfPath = incrementFileName(pdfPath);
        if (QFileInfo::exists(csvPath))
            csvPath = incrementFileName(csvPath);
    }

    // Besides the outcome, the answer names the files this report made:
    // under the run's names an earlier run's files may stand (a rework of
    // the same serial number), and only this run's may be named for it.
    bool csvWritten = false;
    bool reportWritten = false;
    const auto answer = [&](bool result) {
        sendReturnValue(code, src.toString(), result,
                        { { QStringLiteral("reportFinished"), result }, { QStringLiteral("output"), pdfPath },
                            { QStringLiteral("reportFile"), reportWritten ? pdfPath : QString() },
                            { QStringLiteral("csvFile"), csvWritten ? csvPath : QString() } },
                        c_reportFinishedCode);
    };

    const QString folder = QFileInfo(pdfPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        D_LOG(critical).noquote() << "ERROR: PDF output directory does not exist:" << folder;
        answer(false);
        return;
    }
    if (!canWriteInto(folder)) {
        D_LOG(critical).noquote()
            << "ERROR: PDF output directory is not writable (possible stale mount or permission issue):" << folder;
        answer(false);
        return;
    }

    csvWritten = !preview && m_databaseHandler->exportCsv(csvPath);
    bool result = preview || csvWritten;
    if (!preview)
        StationStopPoint::reached("csvWritten");
    // The report is made, and printed, even when the CSV results file failed.
    reportWritten = m_databaseHandler->pdfGenerator()->generate(pdfPath, printerName);
    // The engine syncs the report it puts in place; its name lasts once the folder is synced too.
    if (reportWritten)
        syncFolderOf(pdfPath);
    result = result && reportWritten;

    if (result) {
        QStringList files = getSortedPDFFiles(mergeFolder);
        if (!files.isEmpty()) {
            files.prepend(pdfPath);
            result = mergePDFs(files, pdfPath);
            reportWritten = result;
        }
    }
    if (!preview && reportWritten)
        StationStopPoint::reached("reportWritten");
    if (!result)
        D_LOG(critical) << "ERROR: command PDFGenerate failed";
    // The run's outputs are written: its file is closed before they are
    // announced, so that the copies made of them find it let go.
    m_databaseHandler->closeDatabaseSync();
    if (!preview)
        emit sigPdfGenerated(result, pdfPath, csvPath);
    answer(result);
}
