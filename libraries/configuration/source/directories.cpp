/*
 * Keeps the list of folder aliases (internal, removable, network) and the map from a role, such as
 * results or templates, to the id of the folder holding it, and turns a role into a directory
 * path. loadSettings() builds both from the built-in aliases, then from the configuration;
 * saveSettings() writes back just the user's folders and the roles that were moved.
 * setFolderAlias() and deleteSelectedFolder() change list and map together, then refresh the path
 * table and emit sigDirectoriesChanged. A role mapped to its own name stands on its internal
 * folder, which is also the fallback when the chosen folder cannot be reached.
 */
#include <configuration/directories.h>

#include "d_sync_manager_adapter.h"
#include "sysconfig_messages.h"

#include <core/d_directories_paths.h>
#include <utilities/storage/d_folder_probe.h>
#include <utilities/storage/d_mounted_directory_watcher.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>
#include <QTimer>
#include <QUuid>

using SysconfigMessages::translated;

namespace {

// Literal texts rather than Folder's constants: these statics may be built
// before those of folder.cpp.
QVariantMap defaultAlias(const char *id, const char *aliasName)
{
    // No path is given here: loadSettings() adds it from the start-up settings. The type matters
    // to getLocalFolderPathByRole(), which accepts a folder for a role only if it is internal and
    // has the role's name as its id.
    return { { QStringLiteral("id"), QString::fromLatin1(id) }, { QStringLiteral("type"), QStringLiteral("internal") },
        { QStringLiteral("aliasName"), QString::fromLatin1(aliasName) } };
}

// Role to the start-up setting that holds its default directory.
const QList<QPair<QString, QString>> &defaultPathParameters()
{
    // The order counts: relativePathTable() takes rows from the top, and the fallback table asks
    // for 7 of these 8, so "certificates", at index 7, has to stay last. A role added after it, or
    // a row moved, changes which role the fallback leaves out.
    static const QList<QPair<QString, QString>> parameters {
        { QStringLiteral("sequences"), QStringLiteral("sequencesDirPath") },
        { QStringLiteral("results"), QStringLiteral("databaseReportsDirPath") },
        { QStringLiteral("pdfResults"), QStringLiteral("pdfReportsDirPath") },
        { QStringLiteral("toolBackups"), QStringLiteral("toolBackupsDirPath") },
        { QStringLiteral("templates"), QStringLiteral("templatesDirPath") },
        { QStringLiteral("media"), QStringLiteral("mediaDirPath") },
        { QStringLiteral("scripts"), QStringLiteral("scriptsDirPath") },
        { QStringLiteral("certificates"), QStringLiteral("certificatesDirPath") },
    };
    return parameters;
}

/*
 * The folder of a role's built-in alias, relative to the internal storage, from the start-up setting \a key.
 * The alias is an internal folder: a setting outside the internal storage, or naming the storage itself, cannot
 * be it, and would make the whole storage the role's folder (mirrored to a share, emptied by a flush). Such a
 * setting is refused, with a log line when \a report, and the role keeps its default folder.
 */
QString roleRelativePath(const QString &key, bool report)
{
    // An empty relative path does not by itself mean a refused setting. If the setting is empty
    // too, the empty path is returned as it is, with no log line; only a setting that has a value
    // but no relative path gets the default folder.
    const QString relative = PreConfiguration::getRelativeToInternalPath(key);
    const QString configured = PreConfiguration::getData(key).toString();
    if (!relative.isEmpty() || configured.isEmpty())
        return relative;
    const QString fallback = PreConfiguration::getDefaultRelativeToInternalPath(key);
    if (report)
        D_STATIC_LOG(critical) << "ERROR: The folder" << configured << "of" << key
                               << "is not a folder of the internal storage"
                               << PreConfiguration::getInternalStorageDirectoryPath() << "; the default folder"
                               << fallback << "is used instead";
    return fallback;
}

// Builds the role to relative path map from the first \a rows parameters. A count above the number
// of parameters is cut to it by the loop condition, and with \a report each refused setting is
// logged as it is met.
QMap<QString, QString> relativePathTable(int rows, bool report)
{
    QMap<QString, QString> table;
    const QList<QPair<QString, QString>> &parameters = defaultPathParameters();
    for (int i = 0; i < rows && i < parameters.size(); ++i)
        table.insert(parameters.at(i).first, roleRelativePath(parameters.at(i).second, report));
    return table;
}

// The fallback leaves "certificates" out: it falls back to its own name. The
// load table has reported any refused setting already.
const QMap<QString, QString> &fallbackRelativePaths()
{
    // Built at the first call and then kept for the life of the process, so a start-up setting
    // changed later does not show here, while loadSettings() reads the settings afresh each time.
    static const QMap<QString, QString> table = relativePathTable(7, false);
    return table;
}

// A function-local static is built at its first use, so a factory can be set from any static
// initialiser without depending on the order in which source files are initialised. It stays empty
// until setSyncManagerFactory() fills it.
Directories::SyncManagerFactory &syncManagerFactory()
{
    static Directories::SyncManagerFactory factory;
    return factory;
}

// Tells the user's folders from the built-in ones. "results" or "usb" do not parse as a UUID, so
// fromString() gives a null one and the answer is false; saveSettings() then does not write them
// and deleteSelectedFolder() leaves them in place.
bool isUserFolderId(const QString &id)
{
    return !QUuid::fromString(id).isNull();
}

/*
 * Makes \a path unless it is a folder already. A role's folder may lie on a
 * share (the internal storage itself, or a folder linked into it): it is
 * made by the folder probe, and a share that stopped answering holds the
 * caller, the window often, no longer than the probe's bound. Such a folder
 * is told once per outage: \a firstSilence is set when this look is the
 * one that found it silent.
 */
DFolderProbe::Answer ensureDirectory(const QString &path, bool *firstSilence)
{
    // Read before makeFolder(), since that call may itself leave the path waited for; asked
    // afterwards, a first silence would look like an old one and never be reported.
    const bool known = DFolderProbe::isWaitedFor(path);
    const DFolderProbe::Answer answer = DFolderProbe::makeFolder(path);
    *firstSilence = answer == DFolderProbe::NotAnswering && !known;
    return answer;
}

} // namespace

