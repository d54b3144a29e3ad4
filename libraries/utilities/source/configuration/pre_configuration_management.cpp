/*
 * Holds the start-up settings of the process as named values in the one shared m_instance, and
 * derives storage and configuration paths from them. init() must run first, with a
 * QCoreApplication in place: it fills in defaults, applies the overrides of a development file
 * beside the program, looks for the configuration folder and creates the data folders, in that
 * order. Afterwards getData() and updateData() read and change single values, and methods such as
 * configurationFilePath() build paths from them. A path whose folder is unknown comes back empty,
 * since joined() refuses it.
 */
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/d_utilities_files.h>

#include <utilities/io/d_configuration_file.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/json/json_tools.h>
#include <utilities/configuration/station_installation.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QStandardPaths>

namespace {

const QString c_developmentFileName = QStringLiteral("_isdevapp.json");
const QString c_internalStorage = QStringLiteral("internal_storage");
const QString c_logsFolder = QStringLiteral("internal_storage/logs");
const QString c_listExpansion = QStringLiteral("+");

// A folder and a name; no folder is no place (never the root, which "/name" would be).
QString joined(const QString &directory, const QString &name)
{
    if (directory.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: No folder is set for" << name << "- the path is refused";
        return QString();
    }
    return directory + QLatin1Char('/') + name;
}

// The storage folders that lie in the internal storage by default, and where.
const QMap<QString, QString> &internalFolderDefaults()
{
    // Values are relative to the internal storage. init() turns them into absolute paths and
    // getInternalFolderPath() falls back on them. To be overridden or created at start, a new key
    // must also stand in c_availableParameters and in the list of createDataFolders().
    static const QMap<QString, QString> defaults {
        { QStringLiteral("certificatesDirPath"), QStringLiteral(".config/certificates") },
        { QStringLiteral("databaseReportsDirPath"), QStringLiteral("reports/database") },
        { QStringLiteral("mediaDirPath"), QStringLiteral("media") },
        { QStringLiteral("pdfReportsDirPath"), QStringLiteral("reports/pdf") },
        { QStringLiteral("profilesDirPath"), QStringLiteral("profiles") },
        { QStringLiteral("scriptsDirPath"), QStringLiteral("scripts") },
        { QStringLiteral("sequencesDirPath"), QStringLiteral("sequences") },
        { QStringLiteral("templatesDirPath"), QStringLiteral("templates") },
        { QStringLiteral("toolBackupsDirPath"), QStringLiteral("toolBackups") },
    };
    return defaults;
}

// A JSON string, or an array holding strings only, as a list.
bool toStringList(const QJsonValue &value, QStringList *list)
{
    if (value.isString()) {
        *list = QStringList { value.toString() };
        return true;
    }
    if (!value.isArray())
        return false;
    list->clear();
    for (const QJsonValue &element : value.toArray()) {
        // One element that is no string refuses the whole list; the caller must then ignore what
        // list already holds.
        if (!element.isString())
            return false;
        list->append(element.toString());
    }
    return true;
}

// The overrides of the development-computer file. JsonTools::readFile()
// refuses an empty object without a word, yet such a file is valid: it
// only marks a development computer.
bool readDevelopmentFile(const QString &path, QJsonObject *overrides)
{
    if (JsonTools::readFile(path, *overrides))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && JsonTools::parseDocument(file.readAll()).isObject();
}

} // namespace

// Keys that updateData() accepts and that a development file may set. configDirPaths is not
// listed: overrideValue() handles it apart and updateData() refuses it. autoLogin, configDirPath,
// isEditorOnly and usbKeyMountPath get no default in init(), so they are absent until something
// sets them.
const QStringList PreConfiguration::c_availableParameters = {
    QStringLiteral("autoLogin"),
    QStringLiteral("appDirPath"),
    QStringLiteral("appFilename"),
    QStringLiteral("backupConfigFilename"),
    QStringLiteral("certificatesDirPath"),
    QStringLiteral("configDirPath"),
    QStringLiteral("configFilename"),
    QStringLiteral("configUpdateFilename"),
    QStringLiteral("databaseReportsDirPath"),
    QStringLiteral("editorConfigFilename"),
    QStringLiteral("elementsFilename"),
    QStringLiteral("internalGpioBasePath"),
    QStringLiteral("isDevComputer"),
    QStringLiteral("isEditorOnly"),
    QStringLiteral("mediaDirPath"),
    QStringLiteral("pdfReportsDirPath"),
    QStringLiteral("pluginsPaths"),
    QStringLiteral("profilesDirPath"),
    QStringLiteral("scriptsDirPath"),
    QStringLiteral("sequencesDirPath"),
    QStringLiteral("templatesDirPath"),
    QStringLiteral("toolBackupsDirPath"),
    QStringLiteral("usbDeviceTreePath"),
    QStringLiteral("usbKeyMountPath"),
    QStringLiteral("windowRect"),
    QStringLiteral("windowVisibilityMode"),
};

