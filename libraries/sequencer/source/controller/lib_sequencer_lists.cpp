/*
 * Filters and lists the sequence and result files shown to the user, and passes report work on
 * through signals. The list queries read the proxy models, so rows and counts follow the filter in
 * force. Loading results detaches the results proxy from its source and starts a new listing,
 * after which the filter is requested by signal. Report requests need m_resultManager; without it
 * they are answered at once with a failure or an empty template.
 */
#include <sequencer/controller/lib_sequencer.h>

#include <core/d_directories_paths.h>
#include <results_management/d_results_manager.h>
#include <sync/d_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString c_nameFilterKey = QStringLiteral("nameFilter");
const QString c_pendingStatus = QStringLiteral("P");
// Pending, done and failed: every run that was recorded can be reworked.
const QString c_reworkableStatus = QStringLiteral("POK");

//! The identity of a sequence file name such as "SEQ7_1_door"; empty parts for an empty reference.
struct SequenceReference
{
    // For "SEQ7_1_door" the id is "SEQ7", the version 1 and the name "door". An empty reference
    // leaves the version at 0 and both texts empty.
    explicit SequenceReference(const QString &reference)
    {
        if (reference.isEmpty())
            return;
        const QVariantMap parts = decomposeSequenceFileName(reference);
        sequenceId = parts.value(QStringLiteral("sequenceId")).toString();
        sequenceName = parts.value(QStringLiteral("sequenceName")).toString();
        version = parts.value(QStringLiteral("version")).toInt();
    }

    QString sequenceId;
    QString sequenceName;
    int version = 0;
};

QString proxyText(const QSortFilterProxyModel &proxy, int row, int role)
{
    // The row counts filtered and sorted rows, not those of the source model. A row out of range
    // gives an invalid index and so an empty string.
    return proxy.index(row, 0).data(role).toString();
}

bool sourceIsEmpty(const QSortFilterProxyModel &proxy)
{
    // A proxy without a source counts as empty, which is the state of the results proxy while a
    // listing is under way.
    return !proxy.sourceModel() || proxy.sourceModel()->rowCount() == 0;
}

} // namespace

void Sequencer::setAcceptedStatus(const QStringList &status)
{
    m_sequenceFilesModel.setStatusAccepted(status);
}

void Sequencer::setSequencesFilter(const QString &input, const QString &validator)
{
    emit sigSetSequencesFilter(input, validator);
}

void Sequencer::sltSetSequencesFilter(const QString &input, const QString &validator)
{
    // The validator is the station's sequence-identifier pattern: a scanned
    // text is reduced to the identifier it holds.
    const QRegularExpression expression(validator.isEmpty() ? QStringLiteral(".*") : validator);
    // With the validator "SEQ\d+" the input "xxSEQ7_1" is reduced to "SEQ7". No match, or an
    // invalid pattern, passes an empty text to the filter.
    const QRegularExpressionMatch match = expression.match(input);
    m_sequencesProxyModel.applyFilterWildcard(match.hasMatch() ? match.captured(0) : QString());
}

void Sequencer::setResultFilter(const QString &filter, const QString &reference)
{
    // A reference first reloads the files of that sequence and then narrows them to pending runs.
    // Without one the files already listed are kept and only the filter changes.
    if (!reference.isEmpty())
        loadFilteredResults(reference);
    emit sigSetResultFilter(filter, reference, c_pendingStatus);
}

void Sequencer::setReworkableFilter(const QString &filterString, const QString &reference)
{
    if (!reference.isEmpty())
        loadFilteredResults(reference);
    emit sigSetResultFilter(filterString, reference, c_reworkableStatus);
}

void Sequencer::setAllResultsFilter(const QString &filter)
{
    loadAllResults();
    // Empty reference and status together select the plain wildcard branch of
    // sltSetResultFilter(), so runs of all sequences and states can show.
    emit sigSetResultFilter(filter, QString(), QString());
}

