// The files of a station profile: its configuration, its element file,
// its configuration update and its backup archive.

#include <station/profiles/profile_model.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/json/json_tools.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/zip_archive.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>
#include <unistd.h>

namespace {

QString temporaryPathOf(const QString &target)
{
    return target + QStringLiteral(".tmp");
}

//! Writes \a bytes whole to \a file and down to the disk; false if any of it did not go.
bool writeWholeAndSync(QFile &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
}

} // namespace

void ProfileModel::loadProfileConfiguration()
{
    if (m_profileFolderPath.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: profile config filePath is empty";
        return;
    }
    const QString path = PreConfiguration::editorConfigFilePath(uuidText());
    const QByteArray content = readFileFromPath(path);
    if (content.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: Unable to open config file:" << path;
        return;
    }
    const QJsonDocument document = JsonTools::parseDocument(content);
    if (document.isNull() || !document.isObject()) {
        D_LOG(critical) << "[ProfileModel] ERROR: Invalid JSON format in file:" << path;
        return;
    }
    loadFromJson(document.object());
    m_modified = false;
}

void ProfileModel::saveProfileConfiguration()
{
    if (m_profileFolderPath.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: profile config filePath is empty";
        return;
    }
    if (!QDir().mkpath(m_profileFolderPath)) {
        D_LOG(critical) << "[ProfileModel] ERROR: Unable to open config file for writing:" << m_profileFolderPath;
        return;
    }
    const QString path = PreConfiguration::editorConfigFilePath(uuidText());
    const QString temporary = temporaryPathOf(path);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        D_LOG(critical) << "[ProfileModel] ERROR: Unable to open config file for writing:" << path;
        return;
    }
    const bool written = writeWholeAndSync(file, QJsonDocument(toJsonObject()).toJson(QJsonDocument::Indented));
    file.close();
    if (!written || !renameOver(temporary, path)) {
        QFile::remove(temporary);
        D_LOG(critical) << "[ProfileModel] ERROR: Failed to write to config file:" << path;
        return;
    }
    m_modified = false;
    m_editMode = false;
}

void ProfileModel::deleteProfileConfiguration()
{
    QDir folder(m_profileFolderPath);
    if (m_profileFolderPath.isEmpty() || !folder.exists()) {
        D_LOG(critical) << "[ProfileModel] ERROR: Error profile folder does not exist";
        return;
    }
    if (!folder.removeRecursively())
        D_LOG(critical) << "[ProfileModel] ERROR: Failure to delete profile configuration :" << m_profileFolderPath;
}

QString ProfileModel::getElementsFilePath() const
{
    const QString path = PreConfiguration::elementsConfigFilePath(m_profileFolderPath);
    return QFileInfo::exists(path) ? path : QString();
}

QString ProfileModel::getConfigFilePath() const
{
    const QString path = PreConfiguration::configUpdateFilePath(m_profileFolderPath);
    return isFileExist(path) ? path : QString();
}

void ProfileModel::setDefaultElementsFile()
{
    if (m_profileFolderPath.isEmpty() || !QFileInfo(m_profileFolderPath).isDir()) {
        D_LOG(critical) << "[ProfileModel] ERROR: profile folder does not exist";
        return;
    }
    const QString target = PreConfiguration::elementsConfigFilePath(m_profileFolderPath);
    QString source;
    if (!m_externalProfileFolderPath.isEmpty()) {
        source = PreConfiguration::elementsConfigFilePath(m_externalProfileFolderPath);
    } else if (QFileInfo::exists(target)) {
        m_elementsLoaded = isLocalProfile();
        emit sigLoadingFinished(false);
        return;
    } else {
        source = PreConfiguration::defaultElementsConfigFilePath();
    }
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || !sourceInfo.isFile() || !sourceInfo.isReadable()) {
        D_LOG(critical) << "[ProfileModel] ERROR: Source file does not exist or is not readable:" << source;
        return;
    }
    if (!replaceWithCopy(source, target))
        return;
    m_elementsLoaded = true;
    emit sigLoadingFinished(false);
}

bool ProfileModel::replaceWithCopy(const QString &source, const QString &target)
{
    // The copy is made beside the target and takes its place only when whole.
    const QString temporary = temporaryPathOf(target);
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Failed to copy file from" << source << "to" << target;
        return false;
    }
    // A resource file is copied read-only; the profile's copy is edited.
    if (!QFile::setPermissions(temporary, QFile::permissions(temporary) | QFileDevice::WriteOwner))
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Warning: Unable to update permissions on" << target;
    if (!renameOver(temporary, target)) {
        QFile::remove(temporary);
        D_STATIC_LOG(critical) << "[ProfileModel]  ERROR: Failed to remove existing file:" << target;
        return false;
    }
    return true;
}

bool ProfileModel::saveConfigUpdateFile(const QJsonObject &object)
{
    return saveFileFromByteArray(QJsonDocument(object).toJson(QJsonDocument::Indented),
        PreConfiguration::configUpdateFilePath(m_profileFolderPath));
}

void ProfileModel::loadConfigFromFile(const QString &path)
{
    const QByteArray content = readFileFromPath(path);
    if (content.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: Could not open config System Json file";
        return;
    }
    const QJsonObject configuration = byteArrayToJsonObject(content);
    const QJsonValue system = configuration.value(QStringLiteral("system"));
    if (!system.isObject()) {
        D_LOG(critical) << "[ProfileModel] ERROR: No 'system' object found";
        return;
    }
    setName(system.toObject().value(QStringLiteral("name")).toString());
    setVersionNumber(system.toObject().value(QStringLiteral("version")).toString());
    const QJsonValue printers = configuration.value(QStringLiteral("printers"));
    if (!printers.isObject()) {
        D_LOG(critical) << "[ProfileModel] ERROR: No 'printers' object found";
        return;
    }
    saveConfigUpdateFile({ { QStringLiteral("printers"), printers } });
}