// The numbers are those of QWindow::Visibility. Names are in lower case, as overrideValue() lowers
// the given text before it looks them up.
const QMap<QString, int> PreConfiguration::c_windowVisibilities = {
    { QStringLiteral("hidden"), 0 },
    { QStringLiteral("auto"), 1 },
    { QStringLiteral("windowed"), 2 },
    { QStringLiteral("minimized"), 3 },
    { QStringLiteral("maximized"), 4 },
    { QStringLiteral("fullscreen"), 5 },
};

// Built before main() starts, when no QCoreApplication exists yet; the values therefore come from
// init(), not from the constructor.
PreConfiguration PreConfiguration::m_instance;

PreConfiguration::PreConfiguration()
    : m_isValid(false)
{
}

// Returns whether a development file exists, not whether it could be applied. The application and
// organisation names have to be set before the call, as the standard storage root comes from
// QStandardPaths::AppDataLocation, which depends on them.
bool PreConfiguration::init(QCoreApplication *application)
{
    Q_UNUSED(application)
    const QString internal = getInternalStorageDirectoryPath();
    const QString appDir = QCoreApplication::applicationDirPath();

    QVariantMap values;
    values.insert(QStringLiteral("appDirPath"), appDir);
    values.insert(QStringLiteral("appFilename"), QCoreApplication::applicationName());
    values.insert(QStringLiteral("backupConfigFilename"), QStringLiteral("config.cfg"));
    // Order is priority: findConfigurationDirectory() takes the first folder in which it finds a
    // configuration.
    values.insert(QStringLiteral("configDirPaths"),
        QStringList { joined(internal, QStringLiteral(".config")),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) });
    values.insert(QStringLiteral("configFilename"), QStringLiteral("config_system.json"));
    values.insert(QStringLiteral("configUpdateFilename"), QStringLiteral("config_update.json"));
    values.insert(QStringLiteral("editorConfigFilename"), QStringLiteral("config.json"));
    values.insert(QStringLiteral("elementsFilename"), QStringLiteral("elements.json"));
    values.insert(QStringLiteral("internalGpioBasePath"), QStringLiteral("/sys/class/gpio"));
    values.insert(QStringLiteral("isDevComputer"), false);
    values.insert(QStringLiteral("logger"),
        QVariantMap {
            { QStringLiteral("securityLogFilePath"), joined(getLogsDirectoryPath(), QStringLiteral("security.log")) },
            { QStringLiteral("maxLogFileSize"), 5242880 } });
    // After the two usual places, the plug-in folders of the build tree and
    // of the installed program: a station that loads no plug-in is of no use.
    values.insert(QStringLiteral("pluginsPaths"),
        QStringList { QStringLiteral("/usr/lib"), appDir } + StationInstallation::pluginDirectories(appDir));
    // Where the USB devices plugged in are seen: "dev/<kind>/by-id" and "sys" below it.
    values.insert(QStringLiteral("usbDeviceTreePath"), QStringLiteral("/"));
    values.insert(QStringLiteral("windowRect"), QRect(0, 0, 1920, 1080));
    const QMap<QString, QString> &folders = internalFolderDefaults();
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder)
        values.insert(folder.key(), joined(internal, folder.value()));
    // Replaces the whole map, so a second init() drops earlier overrides and updateData() changes.
    m_instance.m_values = values;
    // 4 is "maximized" in c_windowVisibilities; an unknown name in the development file gives 5,
    // "fullscreen", instead.
    m_instance.m_values.insert(QStringLiteral("windowVisibilityMode"), 4);

    const QString developmentFile = joined(appDir, c_developmentFileName);
    const bool developmentFileExists = QFileInfo::exists(developmentFile);
    if (!developmentFileExists) {
        m_instance.m_isValid = true;
    } else {
        // A broken development file does not stop init(): the defaults stay and the folders are
        // still made, but m_isValid is not set.
        if (applyDevelopmentFile(developmentFile))
            m_instance.m_isValid = true;
    }

    // A configDirPath named by the development file wins without a search.
    if (!m_instance.m_values.contains(QStringLiteral("configDirPath")))
        findConfigurationDirectory();
    createDataFolders();
    return developmentFileExists;
}