// Each id is also the name of the role the folder serves. That is why a role whose value equals
// its key means "on its internal folder" throughout this class, and why an id changed here has to
// change in defaultPathParameters() too.
const QVariantList Directories::c_defaultAliases = {
    defaultAlias("sequences", "SEQUENCES"),
    defaultAlias("results", "RAW_RESULTS"),
    defaultAlias("pdfResults", "PDF_RESULTS"),
    defaultAlias("templates", "TEMPLATES"),
    defaultAlias("toolBackups", "TOOL_BACKUPS"),
    defaultAlias("media", "MEDIA"),
    defaultAlias("certificates", "CERTIFICATES"),
    defaultAlias("scripts", "SCRIPTS"),
};

// Not part of the default aliases: applyRemovableStorageRule() adds it when the removable storage
// is mounted and takes it out when it goes. Its id is no UUID, so it is not saved.
const QVariantMap Directories::c_defaultUsbAlias = {
    { QStringLiteral("id"), QStringLiteral("usb") },
    { QStringLiteral("type"), QStringLiteral("external") },
    { QStringLiteral("aliasName"), QStringLiteral("USB") },
};

// The roles handed to the sync manager when a folder takes them. Moving another role, such as
// "templates", changes where files are looked for but starts no synchronisation.
const QStringList Directories::c_synchronizedRoles = { QStringLiteral("pdfResults"), QStringLiteral("results") };

const QString Directories::c_testFolderName = QStringLiteral("__TEST_CONNECTION__");
const QString Directories::c_testFileName = QStringLiteral("__TEST_CONNECTION__.txt");

Directories::Directories(const QString &databasePath, const QString &trashPath, const QString &usbKeyPath,
    int syncIntervalMs, const QStringList &excludedPatterns, QObject *parent)
    : QObject(parent)
    , m_folders(new OLM_Folder(this))
    , m_usbKeyPath(usbKeyPath)
    , m_removableWatcher(new DMountedDirectoryWatcher(this))
    , m_directoriesPaths(QSharedPointer<DDirectoriesPaths>::create())
    , m_resetMinimumTimer(new QTimer(this))
    , m_resetIdleWaitTimer(new QTimer(this))
    , m_resetWatchdog(new QTimer(this))
    , m_connectionTestTimer(new QTimer(this))
{
    // Precise: a coarse timer may fire early, and the reset must never report before its minimum duration.
    for (QTimer *timer : { m_resetMinimumTimer, m_resetIdleWaitTimer, m_resetWatchdog, m_connectionTestTimer }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // Gives the timers the durations m_timings starts with, so that they have their intervals even
    // if setTimings() is not called from outside.
    setTimings(m_timings);
    connect(m_resetMinimumTimer, &QTimer::timeout, this, &Directories::onResetMinimumElapsed);
    connect(m_resetIdleWaitTimer, &QTimer::timeout, this, &Directories::onResetIdleWaitExpired);
    connect(m_resetWatchdog, &QTimer::timeout, this, &Directories::onResetWatchdogExpired);
    connect(m_connectionTestTimer, &QTimer::timeout, this, &Directories::onTestTimeout);

    // Connected before the directory is set, so that a state change noticed from the moment the
    // watch begins is not lost.
    connect(m_removableWatcher, &DMountedDirectoryWatcher::mountStateChanged, this,
        [this](bool mounted, const QString &) { sltRemovableStorageStateChanged(mounted); });
    m_removableWatcher->setMountDir(m_usbKeyPath);

    // With the editor alone there is no synchronisation and m_syncManager stays null, hence the
    // test before its uses in the rest of the class. Otherwise the factory, if one is set,
    // replaces the usual adapter; both receive this object as parent.
    if (!PreConfiguration::isEditorOnly()) {
        const SyncManagerFactory &factory = syncManagerFactory();
        m_syncManager = factory ? factory(databasePath, trashPath, syncIntervalMs, excludedPatterns, this)
                                : new DSyncManagerAdapter(databasePath, trashPath, syncIntervalMs, excludedPatterns, this);
    }

    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &Directories::unmountAllNetworkShares);
}