bool ProfileModel::exportCurrentProfileToBackupFile(const QString &folder)
{
    bool ok = true;
    if (!isValid()) {
        D_LOG(critical) << "[ProfileModel] ERROR: Current profile is not valid, cannot export to file";
        ok = false;
    }
    if (folder.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: export folder path is empty";
        ok = false;
    }
    if (m_profileFolderPath.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: profile config folder path is empty";
        ok = false;
    }
    if (!ok)
        return false;
    Zip archive;
    const QString archivePath = PreConfiguration::backupConfigFilePath(folder);
    if (!archive.CreateInMemory(QFile::encodeName(archivePath).toStdString())) {
        D_LOG(critical) << "[ProfileModel] ERROR: Cannot create the backup file:" << archivePath;
        return false;
    }
    const QString elements = PreConfiguration::elementsConfigFilePath(m_profileFolderPath);
    bool result = archive.AddFile(
        QFile::encodeName(elements).toStdString(), PreConfiguration::elementsConfigFileName().toStdString());
    if (!result) {
        D_LOG(critical) << "[ProfileModel] ERROR: Cannot add the element file to the backup:" << elements;
    } else if (isFileExist(PreConfiguration::configUpdateFilePath(m_profileFolderPath))) {
        archive.AddFile(QFile::encodeName(PreConfiguration::configUpdateFilePath(m_profileFolderPath)).toStdString(),
            PreConfiguration::configUpdateFileName().toStdString());
    }
    archive.Close();
    return result;
}

QByteArray ProfileModel::getBackupFile()
{
    QByteArray content;
    const QString archivePath = PreConfiguration::backupConfigFilePath(m_profileFolderPath);
    if (exportCurrentProfileToBackupFile(m_profileFolderPath)) {
        QFile archive(archivePath);
        if (archive.open(QIODevice::ReadOnly))
            content = archive.readAll();
    }
    if (QFileInfo::exists(archivePath))
        QFile::remove(archivePath);
    return content;
}

QByteArray ProfileModel::readFileFromPath(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_LOG(critical) << "[ProfileModel] ERROR: Could not open config System Json file";
        return QByteArray();
    }
    return file.readAll();
}

QJsonObject ProfileModel::byteArrayToJsonObject(const QByteArray &bytes) const
{
    if (bytes.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: byteArrayToJsonObject: byteArray is empty";
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        D_LOG(critical) << "[ProfileModel] ERROR: JSON parse error";
        return QJsonObject();
    }
    if (!document.isObject()) {
        D_LOG(critical) << "[ProfileModel] ERROR: JSON document is not an object";
        return QJsonObject();
    }
    return document.object();
}

QString ProfileModel::getCurrentElementsLastModification(const QString &path) const
{
    const QJsonObject object = byteArrayToJsonObject(readFileFromPath(path));
    if (object.isEmpty()) {
        D_LOG(critical) << "[ProfileModel] ERROR: JSON parse error";
        return QString();
    }
    return object.value(QStringLiteral("lastModification")).toString();
}

bool ProfileModel::isElementDateMoreRecent(const QString &receivedDate)
{
    const QString local = getElementsFilePath();
    if (local.isEmpty()) {
        m_elementsLastModification = QDateTime();
        return true;
    }
    const QDateTime localTime
        = QDateTime::fromString(getCurrentElementsLastModification(local), Qt::ISODateWithMs);
    if (!localTime.isValid()) {
        D_LOG(critical) << "[ProfileModel] ERROR: last modification time cannot be loaded";
        m_elementsLastModification = QDateTime();
        return true;
    }
    m_elementsLastModification = localTime;
    const QDateTime received = QDateTime::fromString(receivedDate, Qt::ISODateWithMs);
    if (!received.isValid()) {
        D_LOG(critical) << "[ProfileModel] ERROR: invalid new date format: " << receivedDate;
        return false;
    }
    // Whole seconds, the fraction dropped: a copy at most 9 seconds older still counts as newer.
    const qint64 seconds = localTime.msecsTo(received) / 1000;
    return seconds >= -9;
}

bool ProfileModel::isFileExist(const QString &path) const
{
    return QFileInfo(path).isFile();
}

bool ProfileModel::copyReplaceFile(const QString &source, const QString &folder)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || !sourceInfo.isFile()) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Source file does not exist or is not a file:" << source;
        return false;
    }
    const QString target = folder + QLatin1Char('/') + sourceInfo.fileName();
    const QFileInfo targetInfo(target);
    // Replacing a file with itself would only risk losing it.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
        return true;
    const QString temporary = temporaryPathOf(target);
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Failed to copy file " << source << " to" << target;
        return false;
    }
    if (!renameOver(temporary, target)) {
        QFile::remove(temporary);
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Failed to remove existing file:" << target;
        return false;
    }
    return true;
}

bool ProfileModel::saveFileFromByteArray(const QByteArray &bytes, const QString &path)
{
    if (bytes.isEmpty()) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Received file data is empty";
        return false;
    }
    const QString temporary = temporaryPathOf(path);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Cannot create temporary file: " << temporary;
        return false;
    }
    const bool written = writeWholeAndSync(file, bytes);
    file.close();
    if (!written) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Failed to write complete data to temporary file: " << temporary;
        QFile::remove(temporary);
        return false;
    }
    if (!renameOver(temporary, path)) {
        D_STATIC_LOG(critical) << "[ProfileModel] ERROR: Unable to rename temporary file to: " << path;
        QFile::remove(temporary);
        return false;
    }
    return true;
}