void Sequencer::sltSetResultFilter(const QString &filterString, const QString &reference, const QString &status)
{
    // Either a reference or a status calls for the regular expression, which tests the parts of
    // the file name. Otherwise the text may stand anywhere: "12" becomes "*12*".
    if (!reference.isEmpty() || !status.isEmpty()) {
        const SequenceReference sequence(reference);
        // The operator's text is a part of a serial number, not a pattern:
        // a serial holding "(" or "+" must still find its files.
        const QString pattern = DResultsFileInfo::composeRegexFilterName(status, sequence.sequenceId,
            sequence.sequenceName, QRegularExpression::escape(filterString), sequence.version);
        m_resultsProxyModel.applyFilterRegularExpression(
            QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    } else {
        m_resultsProxyModel.applyFilterWildcard(QLatin1Char('*') + filterString + QLatin1Char('*'));
    }
    emit sigResultsChanged();
}

void Sequencer::loadFilteredResults(const QString &reference)
{
    const SequenceReference sequence(reference);
    QVariantMap directories = resultsDirectoriesMap();
    // The name filter restricts the listing itself to the database files of one sequence, so the
    // proxy filter applied later cannot bring back files of another one.
    directories.insert(c_nameFilterKey,
        DResultsFileInfo::composeWildcardsFilterName(QStringLiteral("sqlite"), QString(), sequence.sequenceId,
            sequence.sequenceName, QString(), sequence.version));
    // Detached until the listing ends, so that no view reads a model being refilled.
    m_resultsProxyModel.setSourceModel(nullptr);
    m_resultsFilesModel.listFilesInDirectory(directories);
}

void Sequencer::loadAllResults()
{
    QVariantMap directories = resultsDirectoriesMap();
    directories.insert(c_nameFilterKey, QStringLiteral("*sqlite"));
    // The proxy is detached before the listing starts, as in loadFilteredResults(); neither method
    // attaches it again, so that is left to the handling of the listing's end.
    m_resultsProxyModel.setSourceModel(nullptr);
    m_resultsFilesModel.listFilesInDirectory(directories);
}

bool Sequencer::isSequenceFilesProxyModelEmpty() const
{
    // Counts what passes the filter. Read with the source model query below, it tells "nothing
    // matches" from "nothing listed".
    return m_sequencesProxyModel.rowCount() == 0;
}

bool Sequencer::isSequenceFilesSourceModelEmpty() const
{
    return sourceIsEmpty(m_sequencesProxyModel);
}

bool Sequencer::isResultsFilesProxyModelEmpty() const
{
    return m_resultsProxyModel.rowCount() == 0;
}

bool Sequencer::isResultsFilesSourceModelEmpty() const
{
    return sourceIsEmpty(m_resultsProxyModel);
}

bool Sequencer::isSequenceAvailable() const
{
    return !m_sequence.isNull();
}

bool Sequencer::isResultsAvailable() const
{
    // A manager alone is not enough; its database must be available as well.
    return m_resultManager && m_resultManager->isDatabaseAvailable();
}

QString Sequencer::getSequenceFilesModelBaseNameAt(int row) const
{
    return proxyText(m_sequencesProxyModel, row, SequenceFilesModel::BaseNameRole);
}

QString Sequencer::getResultsFilesModelFileNameAt(int row) const
{
    return proxyText(m_resultsProxyModel, row, DResultsFilesModel::FileNameRole);
}

QString Sequencer::getResultsFilesModelFullFileNameAt(int row) const
{
    return proxyText(m_resultsProxyModel, row, DResultsFilesModel::DbFileNameRole);
}

void Sequencer::generatePdfFromResultFile(const QString &resultFileName, const QString &templateFileName,
    const QString &outputPath, const QString &inputPath, const QString &databaseSavePath, bool asTheRunsOwn)
{
    // The failure is reported through the same signal as a finished report, so a caller waits for
    // one answer only.
    if (!m_resultManager) {
        D_LOG(warning) << "[-- Sequencer --] : Cannot generate PDF - Results manager not available";
        emit sigPdfGeneratedFromResultFile(false, QStringLiteral("Results manager not available"), resultFileName);
        return;
    }
    emit sigGeneratePdfFromResultFile(
        resultFileName, templateFileName, outputPath, inputPath, databaseSavePath, asTheRunsOwn);
}

void Sequencer::sltPdfGeneratedFromResultFile(bool success, const QString &filePath, const QString &message)
{
    // The full path is needed to find the synchronised folder, but listeners receive the bare
    // name: "/out/r1.pdf" is reported as "r1.pdf".
    const QFileInfo file(filePath);
    if (success && m_syncManager) {
        const QString alias = m_syncManager->getLocalDirSynchronizedAlias(file.absolutePath());
        // An empty alias means the report's folder is not synchronised, and then there is nothing
        // to notify.
        if (!alias.isEmpty())
            m_syncManager->notifyLocalFileChanged(alias, file.fileName());
    }
    emit sigPdfGeneratedFromResultFile(success, message, file.fileName());
}

void Sequencer::getTemplateFromResultFile(const QString &resultFileName)
{
    // Without a folder of its own, the request falls back on the current load path of the raw
    // results.
    getTemplateFromResultFile(
        resultFileName, currentPath(DDirectoriesPaths::C_roleRawResults, DDirectoriesPaths::C_pathTypeLoad));
}

void Sequencer::getTemplateFromResultFile(const QString &resultFileName, const QString &databasesFolder)
{
    if (!m_resultManager) {
        D_LOG(warning) << "[-- Sequencer --] : Cannot get template - Results manager not available";
        // An empty template name stands for "none retrieved" and keeps the caller from waiting.
        emit sigReportTemplateRetrieved(resultFileName, QString());
        return;
    }
    emit sigGetReportTemplateFromFile(resultFileName, databasesFolder);
}

void Sequencer::generateReportExamplePreview(const QString &outputPath, const QString &templateFileName,
    const QVariantMap &data)
{
    // Every preview is answered, also without anyone to render it.
    if (!m_resultManager) {
        D_LOG(warning) << "[-- Sequencer --] : Cannot build preview - Results manager not available";
        emit sigBuildReportExamplePreviewDone(false, QString());
        return;
    }
    emit sigBuildReportExamplePreview(outputPath, templateFileName, data);
}