// Lets go of the folders while this object is still whole. Left to the QObject base, which deletes
// m_folders as a child, they would go after the members their signals' slots work on.
Directories::~Directories()
{
    m_testFolder.reset();
    m_selectedFolder.reset();
    m_folders->clear();
}

// Has to be called before a Directories is built: the constructor reads the factory once, and an
// existing object keeps the manager it has. An empty factory brings DSyncManagerAdapter back.
void Directories::setSyncManagerFactory(SyncManagerFactory factory)
{
    syncManagerFactory() = std::move(factory);
}

void Directories::registerClass()
{
    // The initialiser of a local static runs once, even with several threads calling, so repeated
    // calls register nothing twice.
    static const bool registered = [] {
        Folder::registerClass();
        qmlRegisterUncreatableType<Directories>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "Directories", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

// Can be called again at any time, but QTimer::setInterval() on a running timer starts its wait
// over with the new duration.
void Directories::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_resetMinimumTimer->setInterval(timings.resetMinimumDurationMs);
    m_resetIdleWaitTimer->setInterval(timings.resetIdleWaitMs);
    m_connectionTestTimer->setInterval(timings.connectionTestTimeoutMs);
}

// Returns the id of a translatable message, not its text, or an empty string when name and path
// are acceptable. A network folder's path is not checked, as it names a place on the share rather
// than under a local storage. The reserved test name is compared without case, so
// "__test_connection__" is refused as well.
QString Directories::unsafeFolderReason(const QString &type, const QString &aliasName, const QString &path)
{
    // The connection test mounts its share under this name and removes the directory afterwards.
    if (!Folder::isSafeAliasName(aliasName) || aliasName.compare(c_testFolderName, Qt::CaseInsensitive) == 0)
        //% "Invalid alias name: use letters, digits, \"-\" and \"_\" only"
        return QStringLiteral(QT_TRID_NOOP("Directories_Invalid_alias_name"));
    if (type != Folder::C_folderTypeNetwork && !Folder::isSafeRelativePath(path))
        //% "Invalid folder path: it must stay inside the storage"
        return QStringLiteral(QT_TRID_NOOP("Directories_Invalid_folder_path"));
    return QString();
}

// Rebuilds everything from scratch, in an order that matters: the built-in aliases with their
// roles, the configured folders, the removable storage, and then the saved roles, which replace
// the default ones. Synchronisation starts after that, once folders and roles are both known;
// started earlier it would mirror to the default folders. A configuration that is not an object
// reads as an empty one and leaves just the built-in aliases, plus USB if it is mounted.
void Directories::loadSettings(QJsonValue &configuration)
{
    const QJsonObject root = configuration.toObject();
    m_selectedFolder.reset();
    m_selectedFolderIndex = -1;
    m_folders->clear();
    m_folderRoles.clear();
    m_networkStorages.clear();
    m_removableStorages.clear();

    const QMap<QString, QString> defaultPaths = relativePathTable(defaultPathParameters().size(), true);
    for (const QVariant &alias : c_defaultAliases) {
        QVariantMap map = alias.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        map.insert(QStringLiteral("path"), defaultPaths.value(id));
        // A role is entered only if its folder could be made. Without an entry,
        // getSecuredFolderPathByRole() reads an empty id and goes to the internal path of the
        // role.
        if (addNewFolderAlias(map))
            m_folderRoles.insert(id, id);
    }

    const QJsonArray folders = root.value(QStringLiteral("folders")).toArray();
    for (const QJsonValue &entry : folders) {
        const QVariantMap map = entry.toObject().toVariantMap();
        const QString type = map.value(QStringLiteral("type")).toString();
        const QString aliasName = map.value(QStringLiteral("aliasName")).toString();
        // Checked again here although setFolderAlias() does so on entry, because the configuration
        // may have been written by other means. A refused entry is skipped and the remaining ones
        // still load.
        const QString reason = unsafeFolderReason(type, aliasName, map.value(QStringLiteral("path")).toString());
        if (!reason.isEmpty()) {
            D_LOG(critical) << "ERROR: Folder alias skipped:" << aliasName << "-" << reason;
            continue;
        }
        const QSharedPointer<Folder> folder = addNewFolderAlias(map);
        if (!folder)
            continue;
        // Only enabled folders count as configured storages. They are entered as false, not
        // connected; the maps are keyed by alias name, so two folders of one name would count
        // once.
        if (folder->isEnabled()) {
            if (folder->type() == Folder::C_folderTypeNetwork) {
                m_networkStorages.insert(folder->aliasName(), false);
                emit configuredNetworkStorageNbrChanged();
            } else if (folder->type() == Folder::C_folderTypeRemovable) {
                m_removableStorages.insert(folder->aliasName(), false);
                emit configuredRemovableStorageNbrChanged();
            }
        }
        // A network folder starts as unavailable whatever its setting, since nothing has yet shown
        // that its share answers; an enabled local or removable one starts as available.
        if (m_syncManager) {
            m_syncManager->setDirectoryAvailability(
                folder->aliasName(), folder->isEnabled() && folder->type() != Folder::C_folderTypeNetwork);
        }
    }

    const bool mounted = m_removableWatcher->mountingState();
    applyRemovableStorageRule(mounted);
    // Emitted even if the state is the same as before: the folders just created were connected to
    // this signal by addNewFolderAlias() and learn the present state from it.
    emit removableStorageStateChanged(mounted);

    const QJsonObject roles = root.value(QStringLiteral("foldersRoles")).toObject();
    // insert() replaces the default entry of the same role. With "results" saved as the id of a
    // user folder, the entry "results" to "results" made above becomes "results" to that id, while
    // roles not saved keep their own folder.
    for (auto role = roles.constBegin(); role != roles.constEnd(); ++role)
        m_folderRoles.insert(role.key(), role.value().toString());

    if (m_syncManager) {
        for (const QString &role : c_synchronizedRoles)
            synchronizeFolderRole(role);
    }

    sortFoldersByAliasName();
    refreshDirectoriesPaths();
    emit sigDirectoriesChanged();
}

// Writes only what loadSettings() cannot make by itself. An empty list removes its key instead of
// storing an empty value, so entries of an earlier save do not survive in \a configuration.
void Directories::saveSettings(QJsonObject &configuration)
{
    QJsonArray folders;
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (folder && isUserFolderId(folder->id()))
            folders.append(folder->toJsonObject());
    }
    if (folders.isEmpty())
        configuration.remove(QStringLiteral("folders"));
    else
        configuration.insert(QStringLiteral("folders"), folders);

    QJsonObject roles;
    for (auto role = m_folderRoles.constBegin(); role != m_folderRoles.constEnd(); ++role) {
        // A role on its internal folder is the default and is left out. With "results" mapped to
        // "results" and "pdfResults" to a user folder's id, only "pdfResults" is written.
        if (role.value() != role.key())
            roles.insert(role.key(), role.value());
    }
    if (roles.isEmpty())
        configuration.remove(QStringLiteral("foldersRoles"));
    else
        configuration.insert(QStringLiteral("foldersRoles"), roles);
}

