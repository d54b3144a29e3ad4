#include <results_management/d_results_file_info.h>
#include <utilities/io/d_utilities_files.h>

#include <algorithm>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString c_serialNumber = QStringLiteral("serialNumber");
const QString c_sequenceId = QStringLiteral("sequenceId");
const QString c_sequenceVersion = QStringLiteral("sequenceVersion");
const QString c_sequenceName = QStringLiteral("sequenceName");
const QString c_status = QStringLiteral("status");
const QString c_fileName = QStringLiteral("fileName");
const QString c_extension = QStringLiteral("extension");
const QString c_title = QStringLiteral("title");
const QString c_databasesLoadPath = QStringLiteral("databasesDirectoryLoadPath");
const QString c_databasesSavePath = QStringLiteral("databasesDirectorySavePath");
const QString c_reportsLoadPath = QStringLiteral("pdfReportsDirectoryLoadPath");
const QString c_reportsSavePath = QStringLiteral("pdfReportsDirectorySavePath");

const QString c_pending = QStringLiteral("P");
const QString c_done = QStringLiteral("O");
const QString c_failed = QStringLiteral("K");

const QString c_sqlite = QStringLiteral("sqlite");
const QString c_csv = QStringLiteral("csv");
const QString c_pdf = QStringLiteral("pdf");

const QString c_any = QStringLiteral("*");

const QStringList &statusLetters()
{
    static const QStringList letters { c_pending, c_done, c_failed };
    return letters;
}

const QStringList &requiredKeys()
{
    static const QStringList keys { c_sequenceId, c_serialNumber, c_sequenceVersion };
    return keys;
}

// The parts that end up in a file name, and the name itself.
const QStringList &namePartKeys()
{
    static const QStringList keys { c_serialNumber, c_sequenceId, c_sequenceName, c_status, c_fileName };
    return keys;
}

const QRegularExpression &fileNamePattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            QStringLiteral("^(?<serialNumber>[^_\\.]+)_(?<sequenceId>[^_\\.]+)_(?<sequenceVersion>\\d+)"
                           "(?:_(?<sequenceName>[^_\\.]+))?(?:_(?<status>[^_\\.]{1}))?(?:\\.(?<extension>.+))?$"));
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

/*
 * A part joined into a results path must not name another folder: a serial
 * number "../x" would otherwise put the run's files outside the results
 * folders once the path is made absolute.
 */
bool isSafeNamePart(const QString &part)
{
    return part != QLatin1String(".") && part != QLatin1String("..") && !part.contains(QLatin1Char('/'))
        && !part.contains(QLatin1Char('\\')) && !part.contains(QChar(0));
}

bool hasSafeNameParts(const QVariantMap &data)
{
    for (const QString &key : namePartKeys()) {
        const auto found = data.constFind(key);
        if (found == data.constEnd())
            continue;
        if (!isSafeNamePart(found->toString())) {
            D_STATIC_LOG(critical) << "Results file name part" << key << "holds a path:" << found->toString();
            return false;
        }
    }
    return true;
}

QString orAny(const QString &text)
{
    return text.isEmpty() ? c_any : text;
}

QString orAny(int version)
{
    return version <= 0 ? c_any : QString::number(version);
}

// A folder given only for loading or only for saving serves both.
void shareFolder(QVariantMap &data, const QString &loadKey, const QString &saveKey)
{
    const bool hasLoad = data.contains(loadKey);
    const bool hasSave = data.contains(saveKey);
    if (hasLoad && !hasSave)
        data.insert(saveKey, data.value(loadKey));
    else if (hasSave && !hasLoad)
        data.insert(loadKey, data.value(saveKey));
}

void registerMetaType()
{
    qRegisterMetaType<pDResultsFileInfo>("pDResultsFileInfo");
}
Q_CONSTRUCTOR_FUNCTION(registerMetaType)

} // namespace

pDResultsFileInfo DResultsFileInfo::create(const QVariantMap &data)
{
    if (!checkDataValidity(data)) {
        D_STATIC_LOG(critical) << "At least one required field is missing";
        return {};
    }
    QVariantMap properties = data;
    if (properties.contains(c_fileName)) {
        const QVariantMap parsed = extractData(properties.value(c_fileName).toString());
        for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
            properties.insert(it.key(), it.value());
    }
    return pDResultsFileInfo::create(properties);
}

DResultsFileInfo::DResultsFileInfo(const QVariantMap &data)
    : m_properties(data)
{
    shareFolder(m_properties, c_databasesLoadPath, c_databasesSavePath);
    if (!m_properties.contains(c_reportsLoadPath) && !m_properties.contains(c_reportsSavePath)) {
        m_properties.insert(c_reportsLoadPath, m_properties.value(c_databasesLoadPath).toString());
        m_properties.insert(c_reportsSavePath, m_properties.value(c_databasesSavePath).toString());
    } else {
        shareFolder(m_properties, c_reportsLoadPath, c_reportsSavePath);
    }
    if (text(c_status).isEmpty())
        m_properties.insert(c_status, c_pending);
}

