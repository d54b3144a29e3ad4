#include "d_be_configuration.h"

#include <d_utilities_files.h>
#include <d_utilities_log.h>
#include <pre_configuration_management.h>
#include <zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// An archive is outside input: an entry that could land outside the folder
// it is extracted to is never written (the extraction skips it) and is
// named here, so that a tampered archive does not pass unnoticed.
void reportUnsafeEntries(const QString &archivePath)
{
    Zip archive;
    if (!archive.Open(archivePath.toStdString(), true))
        return;
    for (const std::string &entry : archive.ListFiles()) {
        const QString name = QString::fromStdString(entry);
        const bool climbs = QDir::fromNativeSeparators(name).split(QLatin1Char('/')).contains(QLatin1String(".."));
        if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || climbs)
            D_STATIC_LOG(critical) << "ERROR: unsafe entry skipped in configuration update:" << name;
    }
    archive.Close();
}

// The filter of the copy into the configuration directory: only the two
// known files, and only when they hold valid JSON.
bool isAcceptedUpdateFile(const QString &sourceFilePath)
{
    const QString name = QFileInfo(sourceFilePath).fileName();
    if (name == PreConfiguration::elementsConfigFileName() || name == PreConfiguration::configUpdateFileName())
        return isValidJsonFile(sourceFilePath);
    D_STATIC_LOG(warning) << "WARNING: unexpected file ignored in configuration update:" << name;
    return false;
}

void mergeConfigurationUpdate(const QString &configurationDirectoryPath)
{
    const QString updatePath = PreConfiguration::configUpdateFilePath(configurationDirectoryPath);
    if (!QFile::exists(updatePath))
        return;
    // A merge that failed keeps the update file, so the next start tries
    // again instead of losing the update.
    if (!updateJsonFile(updatePath, PreConfiguration::configurationFilePath(configurationDirectoryPath))) {
        D_STATIC_LOG(critical) << "ERROR: configuration update kept for the next start:" << updatePath;
        return;
    }
    if (!QFile::remove(updatePath))
        D_STATIC_LOG(critical) << "ERROR: cannot delete update file:" << updatePath;
}

} // namespace

void DBeConfiguration::processConfigurationUpdate(const QString &archivePath, const QString &configurationDirectoryPath)
{
    if (!QFile::exists(archivePath)) {
        D_STATIC_LOG(critical) << "ERROR: Configuration file not found:" << archivePath;
        return;
    }
    const QString temporaryPath = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString();
    QDir temporaryDirectory(temporaryPath);
    if (!temporaryDirectory.exists() && !QDir().mkpath(temporaryPath)) {
        D_STATIC_LOG(critical) << "ERROR: Unable to create temporary directory:" << temporaryPath;
        return;
    }

    reportUnsafeEntries(archivePath);
    const std::vector<std::string> extracted
        = Zip::Unzip(archivePath.toStdString(), temporaryPath.toStdString(), std::string());
    if (extracted.empty()) {
        // The archive stays, so the next start tries again.
        D_STATIC_LOG(critical) << "ERROR: Cannot open update zip file:" << archivePath;
        temporaryDirectory.removeRecursively();
        return;
    }

    copyFiles(temporaryPath, configurationDirectoryPath, &isAcceptedUpdateFile);
    temporaryDirectory.removeRecursively();
    if (!QFile::remove(archivePath))
        D_STATIC_LOG(critical) << "ERROR: cannot delete file:" << archivePath;

    mergeConfigurationUpdate(configurationDirectoryPath);
}