// Brings the list in line with the state given. It can be called repeatedly with the same state: a
// second "available" finds the folder and adds nothing, a second "not available" finds none and
// removes nothing. Folder and role entry are added and removed together.
void Directories::applyRemovableStorageRule(bool available)
{
    const QString usbAlias = c_defaultUsbAlias.value(QStringLiteral("aliasName")).toString();
    bool found = false;
    getFolderByName(usbAlias, found);
    if (available && !found) {
        QVariantMap usb = c_defaultUsbAlias;
        usb.insert(QStringLiteral("path"), QString());
        addNewFolderAlias(usb);
        m_folderRoles.insert(Folder::C_folderRoleUsb, c_defaultUsbAlias.value(QStringLiteral("id")).toString());
    } else if (!available && found) {
        for (int row = 0; row < m_folders->m_items.size(); ++row) {
            const QSharedPointer<Folder> &folder = m_folders->m_items.at(row);
            if (folder && folder->aliasName() == usbAlias) {
                m_folders->removeAt(row);
                break;
            }
        }
        m_folderRoles.remove(Folder::C_folderRoleUsb);
    }
}

void Directories::sltRemovableStorageStateChanged(bool available)
{
    // The rule comes first, so that a USB folder added by it is already connected when the signal
    // goes out and hears of the mounting as well.
    applyRemovableStorageRule(available);
    emit removableStorageStateChanged(available);
}

bool Directories::removableStorageAvailable() const
{
    return m_removableWatcher->mountingState();
}

// Creates the folder, connects it and puts it in the list. On failure the error is reported, the
// pointer returned is null and the list is unchanged, so callers have to test the result. Names
// and paths are not checked here; that is done before by unsafeFolderReason().
QSharedPointer<Folder> Directories::addNewFolderAlias(const QString &type, const QString &id,
    const QString &aliasName, const QString &path, const QString &domain, const QString &address,
    const QString &identifier, const QString &password, bool enabled, bool passwordScrambled)
{
    const QSharedPointer<Folder> folder = Folder::configure(type, id, aliasName, path, domain, address, identifier,
        password, enabled, passwordScrambled, Folder::DefaultPollingIntervalMs);
    if (!folder) {
        sendError(CeDeInstanceCreationFailure, aliasName);
        return folder;
    }
    connect(this, &Directories::removableStorageStateChanged, folder.data(), &Folder::removableStorageStateChanged);
    connect(folder.data(), &Folder::availabilityChanged, this, &Directories::sltFolderAliasAvailabilityChanged);
    connect(folder.data(), &Folder::folderConnectionFailed, this, &Directories::sltFolderConnectionFailed);
    m_folders->append(folder);
    // Last on purpose: a signal the folder sends while being made finds its slots connected and
    // the folder in the list.
    folder->make();
    return folder;
}

QSharedPointer<Folder> Directories::addNewFolderAlias(const QVariantMap &folder)
{
    auto text = [&folder](const char *key) { return folder.value(QLatin1String(key)).toString(); };
    // For entries in the form of the configuration: a missing text reads as empty, a missing
    // "enabled" as true, and the password is taken as already scrambled. setFolderAlias() passes
    // false for the latter, as it receives the password as typed.
    return addNewFolderAlias(text("type"), text("id"), text("aliasName"), text("path"), text("domain"),
        text("address"), text("identifier"), text("password"), folder.value(QStringLiteral("enabled"), true).toBool(),
        true);
}

