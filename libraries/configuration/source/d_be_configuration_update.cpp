#include <configuration/d_be_configuration.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/zip_archive.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// Where the identity of an archive that could not be opened is kept.
QString refusalFilePath(const QString &archivePath)
{
    return archivePath + QStringLiteral(".refused");
}

// What tells one archive from another: its size and the hash of its
// content (a copy with another date is the same archive). Empty when it
// cannot be read.
QByteArray archiveIdentity(const QString &archivePath)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return QByteArray::number(file.size()) + ' ' + hash.result().toHex() + '\n';
}

bool wasRefusedBefore(const QString &archivePath, const QByteArray &identity)
{
    QFile refusal(refusalFilePath(archivePath));
    return !identity.isEmpty() && refusal.open(QIODevice::ReadOnly) && refusal.readAll() == identity;
}

void rememberRefusal(const QString &archivePath, const QByteArray &identity)
{
    if (identity.isEmpty())
        return;
    QSaveFile refusal(refusalFilePath(archivePath));
    if (!refusal.open(QIODevice::WriteOnly) || refusal.write(identity) != identity.size() || !commitSaveFile(refusal))
        D_STATIC_LOG(critical) << "ERROR: cannot keep the refusal of the update archive in" << refusal.fileName();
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
    // An archive refused at an earlier start is not inflated again: it
    // would only be refused again, at every start, until it is replaced.
    const QByteArray identity = archiveIdentity(archivePath);
    if (wasRefusedBefore(archivePath, identity)) {
        D_STATIC_LOG(warning) << "WARNING: update archive left alone, refused at an earlier start:" << archivePath;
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
        // The archive stays, for whoever looks into the station; the next
        // starts try only an archive put in its place.
        D_STATIC_LOG(critical) << "ERROR: Cannot open update zip file:" << archivePath;
        temporaryDirectory.removeRecursively();
        rememberRefusal(archivePath, identity);
        return;
    }
    QFile::remove(refusalFilePath(archivePath));

    copyFiles(temporaryPath, configurationDirectoryPath, &isAcceptedUpdateFile);
    temporaryDirectory.removeRecursively();
    if (!QFile::remove(archivePath))
        D_STATIC_LOG(critical) << "ERROR: cannot delete file:" << archivePath;

    mergeConfigurationUpdate(configurationDirectoryPath);
}
