#include <station/shell/station_shipped_data.h>

#include <utilities/configuration/station_installation.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVersionNumber>

namespace {

const QString c_catalogueName = QStringLiteral("products_database.db");
const QString c_iconsFolderName = QStringLiteral("productsIcons");
const QString c_usbRegisterName = QStringLiteral("usb-register.csv");
const QString c_defaultTemplatePath = QStringLiteral("templates/default_report.lrxml");

// Writes \a target whole with the bytes of \a source, or leaves it as it was.
bool copyWhole(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot read the shipped file" << source << ":" << input.errorString();
        return false;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        D_STATIC_LOG(critical) << "ERROR: Cannot make the folder of" << target;
        return false;
    }
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly) || output.write(input.readAll()) != input.size()
        || !commitSaveFile(output)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot write" << target << ":" << output.errorString();
        return false;
    }
    return true;
}

QVersionNumber versionNumber(const QString &text)
{
    return QVersionNumber::fromString(text.trimmed());
}

} // namespace

StationShippedData::StationShippedData(const QString &directory)
    : m_directory(QDir::cleanPath(directory))
{
}

QString StationShippedData::directoryPath()
{
    return StationInstallation::installedDataDirectory(QCoreApplication::applicationDirPath());
}

QString StationShippedData::catalogueFilePath() const { return QDir(m_directory).filePath(c_catalogueName); }
QString StationShippedData::usbRegisterFilePath() const { return QDir(m_directory).filePath(c_usbRegisterName); }
QString StationShippedData::defaultTemplateFilePath() const { return QDir(m_directory).filePath(c_defaultTemplatePath); }

QString StationShippedData::catalogueVersion(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return QString();
    // A connection of its own, opened read-only, so that the default
    // connection the catalogue's readers use stays untouched.
    const QString connection = QStringLiteral("shipped_data_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString version;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(filePath);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("SELECT value FROM infos WHERE item = 'Version'")) && query.next())
                version = query.value(0).toString();
            query.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return version;
}

bool StationShippedData::installCatalogue(const QString &catalogueFilePath, const QString &iconsDirectoryPath) const
{
    const QString shipped = this->catalogueFilePath();
    if (!QFileInfo(shipped).isFile()) {
        D_STATIC_LOG(warning) << "WARNING: No product catalogue shipped at" << shipped;
        return true;
    }
    const QString shippedVersion = catalogueVersion(shipped);
    const QString stationVersion = catalogueVersion(catalogueFilePath);
    const bool replace = !QFileInfo(catalogueFilePath).isFile() || stationVersion.isEmpty()
        || versionNumber(stationVersion) < versionNumber(shippedVersion);
    if (replace) {
        if (!copyWhole(shipped, catalogueFilePath))
            return false;
        D_STATIC_LOG(info) << "INFO: Product catalogue" << shippedVersion << "installed into" << catalogueFilePath;
    }

    bool ok = true;
    const QDir shippedIcons(QDir(m_directory).filePath(c_iconsFolderName));
    const QDir stationIcons(iconsDirectoryPath);
    for (const QString &name : shippedIcons.entryList(QDir::Files, QDir::Name)) {
        const QString target = stationIcons.filePath(name);
        if (replace || !QFileInfo::exists(target))
            ok = copyWhole(shippedIcons.filePath(name), target) && ok;
    }
    return ok;
}

bool StationShippedData::installUsbRegister(const QString &registerFilePath) const
{
    if (registerFilePath.isEmpty() || QFileInfo::exists(registerFilePath))
        return true;
    const QString shipped = usbRegisterFilePath();
    if (!QFileInfo(shipped).isFile())
        return true;
    if (!copyWhole(shipped, registerFilePath))
        return false;
    D_STATIC_LOG(info) << "INFO: USB device register installed into" << registerFilePath;
    return true;
}

QString StationShippedData::installDefaultTemplate(const QString &templatesDirectoryPath) const
{
    if (templatesDirectoryPath.isEmpty())
        return QString();
    const QDir templates(templatesDirectoryPath);
    if (!templates.entryList({ QStringLiteral("*.lrxml") }, QDir::Files).isEmpty())
        return QString();
    const QString shipped = defaultTemplateFilePath();
    if (!QFileInfo(shipped).isFile()) {
        D_STATIC_LOG(warning) << "WARNING: No report template shipped at" << shipped;
        return QString();
    }
    const QString name = QFileInfo(shipped).fileName();
    if (!copyWhole(shipped, templates.filePath(name)))
        return QString();
    D_STATIC_LOG(info) << "INFO: Report template" << name << "installed into" << templatesDirectoryPath;
    return name;
}