bool PreConfiguration::applyDevelopmentFile(const QString &path)
{
    QJsonObject overrides;
    if (!readDevelopmentFile(path, &overrides))
        return false;
    // Set before the overrides, so that the file itself can still put isDevComputer back to false.
    m_instance.m_values.insert(QStringLiteral("isDevComputer"), true);
    applyDevelopmentOverrides(overrides);
    return true;
}

// Each member is tried by itself: a refused one is logged and keeps its earlier value while the
// others still apply. Names that begin with an underscore are skipped without a message.
void PreConfiguration::applyDevelopmentOverrides(const QJsonObject &overrides)
{
    for (auto member = overrides.constBegin(); member != overrides.constEnd(); ++member) {
        if (member.key().startsWith(QLatin1Char('_')))
            continue;
        QString reason;
        if (!overrideValue(member.key(), member.value(), &reason)) {
            D_STATIC_LOG(critical) << qUtf8Printable(
                QStringLiteral("WARNING: Impossible to update pre configuration parameters %1,").arg(member.key()))
                                   << qUtf8Printable(reason);
        }
    }
}

// Returns false with a reason only for a windowRect or a path list of the wrong shape, and then
// leaves the stored value unchanged. A key that is not known is ignored and still gives true, so
// it causes no warning. Keys without special treatment are stored with no check of their type.
bool PreConfiguration::overrideValue(const QString &key, const QJsonValue &value, QString *reason)
{
    if (key == QLatin1String("windowRect")) {
        if (!value.isObject()) {
            *reason = QStringLiteral("it must be JSON object");
            return false;
        }
        const QJsonObject geometry = value.toObject();
        // Members left out keep the current number: { "width": 1280 } on the default 0, 0, 1920,
        // 1080 gives 0, 0, 1280, 1080. A member that does not convert to a number, such as null,
        // counts as 0.
        const auto coordinate = [&geometry](const char *name, int current) {
            const QJsonValue given = geometry.value(QLatin1String(name));
            return given.isUndefined() ? current : given.toVariant().toInt();
        };
        const QRect current = m_instance.m_values.value(key).toRect();
        const QRect rect(coordinate("x", current.x()), coordinate("y", current.y()),
            coordinate("width", current.width()), coordinate("height", current.height()));
        D_STATIC_LOG(debug) << "[-- DBG --] : Set application window as" << rect;
        m_instance.m_values.insert(key, rect);
        return true;
    }
    if (key == QLatin1String("configDirPaths") || key == QLatin1String("pluginsPaths")) {
        QStringList given;
        if (!toStringList(value, &given)) {
            *reason = QStringLiteral("it must be JSON array");
            return false;
        }
        // The expansion sign stands for the current list: with "/usr/lib", "/app" in place, [
        // "/opt/p", "+" ] gives "/opt/p", "/usr/lib", "/app". Without the sign the given list
        // replaces the current one.
        const QStringList current = m_instance.m_values.value(key).toStringList();
        QStringList paths;
        for (const QString &path : qAsConst(given)) {
            if (path == c_listExpansion)
                paths.append(current);
            else
                paths.append(path);
        }
        paths.removeDuplicates();
        m_instance.m_values.insert(key, paths);
        return true;
    }
    if (key == QLatin1String("windowVisibilityMode")) {
        // A number is no name of the table: like an unknown name it means full screen.
        m_instance.m_values.insert(key, c_windowVisibilities.value(value.toString().toLower(), 5));
        return true;
    }
    if (c_availableParameters.contains(key))
        m_instance.m_values.insert(key, value.toVariant());
    return true;
}

void PreConfiguration::findConfigurationDirectory()
{
    const QString fileName = getData(QStringLiteral("configFilename")).toString();
    const QStringList candidates = getData(QStringLiteral("configDirPaths")).toStringList();
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        // Hidden sub-folders are searched too, as a kept-aside configuration
        // often lies in one; so are the versions a configuration file keeps
        // beside it, which name its folder while the file itself is broken.
        QDirIterator files(candidate, QStringList { fileName } + DConfigurationFile::keptVersionFilters(fileName),
            QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // One match is enough, at whatever depth, and the candidate itself is stored, not the
        // sub-folder: a file in /data/.config/old makes /data/.config the folder. With no match in
        // any candidate configDirPath stays unset, and paths built on it come back empty.
        if (files.hasNext()) {
            m_instance.m_values.insert(QStringLiteral("configDirPath"), candidate);
            return;
        }
    }
}