bool DResultsFileInfo::checkDataValidity(const QVariantMap &data)
{
    if (!hasSafeNameParts(data))
        return false;
    const bool hasRequiredKeys = std::all_of(
        requiredKeys().cbegin(), requiredKeys().cend(), [&data](const QString &key) { return data.contains(key); });
    if (hasRequiredKeys) {
        bool isNumber = false;
        const int version = data.value(c_sequenceVersion).toInt(&isNumber);
        if (!isNumber || version < 1) {
            D_STATIC_LOG(critical) << "Version property is invalid:" << data.value(c_sequenceVersion);
            return false;
        }
        return true;
    }
    if (data.contains(c_fileName))
        return true;
    D_STATIC_LOG(critical) << "At least one required field is missing";
    return false;
}

namespace {

//! The parts of \a fileName as extractData() gives them; an empty map, silently, for a name of another form.
QVariantMap matchFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    const QRegularExpression &pattern = fileNamePattern();
    const QRegularExpressionMatch match = pattern.match(fileName);
    // "$" also matches before a final line break, which no file name may hold.
    if (!match.hasMatch() || match.capturedEnd() != fileName.size())
        return {};
    QVariantMap parts;
    for (const QString &group : pattern.namedCaptureGroups()) {
        if (!group.isEmpty())
            parts.insert(group, match.captured(group));
    }
    // The optional name is tried before the status, so a final status letter lands in the name.
    const QString name = parts.value(c_sequenceName).toString();
    if (!name.isEmpty() && parts.value(c_status).toString().isEmpty() && statusLetters().contains(name)) {
        parts.insert(c_status, name);
        parts.insert(c_sequenceName, QString());
    }
    parts.insert(c_fileName, fileName);
    return parts;
}

} // namespace

QVariantMap DResultsFileInfo::extractData(const QString &fileName)
{
    const QVariantMap parts = matchFileName(fileName);
    if (parts.isEmpty() && !fileName.isEmpty())
        D_STATIC_LOG(critical) << "The input file name" << fileName
                               << "does not match the expected format:" << qUtf8Printable(fileNamePattern().pattern());
    return parts;
}

QVariantMap DResultsFileInfo::extractReportData(const QString &baseName)
{
    static const QRegularExpression copyPattern(QStringLiteral("^(.+)_(\\d+)$"));
    QVariantMap parts;
    QString copy;
    const QRegularExpressionMatch numbered = copyPattern.match(baseName);
    if (numbered.hasMatch()) {
        parts = matchFileName(numbered.captured(1));
        if (!parts.isEmpty())
            copy = numbered.captured(2);
    }
    if (parts.isEmpty())
        parts = matchFileName(baseName);
    // Report names carry no extension; a dot makes the name another kind of file's.
    if (parts.isEmpty() || !parts.value(c_extension).toString().isEmpty())
        return {};
    // The place of the status letter holds any one character in the pattern.
    if (!statusLetters().contains(parts.value(c_status).toString()))
        parts.insert(c_status, QString());
    parts.insert(QStringLiteral("copy"), copy);
    parts.insert(c_fileName, baseName);
    return parts;
}

QString DResultsFileInfo::text(const QString &key) const
{
    return m_properties.value(key).toString();
}

QString DResultsFileInfo::getSerialNumber() const
{
    return text(c_serialNumber);
}

QString DResultsFileInfo::getSequenceId() const
{
    return text(c_sequenceId);
}

QString DResultsFileInfo::getSequenceName() const
{
    return text(c_sequenceName);
}

int DResultsFileInfo::getVersion() const
{
    return m_properties.value(c_sequenceVersion).toInt();
}

QString DResultsFileInfo::getStringVersion() const
{
    return QString::number(getVersion());
}

QString DResultsFileInfo::getStatus() const
{
    return text(c_status);
}

QString DResultsFileInfo::getTitle() const
{
    return text(c_title);
}

QString DResultsFileInfo::getFilename() const
{
    return text(c_fileName);
}

QString DResultsFileInfo::getExtension() const
{
    return text(c_extension);
}

QString DResultsFileInfo::getResultsLoadPath() const
{
    return text(c_databasesLoadPath);
}

QString DResultsFileInfo::getResultsSavePath() const
{
    return text(c_databasesSavePath);
}

QString DResultsFileInfo::getReportsLoadPath() const
{
    return text(c_reportsLoadPath);
}

QString DResultsFileInfo::getReportsSavePath() const
{
    return text(c_reportsSavePath);
}

