#include <station/shell/station_shipped_data.h>

#include <utilities/configuration/station_installation.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>
#include <QCryptographicHash>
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

/*
 * The SHA-256 of every form of the default report template this station
 * has shipped, oldest first, the current one last. A station's copy that is
 * still byte for byte one of them was put there by the station and never
 * changed, so it takes the current form at start; any other copy is the
 * site's. Whoever changes the default adds the hash of its new form here:
 * a test fails until the shipped template is listed.
 */
const char *const c_shippedDefaultTemplateForms[] = {
    "c08ecb54ddb73faff5205131b4334d6a204e98499c5c3284eb73e853fef34abc",
    "6b2cfa4fea6b7bfe51081baf10e217a4d44a3e0f0af6c11b61f9559bfd541267",
    "5a13f7faf2cdcb877657c48ab5073c50af11bbbeab9637cf37dc8111971b71b3",
    "b790509f414b26f0f2d460a7dcabc5ec68831c07c23b9b4b0efa9104769676b8",
    "7fe3d8a95876d9569ca6a755b997689c374e174a1ac3ace1b842b1acdaab22a8",
    "783e92fd3ae4f4905d974cc045b7e2dcfc74af3ca15426c5d655d117eb9887c0",
    "f8a631650f9dc34198dda1582ff4346514bb442f4237900875c5f38506fd3ca1",
    "1f39c56bb04da14ed33c6d8f4564153334b533a1d42e5f9dbe6c77e8416cb97a",
    "90ba3c1e97f7d49f92a7ec14c5f9aa96cb52f98260687dc739d4f9816b33e32c",
    "974985636942978d0a9a4dfac0d091e5d3cb27a667a2289ff9c94f884d5f4944",
    "0f6ea5742fe7d55506e497ace52b3447effcc07238e5067688da19b99a2b3952",
};

// A default template is a few kilobytes: a file far larger is no copy of one and is not read.
constexpr qint64 c_largestDefaultTemplate = 1024 * 1024;

// The bytes of \a path when it is a file small enough to be a default template; null otherwise.
QByteArray templateBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > c_largestDefaultTemplate)
        return QByteArray();
    QByteArray bytes = file.read(c_largestDefaultTemplate + 1);
    return file.error() == QFileDevice::NoError && bytes.size() <= c_largestDefaultTemplate ? bytes : QByteArray();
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
        D_STATIC_LOG(debug) << "Product catalogue" << shippedVersion << "installed into" << catalogueFilePath;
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
    D_STATIC_LOG(debug) << "USB device register installed into" << registerFilePath;
    return true;
}

bool StationShippedData::isShippedDefaultTemplate(const QByteArray &bytes)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    for (const char *form : c_shippedDefaultTemplateForms) {
        if (hash == form)
            return true;
    }
    return false;
}

QString StationShippedData::installDefaultTemplate(const QString &templatesDirectoryPath) const
{
    if (templatesDirectoryPath.isEmpty())
        return QString();
    const QDir templates(templatesDirectoryPath);
    const QStringList present = templates.entryList({ QStringLiteral("*.lrxml") }, QDir::Files);
    const QString shipped = defaultTemplateFilePath();
    const QString name = QFileInfo(shipped).fileName();
    if (!present.isEmpty() && !present.contains(name))
        return QString();
    if (!QFileInfo(shipped).isFile()) {
        if (present.isEmpty())
            D_STATIC_LOG(warning) << "WARNING: No report template shipped at" << shipped;
        return QString();
    }

    const QString target = templates.filePath(name);
    if (!present.isEmpty()) {
        // The station's own copy of the default: brought up to date only
        // when it is one the station put there and nobody changed since.
        const QByteArray current = templateBytes(shipped);
        const QByteArray copy = templateBytes(target);
        if (!current.isNull() && copy == current)
            return QString();
        if (copy.isNull() || !isShippedDefaultTemplate(copy)) {
            D_STATIC_LOG(debug) << "Report template" << target
                               << "differs from every default this station shipped: left as it is;"
                               << "the default has a newer form at" << shipped;
            return QString();
        }
    }
    if (!copyWhole(shipped, target))
        return QString();
    if (present.isEmpty())
        D_STATIC_LOG(debug) << "Report template" << name << "installed into" << templatesDirectoryPath;
    else
        D_STATIC_LOG(debug) << "Report template" << target << "of an earlier version replaced by its current form";
    return name;
}