void PreConfiguration::createDataFolders()
{
    static const QStringList keys = {
        QStringLiteral("configDirPath"),
        QStringLiteral("certificatesDirPath"),
        QStringLiteral("profilesDirPath"),
        QStringLiteral("databaseReportsDirPath"),
        QStringLiteral("pdfReportsDirPath"),
        QStringLiteral("sequencesDirPath"),
        QStringLiteral("templatesDirPath"),
        QStringLiteral("mediaDirPath"),
        QStringLiteral("toolBackupsDirPath"),
        QStringLiteral("scriptsDirPath"),
    };
    for (const QString &key : keys) {
        const QString path = getData(key).toString();
        // An unset configDirPath is passed over here. A failure below is logged and the remaining
        // folders are still tried.
        if (path.isEmpty() || QFileInfo(path).isDir())
            continue;
        // Made to last: the results a run writes into them go with them otherwise.
        if (!makePathDurably(path))
            D_STATIC_LOG(critical) << "PreConfiguration: failed to create" << key << "directory:" << path;
    }
}

// Gives an invalid QVariant for an absent key, which converts to an empty text, false or 0; found
// tells that apart from a stored value.
QVariant PreConfiguration::getData(const QString &key, bool *found)
{
    const auto value = m_instance.m_values.constFind(key);
    const bool present = value != m_instance.m_values.constEnd();
    if (found)
        *found = present;
    return present ? *value : QVariant();
}

// Stores the value as given, without the conversions of overrideValue(): a windowVisibilityMode
// passed as a name is kept as text. A changed folder path is not created here.
bool PreConfiguration::updateData(const QString &key, const QVariant &value)
{
    if (!c_availableParameters.contains(key))
        return false;
    m_instance.m_values.insert(key, value);
    return true;
}

namespace {

QString &dataStorageRootOverride()
{
    static QString root;
    return root;
}

} // namespace

// Call this before init(), which stores absolute folder paths built on the root. A later change
// moves only the paths worked out on each call, and the stored ones may no longer count as lying
// in the internal storage. An empty root restores the standard location.
void PreConfiguration::overrideDataStorageRootPath(const QString &root)
{
    dataStorageRootOverride() = root;
}

// Returns the path even when the folder could not be made, so a result is no proof that it exists.
// An empty subPath gives the root itself, which is not created even if create is set.
QString PreConfiguration::getDataStorageRootPath(const QString &subPath, bool create)
{
    const QString &rootOverride = dataStorageRootOverride();
    const QString root = !rootOverride.isEmpty()
        ? rootOverride
        : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/media");
    if (subPath.isEmpty())
        return root;
    const QString path = joined(root, subPath);
    // The whole path is made: on a first start neither {root} nor the
    // internal storage exist yet.
    if (create && !QFileInfo(path).isDir() && !makePathDurably(path))
        D_STATIC_LOG(critical) << "ERROR: failure to make folder:" << subPath;
    return path;
}

QString PreConfiguration::getInternalStorageDirectoryPath()
{
    return getDataStorageRootPath(c_internalStorage, true);
}

QString PreConfiguration::getMountingStorageDirectoryPath()
{
    return getDataStorageRootPath(QStringLiteral("external_storage"), true);
}

QString PreConfiguration::getTrashStorageDirectoryPath()
{
    return getDataStorageRootPath(QStringLiteral("trash"), true);
}

QString PreConfiguration::getLogsDirectoryPath()
{
    return getDataStorageRootPath(c_logsFolder, true);
}

QString PreConfiguration::getUpdateLogsDirectoryPath()
{
    return getDataStorageRootPath(QStringLiteral("internal_storage/logs/updates"), true);
}

// Fixed place under the storage root: an overridden scriptsDirPath does not change it.
QString PreConfiguration::getGeneralScriptsDirectoryPath()
{
    return getDataStorageRootPath(QStringLiteral("internal_storage/scripts"), true);
}

QString PreConfiguration::getToolsBackupsDirectoryPath()
{
    return getDataStorageRootPath(QStringLiteral("internal_storage/toolBackups"), true);
}

// usbKeyMountPath counts only while isDevComputer is true; otherwise it is ignored even if set.
// The standard folder is returned without being created.
QString PreConfiguration::getRemovableStorageDirectoryPath()
{
    const QString usbKeyMountPath = getData(QStringLiteral("usbKeyMountPath")).toString();
    if (getData(QStringLiteral("isDevComputer")).toBool() && !usbKeyMountPath.isEmpty())
        return usbKeyMountPath;
    return getDataStorageRootPath(QStringLiteral("removable_storage"), false);
}