// Creates a folder when \a id is empty, otherwise edits the one with that id, and then moves the
// role. Returns an empty string when done, or the id of a message that tells why the alias was
// refused. Name, path and duplicates are checked before anything is changed, so a refusal leaves
// list and roles as they were.
QString Directories::setFolderAlias(const QString &id, const QString &folderRole, const QString &folderType,
    const QString &aliasName, const QString &path, const QString &domain, const QString &address,
    const QString &identifier, const QString &password, bool enable)
{
    const QString unsafe = unsafeFolderReason(folderType, aliasName, path);
    if (!unsafe.isEmpty())
        return unsafe;

    QSharedPointer<Folder> folder;
    bool changed = false;
    if (!id.isEmpty()) {
        bool found = false;
        folder = getFolderById(id, found);
        if (!found)
            //% "This alias is no longer in the list"
            return QStringLiteral(QT_TRID_NOOP("Directories_Failure_to_find_this_alias_in_the_list"));
        // Two folders of one name would share a mount point and a synchronisation
        // alias: unmounting one would take the other's share away. The removable
        // storage's name is kept for it, which is added and removed by that name.
        const QString usbAlias = c_defaultUsbAlias.value(QStringLiteral("aliasName")).toString();
        if (aliasName.compare(usbAlias, Qt::CaseInsensitive) == 0
            && folder->id() != c_defaultUsbAlias.value(QStringLiteral("id")).toString())
            //% "The alias %1 is already used"
            return QStringLiteral(QT_TRID_NOOP("Directories_Duplicate_alias"));
        // isThisAliasAvailable() would not do here: it would find the edited folder itself and
        // refuse to keep a name unchanged. The comparison ignores case, so "Share" and "SHARE"
        // count as one name.
        for (const QSharedPointer<Folder> &other : qAsConst(m_folders->m_items)) {
            if (other && other != folder && other->aliasName().compare(aliasName, Qt::CaseInsensitive) == 0)
                return QStringLiteral(QT_TRID_NOOP("Directories_Duplicate_alias"));
        }
        changed = folder->update(folderType, aliasName, path, domain, address, identifier, password, enable, false);
    } else {
        if (!isThisAliasAvailable(aliasName))
            return QStringLiteral(QT_TRID_NOOP("Directories_Duplicate_alias"));
        folder = addNewFolderAlias(
            folderType, QString(), aliasName, path, domain, address, identifier, password, enable, false);
        changed = true;
    }

    if (folder) {
        const QString oldRole = getRoleOfFolder(folder->id());
        // Nothing differs, so the list is not sorted, the paths are not looked up again and no
        // listener is told.
        if (folderRole == oldRole && !changed)
            return QString();
        if (folderRole != oldRole) {
            const bool synced = m_syncManager && m_syncManager->isAliasDirectorySynchronised(aliasName);
            if (oldRole != Folder::C_folderRoleUndefined) {
                // The role the folder gives up returns to its internal folder. For a folder moved
                // from "pdfResults" to "templates", "pdfResults" maps to itself again and
                // "templates" to the folder's id.
                m_folderRoles.insert(oldRole, oldRole);
                if (synced && c_synchronizedRoles.contains(oldRole))
                    m_syncManager->delDirectory(aliasName);
            }
            if (folderRole != Folder::C_folderRoleUndefined) {
                // insert() replaces the holder: a role has one folder at a time, and a folder that
                // held this role before is left without it.
                m_folderRoles.insert(folderRole, folder->id());
                if (c_synchronizedRoles.contains(folderRole)) {
                    if (synced)
                        m_syncManager->delDirectory(aliasName);
                    synchronizeFolderRole(folderRole);
                }
            }
        }
    }

    sortFoldersByAliasName();
    refreshDirectoriesPaths();
    emit sigDirectoriesChanged();
    return QString();
}

void Directories::sortFoldersByAliasName()
{
    // The key is the name in upper case, so the order ignores case. QMultiMap gives the values of
    // equal keys latest insertion first; walking the rows from the end therefore keeps equal names
    // in their present order, rows 2 and 5 coming out as 2, then 5.
    QMultiMap<QString, QSharedPointer<Folder>> sorted;
    for (int row = m_folders->m_items.size() - 1; row >= 0; --row) {
        const QSharedPointer<Folder> &folder = m_folders->m_items.at(row);
        if (!folder) {
            D_LOG(critical) << "Directories::sortFoldersByAliasName: null folder in list";
            continue;
        }
        sorted.insert(folder->aliasName().toUpper(), folder);
    }
    // A multi-map keeps both of two names equal but for case; the later one first, as they were taken out.
    m_folders->setItems(sorted.values());

    // The selection follows the folder, not the row. If the selected folder moves from row 2 to
    // row 0, the index becomes 0 and the signal is sent; if it is no longer in the list, the index
    // becomes -1 and the selection is dropped.
    const int index = m_selectedFolder ? m_folders->m_items.indexOf(m_selectedFolder) : -1;
    if (index != m_selectedFolderIndex) {
        m_selectedFolderIndex = index;
        if (index < 0)
            m_selectedFolder.reset();
        emit selectedFolderChanged();
    }
}