bool DResultsFileInfo::isPending() const
{
    return getStatus() == c_pending;
}

bool DResultsFileInfo::isDone() const
{
    return getStatus() == c_done;
}

bool DResultsFileInfo::isFail() const
{
    return getStatus() == c_failed;
}

bool DResultsFileInfo::isValid() const
{
    if (getSequenceId().isEmpty() || getSerialNumber().isEmpty() || getVersion() < 1)
        return false;
    return hasSafeNameParts(m_properties);
}

QString DResultsFileInfo::composeBaseName() const
{
    QString baseName = getSerialNumber() % QLatin1Char('_') % getSequenceId() % QLatin1Char('_') % getStringVersion();
    const QString name = getSequenceName();
    if (!name.isEmpty())
        baseName += QLatin1Char('_') % name;
    return baseName;
}

QString DResultsFileInfo::getBaseName() const
{
    return composeBaseName();
}

QString DResultsFileInfo::fileNameWithStatus(
    const QString &extension, const QString &status, bool withoutExtension) const
{
    QString name;
    if (extension == c_sqlite || extension == c_csv)
        name = composeBaseName() % QLatin1Char('_') % status;
    else if (extension == c_pdf)
        name = composeBaseName();
    else
        return QString();
    if (!withoutExtension)
        name += QLatin1Char('.') % extension;
    return name;
}

QString DResultsFileInfo::getFileName(const QString &extension, bool withoutExtension) const
{
    return fileNameWithStatus(extension, getStatus(), withoutExtension);
}

QString DResultsFileInfo::getDatabaseFileName(bool withoutExtension) const
{
    return getFileName(c_sqlite, withoutExtension);
}

QString DResultsFileInfo::getProdResultsFileName(bool withoutExtension) const
{
    return getFileName(c_csv, withoutExtension);
}

QString DResultsFileInfo::getProdReportFileName(bool withoutExtension) const
{
    return getFileName(c_pdf, withoutExtension);
}

QString DResultsFileInfo::getResultsFileName() const
{
    return getDatabaseFileName(false);
}

QString DResultsFileInfo::getResultsBaseName() const
{
    return getDatabaseFileName(true);
}

QString DResultsFileInfo::getFilePath(enPathType pathType, const QString &fileName) const
{
    QString folder;
    switch (pathType) {
    case CeReportsLoad:
        folder = getReportsLoadPath();
        break;
    case CeReportsSave:
        folder = getReportsSavePath();
        break;
    case CeResultsLoad:
        folder = getResultsLoadPath();
        break;
    case CeResultsSave:
        folder = getResultsSavePath();
        break;
    }
    return QFileInfo(addLastPathSepIfNeeded(folder) + fileName).absoluteFilePath();
}

QString DResultsFileInfo::getDatabaseFilePathToLoad(bool withoutExtension) const
{
    return getFilePath(CeResultsLoad, getDatabaseFileName(withoutExtension));
}

QString DResultsFileInfo::getDatabaseFilePathToSave(bool withoutExtension) const
{
    return getFilePath(CeResultsSave, getDatabaseFileName(withoutExtension));
}

QString DResultsFileInfo::getProdResultsFilePathToSave(bool withoutExtension) const
{
    return getFilePath(CeResultsSave, getProdResultsFileName(withoutExtension));
}

QString DResultsFileInfo::getProdReportFilePathToLoad(bool withoutExtension) const
{
    return getFilePath(CeReportsLoad, getProdReportFileName(withoutExtension));
}

QString DResultsFileInfo::getProdReportFilePathToSave(bool withoutExtension) const
{
    return getFilePath(CeReportsSave, getProdReportFileName(withoutExtension));
}

QDateTime DResultsFileInfo::getLastModifiedDate() const
{
    const QFileInfo file(getDatabaseFilePathToSave(false));
    return file.exists() ? file.lastModified() : QDateTime();
}

QStringList DResultsFileInfo::getObsoleteResultsLocalPaths() const
{
    QStringList paths;
    for (const QString &letter : statusLetters()) {
        if (letter == getStatus())
            continue;
        const QString path = getFilePath(CeResultsSave, fileNameWithStatus(c_csv, letter, false));
        if (QFileInfo::exists(path))
            paths.append(path);
    }
    return paths;
}

bool DResultsFileInfo::setStatus(const QString &status)
{
    if (getStatus() == status)
        return false;
    m_properties.insert(c_status, status);
    emit sigDResultsFileInfoChanged();
    return true;
}

bool DResultsFileInfo::setStatusPending()
{
    return setStatus(c_pending);
}

bool DResultsFileInfo::setStatusDone()
{
    return setStatus(c_done);
}

bool DResultsFileInfo::setStatusFail()
{
    return setStatus(c_failed);
}

