/*
 * Stores directory paths in one map, under a text key joined from a role and a path kind, and
 * reports a fixed selection of them as a configuration map. setPath(), getPath() and, through
 * getPath(), toConfigMap() all build the key with makeKey(), so they meet on the same entry. Keys
 * are not checked: an unregistered or differently cased role reads as an empty path.
 */
#include <core/d_directories_paths.h>

#include <utilities/logging/d_utilities_log.h>

const QString DDirectoriesPaths::C_pathTypeLoad = QStringLiteral("load");
const QString DDirectoriesPaths::C_pathTypeSave = QStringLiteral("save");

const QString DDirectoriesPaths::C_roleSequences = QStringLiteral("sequences");
const QString DDirectoriesPaths::C_roleRawResults = QStringLiteral("results");
const QString DDirectoriesPaths::C_rolePdfResults = QStringLiteral("pdfResults");
const QString DDirectoriesPaths::C_roleTemplates = QStringLiteral("templates");
const QString DDirectoriesPaths::C_roleMedia = QStringLiteral("media");
const QString DDirectoriesPaths::C_roleToolBackups = QStringLiteral("toolBackups");
const QString DDirectoriesPaths::C_roleScripts = QStringLiteral("scripts");
const QString DDirectoriesPaths::C_roleCertificates = QStringLiteral("certificates");

QString DDirectoriesPaths::makeKey(const QString &role, const QString &pathKind)
{
    return role + QLatin1Char('/') + pathKind;
}

QString DDirectoriesPaths::getPath(const QString &role, const QString &pathKind) const
{
    return m_paths.value(makeKey(role, pathKind));
}

void DDirectoriesPaths::setPath(const QString &role, const QString &pathKind, const QString &path)
{
    const QString key = makeKey(role, pathKind);
    // A missing key reads as an empty string, so an empty path for an unregistered key stops here
    // too, with neither an entry nor a log line.
    if (m_paths.value(key) == path)
        return;
    m_paths.insert(key, path);
    D_STATIC_LOG(debug) << "[-- AI --]"
                        << "DDirectoriesPaths::setPath:" << role << "/" << pathKind << "=" << path;
}

QVariantMap DDirectoriesPaths::toConfigMap() const
{
    // Results and PDF results report both kinds, the other three roles their load path alone. Each
    // key is present even when its path is empty.
    return {
        { QStringLiteral("databasesDirectoryLoadPath"), getPath(C_roleRawResults, C_pathTypeLoad) },
        { QStringLiteral("databasesDirectorySavePath"), getPath(C_roleRawResults, C_pathTypeSave) },
        { QStringLiteral("pdfReportsDirectoryLoadPath"), getPath(C_rolePdfResults, C_pathTypeLoad) },
        { QStringLiteral("pdfReportsDirectorySavePath"), getPath(C_rolePdfResults, C_pathTypeSave) },
        { QStringLiteral("sequencesDirectoryPath"), getPath(C_roleSequences, C_pathTypeLoad) },
        { QStringLiteral("templatesDirectoryPath"), getPath(C_roleTemplates, C_pathTypeLoad) },
        { QStringLiteral("mediaDirectoryPath"), getPath(C_roleMedia, C_pathTypeLoad) },
    };
}