// An index outside the list selects nothing: the folder pointer is null, while the index is kept
// as given and a repeated call with it does nothing.
void Directories::selectFolder(int index)
{
    if (index == m_selectedFolderIndex)
        return;
    m_selectedFolderIndex = index;
    if (index < 0 || index >= m_folders->m_items.size())
        m_selectedFolder.reset();
    else
        m_selectedFolder = m_folders->m_items.at(index);
    emit selectedFolderChanged();
}

// Only the user's folders can be deleted; with no selection, or a built-in or USB folder selected,
// nothing happens.
void Directories::deleteSelectedFolder()
{
    if (!m_selectedFolder || !isUserFolderId(m_selectedFolder->id()))
        return;
    // This copy keeps the folder alive to the end of the method. Its id and name are still read
    // after the list and m_selectedFolder have let go of it.
    const QSharedPointer<Folder> deleted = m_selectedFolder;
    // The roles it held go back to their internal folders: a role left on a
    // folder that is gone would be saved so, reported missing at every use,
    // and a synchronised one would still be mirrored to its mount point.
    for (auto role = m_folderRoles.begin(); role != m_folderRoles.end(); ++role) {
        if (role.value() != deleted->id())
            continue;
        if (m_syncManager && c_synchronizedRoles.contains(role.key())
            && m_syncManager->isAliasDirectorySynchronised(deleted->aliasName()))
            m_syncManager->delDirectory(deleted->aliasName());
        role.value() = role.key();
    }
    if (m_selectedFolderIndex >= 0 && m_selectedFolderIndex < m_folders->m_items.size())
        m_folders->removeAt(m_selectedFolderIndex);
    // Nor is it counted among the storages any longer: the header would show
    // a share or a key that can never connect.
    if (m_networkStorages.remove(deleted->aliasName()) > 0) {
        emit configuredNetworkStorageNbrChanged();
        emit connectedNetworkStorageNbrChanged();
    }
    if (m_removableStorages.remove(deleted->aliasName()) > 0) {
        emit configuredRemovableStorageNbrChanged();
        emit connectedRemovableStorageNbrChanged();
    }
    if (m_selectedFolderIndex != -1) {
        m_selectedFolderIndex = -1;
        m_selectedFolder.reset();
        emit selectedFolderChanged();
    }
    refreshDirectoriesPaths();
    emit sigDirectoriesChanged();
}

void Directories::reload()
{
    emit sigDirectoriesChanged();
}

// \a found is set on each path and tells the same as a non-null result. An empty id finds nothing.
QSharedPointer<Folder> Directories::getFolderById(const QString &id, bool &found) const
{
    found = false;
    if (id.isEmpty())
        return QSharedPointer<Folder>();
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (folder && folder->id() == id) {
            found = true;
            return folder;
        }
    }
    return QSharedPointer<Folder>();
}

QSharedPointer<Folder> Directories::getFolderByName(const QString &aliasName, bool &found) const
{
    found = false;
    if (aliasName.isEmpty())
        return QSharedPointer<Folder>();
    const QString wanted = aliasName.toUpper();
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (folder && folder->aliasName().toUpper() == wanted) {
            found = true;
            return folder;
        }
    }
    return QSharedPointer<Folder>();
}

// For a new folder only. The USB name is refused even while no removable storage is mounted and no
// such folder is in the list, since it would clash at the next mounting.
bool Directories::isThisAliasAvailable(const QString &aliasName) const
{
    if (aliasName.compare(c_defaultUsbAlias.value(QStringLiteral("aliasName")).toString(), Qt::CaseInsensitive) == 0)
        return false;
    bool found = false;
    getFolderByName(aliasName, found);
    return !found;
}

// Looks the map up backwards, from folder to role, and stops at the first match. If a loaded
// configuration gave one folder two roles, just one of them is returned.
QString Directories::getRoleOfFolder(const QString &folderId) const
{
    for (auto role = m_folderRoles.constBegin(); role != m_folderRoles.constEnd(); ++role) {
        if (role.value() == folderId)
            return role.key();
    }
    return Folder::C_folderRoleUndefined;
}

QString Directories::getRoleNameOfFolder(const QString &folderId) const
{
    return Folder::getRoleName(getRoleOfFolder(folderId));
}

// Lists the folders that may be offered for a role, not just its holder: enabled folders that have
// this role, have none, or are the USB storage. A folder serving another role is left out, and so
// is everything if the role is unknown.
QList<QSharedPointer<Folder>> Directories::getAliasesWithRole(const QString &role) const
{
    QList<QSharedPointer<Folder>> aliases;
    if (!m_folderRoles.contains(role))
        return aliases;
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (!folder || !folder->isEnabled())
            continue;
        const QString folderRole = getRoleOfFolder(folder->id());
        if (folderRole == role || folderRole == Folder::C_folderRoleUndefined || folderRole == Folder::C_folderRoleUsb)
            aliases.append(folder);
    }
    return aliases;
}