bool DResultsFileInfo::setTitle(const QString &title)
{
    const QString stored = title.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (getTitle() == stored)
        return false;
    m_properties.insert(c_title, stored);
    emit sigDResultsFileInfoChanged();
    return true;
}

void DResultsFileInfo::setResultsSavePath(const QString &path)
{
    m_properties.insert(c_databasesSavePath, path);
}

void DResultsFileInfo::setReportsSavePath(const QString &path)
{
    m_properties.insert(c_reportsSavePath, path);
}

bool DResultsFileInfo::renameToNewFormat(const QString &sequenceName)
{
    if (!getSequenceName().isEmpty() || sequenceName.isEmpty())
        return false;
    if (!isSafeNamePart(sequenceName)) {
        D_LOG(critical) << "Results file name part" << c_sequenceName << "holds a path:" << sequenceName;
        return false;
    }
    const QString oldDatabasePath = getDatabaseFilePathToLoad(false);
    const QString oldCsvPath = getFilePath(CeResultsSave, getProdResultsFileName(false));
    m_properties.insert(c_sequenceName, sequenceName);

    bool renamed = false;
    if (QFileInfo::exists(oldDatabasePath))
        renamed = QFile::rename(oldDatabasePath, getDatabaseFilePathToSave(false));
    if (QFileInfo::exists(oldCsvPath))
        renamed = QFile::rename(oldCsvPath, getProdResultsFilePathToSave(false)) && renamed;
    syncFolderOf(getDatabaseFilePathToSave(false));
    return renamed;
}

QString DResultsFileInfo::composeWildcardsFilterName(const QString &extension, const QString &status,
    const QString &sequenceId, const QString &sequenceName, const QString &serialNumber, int version)
{
    return orAny(serialNumber) % QLatin1Char('_') % orAny(sequenceId) % QLatin1Char('_') % orAny(version)
        % QLatin1Char('_') % orAny(sequenceName) % QLatin1Char('_') % orAny(status) % QLatin1Char('.')
        % orAny(extension);
}

QStringList DResultsFileInfo::composeWildcardsFilterNames(const QString &extension, const QString &status,
    const QString &sequenceId, const QString &sequenceName, const QString &serialNumber, int version)
{
    QStringList filters;
    if (sequenceName.isEmpty()) {
        filters.append(orAny(serialNumber) % QLatin1Char('_') % orAny(sequenceId) % QLatin1Char('_') % orAny(version)
            % QLatin1Char('_') % orAny(status) % QLatin1Char('.') % orAny(extension));
    }
    filters.append(composeWildcardsFilterName(extension, status, sequenceId, sequenceName, serialNumber, version));
    return filters;
}

QString DResultsFileInfo::composeRegexFilterName(const QString &statusLetters, const QString &sequenceId,
    const QString &sequenceName, const QString &serialNumberPart, int version)
{
    const QString anyPart = QStringLiteral("[^_\\.]*");
    QString pattern = QStringLiteral("^.*");
    pattern += serialNumberPart.isEmpty() ? anyPart : QString(anyPart % serialNumberPart % anyPart);
    pattern += sequenceId.isEmpty() ? QStringLiteral("(_[^_\\.]+)")
                                    : QString(QStringLiteral("(_") % sequenceId % QLatin1Char(')'));
    pattern += version <= 0 ? QStringLiteral("(_\\d+)")
                            : QString(QStringLiteral("(_") % QString::number(version) % QLatin1Char(')'));
    pattern += sequenceName.isEmpty() ? QStringLiteral("(_[^_\\.]+)?")
                                      : QString(QStringLiteral("(_") % sequenceName % QStringLiteral(")?"));
    pattern += statusLetters.isEmpty() ? QStringLiteral("(_[^_\\.]{1})")
                                       : QString(QStringLiteral("(_[") % statusLetters % QStringLiteral("])"));
    pattern += QLatin1Char('$');
    return pattern;
}

QDebug operator<<(QDebug debug, const DResultsFileInfo *info)
{
    const QDebugStateSaver saver(debug);
    debug.nospace();
    if (!info)
        return debug << "DResultsFileinfo(null)";
    debug << "DResultsFileinfo(0x" << Qt::hex << quintptr(info) << Qt::dec << ", objectName=" << info->objectName()
          << ", filename=" << info->getFilename() << ", reportsLoadPath=" << info->getReportsLoadPath()
          << ", reportsSavePath=" << info->getReportsSavePath() << ", resultsLoadPath=" << info->getResultsLoadPath()
          << ", resultsSavePath=" << info->getResultsSavePath() << ", sequenceId=" << info->getSequenceId()
          << ", sequenceName=" << info->getSequenceName() << ", serialNumber=" << info->getSerialNumber()
          << ", version=" << info->getVersion() << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const pDResultsFileInfo &info)
{
    return debug << info.data();
}