// Cuts the internal storage off a configured path: with /data/internal_storage as storage,
// /data/internal_storage/reports/pdf gives reports/pdf. The result is empty for a path outside and
// also for the storage folder itself. The comparison is textual; ".." and links are not resolved.
QString PreConfiguration::getRelativeToInternalPath(const QString &key)
{
    const QString path = getData(key).toString();
    const QString internal = getInternalStorageDirectoryPath();
    // Whole names: "internal_storage_old" is no folder of "internal_storage".
    if (path != internal && !path.startsWith(internal + QLatin1Char('/')))
        return QString();
    QString relative = path.mid(internal.size());
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return relative;
}

QString PreConfiguration::getDefaultRelativeToInternalPath(const QString &key)
{
    return internalFolderDefaults().value(key);
}

// Keeps a configured folder that lies below the internal storage and swaps another one for its
// default: pdfReportsDirPath set to /tmp/pdf gives reports/pdf in the internal storage. An unset
// key stays empty.
QString PreConfiguration::getInternalFolderPath(const QString &key)
{
    const QString configured = getData(key).toString();
    if (configured.isEmpty() || !getRelativeToInternalPath(key).isEmpty())
        return configured;
    const QString fallback = getDefaultRelativeToInternalPath(key);
    // Never the whole storage: a key without a default folder keeps what it says.
    return fallback.isEmpty() ? configured : joined(getInternalStorageDirectoryPath(), fallback);
}

// QDir::homePath() falls back to the root folder when HOME is not set, so "/" is taken as having
// no home.
QString PreConfiguration::getUserHomePath()
{
    const QString home = QDir::homePath();
    return home == QLatin1String("/") ? QStringLiteral("/home/root") : home;
}

QString PreConfiguration::profileDirectoryPath(const QString &profile)
{
    return joined(profilesDirectoryPath(), profile);
}

// Depends on configDirPath, as the three methods below do: while it is unset, joined() logs an
// error and the result is empty. The file name is repeated in getMainConfigFilesList() and has to
// change there too.
QString PreConfiguration::sequencesHistoryFilePath()
{
    return joined(getData(QStringLiteral("configDirPath")).toString(), QStringLiteral("sequence_history.json"));
}

QString PreConfiguration::syncDatabaseFilePath()
{
    return joined(getData(QStringLiteral("configDirPath")).toString(), QStringLiteral("sync_tracker.db"));
}

QString PreConfiguration::productsDatabaseFilePath()
{
    return joined(getData(QStringLiteral("configDirPath")).toString(), QStringLiteral("products_database.db"));
}

QString PreConfiguration::productIconesDirectoryPath()
{
    return joined(getData(QStringLiteral("configDirPath")).toString(), QStringLiteral("productsIcons"));
}

// The ":/" prefix names a Qt resource: read-only, independent of init(), and untouched by an
// overridden configFilename.
QString PreConfiguration::defaultConfigurationFilePath()
{
    return QStringLiteral(":/default/config_system.json");
}

QString PreConfiguration::defaultElementsConfigFilePath()
{
    return QStringLiteral(":/default/elements.json");
}

// An empty directory means the current configDirPath. The file name is looked up by key at each
// call, so an override shows at once: with the default names, "/mnt/a" and elementsFilename give
// /mnt/a/elements.json.
QString PreConfiguration::configDirectoryFilePath(const QString &directory, const QString &fileNameKey)
{
    const QString folder = directory.isEmpty() ? getData(QStringLiteral("configDirPath")).toString() : directory;
    return joined(folder, getData(fileNameKey).toString());
}

QString PreConfiguration::configurationFilePath(const QString &directory)
{
    return configDirectoryFilePath(directory, QStringLiteral("configFilename"));
}

QString PreConfiguration::elementsConfigFilePath(const QString &directory)
{
    return configDirectoryFilePath(directory, QStringLiteral("elementsFilename"));
}

QString PreConfiguration::backupConfigFilePath(const QString &directory)
{
    return configDirectoryFilePath(directory, QStringLiteral("backupConfigFilename"));
}

QString PreConfiguration::configUpdateFilePath(const QString &directory)
{
    return configDirectoryFilePath(directory, QStringLiteral("configUpdateFilename"));
}

// With the default names, profile "demo" gives demo/config.json below the profiles folder.
QString PreConfiguration::editorConfigFilePath(const QString &profile)
{
    return joined(profileDirectoryPath(profile), getData(QStringLiteral("editorConfigFilename")).toString());
}

// Bare names without a folder. The first follows the configFilename setting, the last two are
// fixed.
QStringList PreConfiguration::getMainConfigFilesList()
{
    return { getData(QStringLiteral("configFilename")).toString(), elementsConfigFileName(),
        QStringLiteral("sequence_history.json"), QStringLiteral("sync_tracker.db") };
}