int Directories::externalAliasesCountForRole(const QString &role) const
{
    int count = 0;
    for (const QSharedPointer<Folder> &folder : getAliasesWithRole(role)) {
        if (folder->type() == Folder::C_folderTypeNetwork)
            ++count;
    }
    return count;
}

// True as soon as one synchronised role has left its internal folder: "results" mapped to
// "results" does not count, "results" mapped to a user folder's id does. Whether that folder is
// enabled or reachable is not looked at.
bool Directories::hasSynchronizedDistantFolder() const
{
    for (const QString &role : c_synchronizedRoles) {
        const QString folderId = m_folderRoles.value(role);
        if (!folderId.isEmpty() && folderId != role)
            return true;
    }
    return false;
}

// Gives the directory under which folders of a type lie. An unknown type is logged and gives an
// empty string, which the caller has to test before adding a relative path to it.
QString Directories::rootPath(const QString &type)
{
    if (type == QLatin1String("internal"))
        return PreConfiguration::getInternalStorageDirectoryPath();
    if (type == QLatin1String("external"))
        return PreConfiguration::getRemovableStorageDirectoryPath();
    if (type == QLatin1String("samba"))
        return PreConfiguration::getMountingStorageDirectoryPath();
    D_STATIC_LOG(critical) << "ERROR: Unknown folder type:" << type;
    return QString();
}

// A role that is not in the table stands for its own folder name: "certificates" gives
// "certificates".
QString Directories::getDefaultRelativePathForRole(const QString &role) const
{
    return fallbackRelativePaths().value(role, role);
}

// Finds the role's internal folder, whatever folder the role is mapped to at the moment. A path is
// returned even if the directory could not be made; the failure goes out through sendError(). With
// no such folder in the list, the path is put together from the storage root and the role's
// default folder.
QString Directories::getLocalFolderPathByRole(const QString &role)
{
    for (const QSharedPointer<Folder> &folder : qAsConst(m_folders->m_items)) {
        if (folder && folder->id() == role && folder->type() == Folder::C_folderTypeInternal) {
            const QString path = folder->mountedPath();
            ensureRoleDirectory(path, CeDeInternalAccessFailure, CeDeInternalAccessFailure, folder->aliasName());
            return path;
        }
    }
    D_LOG(critical) << "WARNING: No internal folder found for role:" << role << ", using default internal path";
    const QString path = getInternalStorageDirectoryPath() + QLatin1Char('/') + getDefaultRelativePathForRole(role);
    ensureRoleDirectory(path, CeDeInternalNotFound, CeDeInternalNotFound, role);
    return path;
}

// Sees that a role's directory exists, without holding up the window where it can be avoided. The
// first look at a path waits for the probe's answer; once the path was found present, later looks
// from the application's main thread run in the background and report afterwards. A silent
// directory is reported once per outage, a missing one each time.
void Directories::ensureRoleDirectory(const QString &path, EnDirectoriesError missingError,
    EnDirectoriesError silentError, const QString &parameter)
{
    // Captures by value, because in the background case it runs after this method has returned and
    // its arguments are gone.
    const auto report = [this, path, missingError, silentError, parameter](
                            DFolderProbe::Answer answer, bool firstSilence) {
        if (answer == DFolderProbe::Present) {
            const QMutexLocker locker(&m_madeRoleFoldersLock);
            m_madeRoleFolders.insert(path);
        } else if (answer == DFolderProbe::Missing) {
            D_LOG(critical) << "ERROR: Cannot create the role directory:" << path;
            sendError(missingError, parameter);
        } else if (firstSilence) {
            D_LOG(critical) << "ERROR: The role directory does not answer:" << path;
            sendError(silentError, parameter);
        }
    };
    bool known = false;
    {
        // The lock covers the lookup alone. Held during the probe, it would make other threads
        // wait as long as a silent share does.
        const QMutexLocker locker(&m_madeRoleFoldersLock);
        known = m_madeRoleFolders.contains(path);
    }
    // The delayed answer needs the event loop of this object's thread, and only the main thread
    // has a window to keep alive. A caller in another thread, or one asking for a path not yet
    // seen, waits for the answer instead.
    if (known && QThread::currentThread() == thread() && QCoreApplication::instance()
        && thread() == QCoreApplication::instance()->thread()) {
        // Taken before the request, as in ensureDirectory(), so that the answer can tell a new
        // outage from one already reported.
        const bool silentBefore = DFolderProbe::isWaitedFor(path);
        DFolderProbe::makeFolderLater(path, this, [report, silentBefore](DFolderProbe::Answer answer) {
            report(answer, answer == DFolderProbe::NotAnswering && !silentBefore);
        });
        return;
    }
    bool firstSilence = false;
    report(ensureDirectory(path, &firstSilence), firstSilence);
}

// Gives the folder chosen for a role if it can be used now, otherwise the internal one, reporting
// why. A role on its internal folder goes straight there, without an error. The result holds for
// this moment only: a share may drop later, so callers should ask again rather than keep it.
QString Directories::getSecuredFolderPathByRole(const QString &role)
{
    const QString folderId = m_folderRoles.value(role);
    if (folderId.isEmpty() || folderId == role)
        return getLocalFolderPathByRole(role);
    bool found = false;
    const QSharedPointer<Folder> folder = getFolderById(folderId, found);
    if (!found) {
        sendError(CeDeAliasNotFound, folderId);
        return getLocalFolderPathByRole(role);
    }
    const QString path = folder->mountedPath();
    // A network folder is judged by the state it already keeps, which costs no access to the
    // share. Other types are probed on the spot, since a path can exist in the list and not on the
    // disk.
    const bool reachable = folder->type() == Folder::C_folderTypeNetwork
        ? folder->isAvailable()
        : DFolderProbe::lookAt(path) == DFolderProbe::Present;
    if (!path.isEmpty() && reachable)
        return path;
    sendError(CeDeAliasAccessFailure, folder->aliasName());
    return getLocalFolderPathByRole(role);
}

QString Directories::getInternalStorageDirectoryPath()
{
    return PreConfiguration::getInternalStorageDirectoryPath();
}

QString Directories::getRemovableStorageDirectoryPath()
{
    return PreConfiguration::getRemovableStorageDirectoryPath();
}

QString Directories::getMountingStorageDirectoryPath()
{
    return PreConfiguration::getMountingStorageDirectoryPath();
}

QString Directories::getGeneralScriptsDirectoryPath()
{
    return PreConfiguration::getGeneralScriptsDirectoryPath();
}

QString Directories::getUpdateFolderPath()
{
    return PreConfiguration::getData(QStringLiteral("systemUpdateFolder")).toString();
}

// Has to follow a change of folders or roles, or the users of m_directoriesPaths keep the old
// places. Fallbacks taken during the lookup report their errors from here.
void Directories::refreshDirectoriesPaths()
{
    if (!m_directoriesPaths) {
        D_LOG(critical) << "Directories::refreshDirectoriesPaths: m_directoriesPaths is null";
        return;
    }
    for (const QString &kind : { Folder::C_folderRoleRawResults, Folder::C_folderRolePdfResults,
             Folder::C_folderRoleSequences, Folder::C_folderRoleTemplates, Folder::C_folderRoleMedia }) {
        // Reading and writing may differ. With "pdfResults" on a share that answers, files are
        // loaded from the share but saved in the internal folder, so saving does not depend on the
        // network.
        m_directoriesPaths->setPath(kind, DDirectoriesPaths::C_pathTypeLoad, getSecuredFolderPathByRole(kind));
        m_directoriesPaths->setPath(kind, DDirectoriesPaths::C_pathTypeSave, getLocalFolderPathByRole(kind));
    }
}

// Turns an error into a translated text, with \a parameter in place of %1, then logs it. Errors on
// an alias also go out as folderAliasUnavailable, those on the internal storage as
// internalMemoryAccessError; a folder that could not be created is only logged.
void Directories::sendError(EnDirectoriesError error, QString parameter) const
{
    // sendError() is a const report: the signals it emits change nothing here.
    Directories *self = const_cast<Directories *>(this);
    QString message;
    switch (error) {
    case CeDeInstanceCreationFailure:
        //% "ERROR: cannot create the folder %1"
        message = translated(
            QT_TRID_NOOP("Directories_ERROR__Failure_to_create_the_instance_of_object____1_"), { parameter });
        break;
    case CeDeAliasAccessFailure:
        //% "ERROR: cannot reach the folder %1"
        message = translated(QT_TRID_NOOP("Directories_ERROR__Failure_to_access_to_alias_folder____1_"), { parameter });
        emit self->folderAliasUnavailable(message);
        break;
    case CeDeAliasNotFound:
        //% "ERROR: the folder %1 cannot be found"
        message = translated(QT_TRID_NOOP("Directories_ERROR__Failure_to_find_the_alias_folder____1_"), { parameter });
        emit self->folderAliasUnavailable(message);
        break;
    case CeDeInternalCreationFailure:
        message = translated(
            //% "FATAL ERROR: cannot create the internal storage folder %1"
            QT_TRID_NOOP("Directories_FATAL_ERROR__Failure_to_create_internal_memory_folder____1_"), { parameter });
        emit self->internalMemoryAccessError(message);
        break;
    case CeDeInternalAccessFailure:
        message = translated(
            //% "FATAL ERROR: cannot reach the internal storage folder %1"
            QT_TRID_NOOP("Directories_FATAL_ERROR__Failure_to_access_to_internal_memory_folder____1_"), { parameter });
        emit self->internalMemoryAccessError(message);
        break;
    case CeDeInternalNotFound:
        //% "FATAL ERROR: the internal storage folder %1 cannot be found"
        message = translated(
            QT_TRID_NOOP("Directories_FATAL_ERROR__Failure_to_find_the_internal_memory_folder____1_"), { parameter });
        emit self->internalMemoryAccessError(message);
        break;
    }
    if (!message.isEmpty())
        D_LOG(critical) << message;
}

// Null when running as editor only, where no sync manager exists, so callers have to test it.
// Ownership stays with the sync manager's side.
DSyncManager *Directories::syncManagerObject() const
{
    return m_syncManager ? m_syncManager->syncManager() : nullptr;
}
