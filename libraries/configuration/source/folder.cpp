/*
 * Represents one configured storage location on the internal drive, a removable drive or a network
 * share, and follows whether it can be reached. configure() fills a folder without starting
 * anything; make() then creates the internal directory, checks the removable drive or starts a
 * share manager, and update() repeats that after a change. Signals of the share manager arrive in
 * the slots at the end, which turn them into status, availability and failure signals.
 * mountedPath() derives the local path used for creating, mounting and checking, and returns an
 * empty string for a name or path it refuses.
 */
#include <configuration/folder.h>

#include <configuration/configuration_settings.h>
#include <configuration/directories.h>
#include "sysconfig_messages.h"
#include "windows_share_manager_adapter.h"

#include <utilities/storage/d_folder_probe.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/simple_crypt.h>

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTimer>
#include <QUuid>

using SysconfigMessages::translated;

namespace {

const QString c_keyValue = QStringLiteral("value");
const QString c_keyId = QStringLiteral("id");
const QString c_keyLocked = QStringLiteral("locked");
const QString c_keyAliasName = QStringLiteral("aliasName");
const QString c_keyName = QStringLiteral("name");

// One factory serves the whole process. The function-local static is constructed on the first
// call, whatever the order in which other static objects are initialised.
Folder::ShareManagerFactory &shareManagerFactory()
{
    static Folder::ShareManagerFactory factory;
    return factory;
}

// An empty factory selects the WindowsShareManagerAdapter. The parent passed on is the folder, and
// releaseShareManager() later reads it back to know whose connections to cut.
IShareManager *makeShareManager(const IShareManager::Settings &settings, QObject *parent)
{
    const Folder::ShareManagerFactory &factory = shareManagerFactory();
    if (factory)
        return factory(settings, parent);
    return new WindowsShareManagerAdapter(settings, parent);
}

QVariantMap typeRow(int value, const QString &id, bool locked, const QString &prefix)
{
    return { { c_keyValue, value }, { c_keyId, id }, { c_keyLocked, locked }, { c_keyAliasName, prefix } };
}

QVariantMap roleRow(int value, const QString &id)
{
    return { { c_keyValue, value }, { c_keyId, id } };
}

// Hands a share manager over to the event loop: its destruction unmounts,
// and it may be in the middle of emitting the signal that led here.
void releaseShareManager(IShareManager *manager)
{
    if (!manager)
        return;
    // Cuts the links to the folder's slots, so that signals emitted during the delayed unmount no
    // longer reach them. This must come before setParent(nullptr), after which parent() no longer
    // names the receiver.
    QObject::disconnect(manager, nullptr, manager->parent(), nullptr);
    // If the manager stayed a child, the QObject destructor of a dying folder would delete it at
    // once instead of leaving that to the event loop.
    manager->setParent(nullptr);
    manager->deleteLater();
}

} // namespace

const QString Folder::C_modelKeyAddress = QStringLiteral("address");
const QString Folder::C_modelKeyAlias = QStringLiteral("aliasName");
const QString Folder::C_modelKeyDomain = QStringLiteral("domain");
const QString Folder::C_modelKeyEnabled = QStringLiteral("enabled");
const QString Folder::C_modelKeyId = QStringLiteral("id");
const QString Folder::C_modelKeyLogin = QStringLiteral("identifier");
const QString Folder::C_modelKeyLocked = QStringLiteral("locked");
const QString Folder::C_modelKeyName = QStringLiteral("name");
const QString Folder::C_modelKeyPassword = QStringLiteral("password");
const QString Folder::C_modelKeyPath = QStringLiteral("path");
const QString Folder::C_modelKeyType = QStringLiteral("type");
const QString Folder::C_modelKeyValue = QStringLiteral("value");
const QString Folder::C_folderTypeRemovable = QStringLiteral("external");
const QString Folder::C_folderTypeInternal = QStringLiteral("internal");
const QString Folder::C_folderTypeNetwork = QStringLiteral("samba");
const QString Folder::C_folderRoleSequences = QStringLiteral("sequences");
const QString Folder::C_folderRoleRawResults = QStringLiteral("results");
const QString Folder::C_folderRolePdfResults = QStringLiteral("pdfResults");
const QString Folder::C_folderRoleTemplates = QStringLiteral("templates");
const QString Folder::C_folderRoleMedia = QStringLiteral("media");
const QString Folder::C_folderRoleUsb = QStringLiteral("usb");
const QString Folder::C_folderRoleScripts = QStringLiteral("scripts");
const QString Folder::C_folderRoleToolBackups = QStringLiteral("toolBackups");
const QString Folder::C_folderRoleCertificates = QStringLiteral("certificates");
const QString Folder::C_folderRoleUndefined = QStringLiteral("undefined");

// Static objects of one source file are initialised in the order of their definition, so both
// tables must stay below the key and id constants that their rows copy. The rows hold no display
// names; the constructor adds those.
const QVariantList Folder::c_folderTypes = {
    typeRow(CeFtInternal, Folder::C_folderTypeInternal, true, QStringLiteral("int://")),
    typeRow(CeFtRemovable, Folder::C_folderTypeRemovable, false, QStringLiteral("usb://")),
    typeRow(CeFtNetwork, Folder::C_folderTypeNetwork, false, QStringLiteral("ext://")),
};

// The undefined role must stay first, because availableRolesModel() falls back to row 0 for an id
// it does not know. The ids "usb" and "certificates" have no row, so getRoleName() returns an
// empty string for them.
const QVariantList Folder::c_folderRoles = {
    roleRow(CeFrUndefined, Folder::C_folderRoleUndefined),
    roleRow(CeFrSequences, Folder::C_folderRoleSequences),
    roleRow(CeFrRawResults, Folder::C_folderRoleRawResults),
    roleRow(CeFrPdfResults, Folder::C_folderRolePdfResults),
    roleRow(CeFrTemplates, Folder::C_folderRoleTemplates),
    roleRow(CeFrToolBackups, Folder::C_folderRoleToolBackups),
    roleRow(CeFrMedia, Folder::C_folderRoleMedia),
    roleRow(CeFrScripts, Folder::C_folderRoleScripts),
};

// Builds this object's own models from the static tables and adds the translated names. qtTrId()
// runs here, so the names stay in the language that was active when the folder was constructed.
Folder::Folder()
    : m_scrambler(std::make_unique<SimpleCrypt>(ConfigurationSettings::station().passwordScramblerKey()))
    , m_availabilityTimer(new QTimer(this))
{
    // Single shot, because updateAvailability() rearms the timer itself as long as the removable
    // storage is connected. After a disconnect the polling therefore ends without an explicit
    // stop.
    m_availabilityTimer->setSingleShot(true);
    m_availabilityTimer->setInterval(m_pollingInterval);
    connect(m_availabilityTimer, &QTimer::timeout, this, &Folder::updateAvailability);

    for (const QVariant &type : c_folderTypes) {
        QVariantMap row = type.toMap();
        row.insert(c_keyName, typeName(static_cast<EnFolderType>(row.value(c_keyValue).toInt())));
        // The size before the append is the row about to be added: "samba", the third type, is
        // indexed as 2. The index and the model must be filled in step.
        m_typeIndex.insert(row.value(c_keyId).toString(), m_typesModel.size());
        m_typesModel.append(row);
    }
    for (const QVariant &role : c_folderRoles) {
        QVariantMap row = role.toMap();
        row.insert(c_keyName, getRoleName(static_cast<EnFolderRole>(row.value(c_keyValue).toInt())));
        m_roleIndex.insert(row.value(c_keyId).toString(), m_rolesModel.size());
        m_rolesModel.append(row);
    }
}

Folder::~Folder()
{
    releaseShareManager(m_shareManager);
}

// Only a null id is replaced by a new UUID; an id that is empty but not null is kept. Without a
// type the given id is ignored and none is generated. The interval is set before make(), since a
// share manager receives it once, when it is created.
QSharedPointer<Folder> Folder::configure(const QString &type, const QString &id, const QString &aliasName,
    const QString &path, const QString &domain, const QString &address, const QString &identifier,
    const QString &password, bool enabled, bool passwordScrambled, int pollingInterval)
{
    QSharedPointer<Folder> folder(new Folder());
    if (!type.isEmpty())
        folder->m_id = id.isNull() ? QUuid::createUuid().toString(QUuid::WithBraces) : id;
    if (pollingInterval != DefaultPollingIntervalMs)
        folder->setPollingInterval(pollingInterval);
    // The caller connects the folder's signals before make() starts anything.
    folder->assign(type, aliasName, path, domain, address, identifier, password, enabled, passwordScrambled);
    return folder;
}

// Returns false and leaves a running share alone when no value differs. Otherwise the folder is
// made again and sigChanged is emitted, even if make() fails, so true means "changed" and not
// "working".
bool Folder::update(const QString &type, const QString &aliasName, const QString &path, const QString &domain,
    const QString &address, const QString &identifier, const QString &password, bool enabled,
    bool passwordScrambled)
{
    bool changed = false;
    // Taken for a change of case alone, such as "data" to "Data", on a network folder that has a
    // manager. The result has to be remembered: after a successful rename m_aliasName already
    // equals the new name, so assign() would see no difference and the unmounted share would not
    // be started again.
    if (aliasName != m_aliasName && aliasName.compare(m_aliasName, Qt::CaseInsensitive) == 0
        && m_type == C_folderTypeNetwork && type == C_folderTypeNetwork && m_shareManager)
        changed = renameShareMountPoint(aliasName);

    changed |= assign(type, aliasName, path, domain, address, identifier, password, enabled, passwordScrambled);
    if (!changed)
        return false;

    // make() discards the old manager only in its network branch, so without this call a folder
    // changed from network to another type would keep its share.
    discardShareManager();
    make();
    emit sigChanged();
    return true;
}

// Returns whether a stored value changed. For the other types the domain, address, login, password
// and enabled flag are ignored and keep their former values.
bool Folder::assign(const QString &type, const QString &aliasName, const QString &path, const QString &domain,
    const QString &address, const QString &identifier, const QString &password, bool enabled,
    bool passwordScrambled)
{
    bool changed = false;
    auto take = [&changed](QString &member, const QString &value) {
        if (member != value) {
            member = value;
            changed = true;
        }
    };
    take(m_type, type);
    take(m_aliasName, aliasName);
    take(m_path, path);
    if (type == C_folderTypeNetwork) {
        take(m_domain, domain);
        take(m_address, address);
        take(m_identifier, identifier);
        // Scrambled input has the form that toJsonObject() writes, and here an empty string clears
        // the stored password. The comparison is made on the decrypted text, because m_password
        // holds plain text.
        if (passwordScrambled)
            take(m_password, password.isEmpty() ? QString() : m_scrambler->decryptToString(password));
        else if (!password.isEmpty()) // an empty field of the dialog keeps the stored password
            take(m_password, password);
        if (m_enabled != enabled) {
            m_enabled = enabled;
            changed = true;
        }
    }
    return changed;
}

QString Folder::storedPasswordFor(const QString &address, const QString &domain, const QString &identifier) const
{
    // The whole login must match: a stored password never goes to another server or account.
    if (m_type != C_folderTypeNetwork || m_address != address || m_domain != domain || m_identifier != identifier)
        return QString();
    return m_password;
}

// Needs a non-null m_shareManager, which update() checks first. On failure m_aliasName keeps the
// old name, so assign() still detects the change and update() goes on to a full remount. The share
// may already be unmounted at that point.
bool Folder::renameShareMountPoint(const QString &newAliasName)
{
    const QString root = Directories::rootPath(m_type);
    const QString oldMountPoint = root + QLatin1Char('/') + m_aliasName;
    if (!isSafeAliasName(m_aliasName) || !isSafeAliasName(newAliasName))
        return false;
    // The unmount returns once the share is gone: the directory can be renamed at once.
    m_shareManager->umountShare();
    if (!QFileInfo(oldMountPoint).isDir())
        return false;
    if (!QDir().rename(oldMountPoint, root + QLatin1Char('/') + newAliasName)) {
        D_LOG(critical) << "[-- AI --] Failed to rename mount point, falling back to full unmount/remount";
        return false;
    }
    m_aliasName = newAliasName;
    return true;
}

// The result depends on the type: for a network folder it tells that a manager was started, not
// that the share is mounted, and a disabled one gives false. A removable folder gives true even
// when no drive is connected. An unknown or empty type gives false.
bool Folder::make()
{
    if (m_type == C_folderTypeNetwork) {
        discardShareManager();
        if (!m_enabled)
            return false;
        return startShareManager();
    }
    if (m_type == C_folderTypeRemovable) {
        updateAvailability();
        return true;
    }
    if (m_type == C_folderTypeInternal) {
        const QString path = mountedPath();
        // An empty path means that mountedPath() refused m_path. It is treated as Missing without
        // asking the probe, and the log below then shows the raw m_path instead.
        const DFolderProbe::Answer answer = path.isEmpty() ? DFolderProbe::Missing : DFolderProbe::makeFolder(path);
        if (answer == DFolderProbe::NotAnswering) {
            D_LOG(critical) << "ERROR: The internal folder does not answer:" << path;
            return false;
        }
        if (answer != DFolderProbe::Present) {
            D_LOG(critical) << "ERROR: Failure to make internal folder:" << (path.isEmpty() ? m_path : path);
            return false;
        }
        return true;
    }
    return false;
}

bool Folder::startShareManager()
{
    const QString mountPoint = mountedPath();
    if (mountPoint.isEmpty()) {
        D_LOG(critical) << "ERROR: Refused network folder alias name:" << m_aliasName;
        return false;
    }
    IShareManager::Settings settings;
    settings.address = m_address;
    settings.domain = m_domain;
    settings.identifier = m_identifier;
    settings.password = m_password;
    settings.sharePath = m_path;
    settings.mountPoint = mountPoint;
    settings.aliasName = m_aliasName;
    settings.pollingIntervalMs = m_pollingInterval;
    IShareManager *manager = makeShareManager(settings, this);
    if (!manager)
        return false;
    // The member is set and the signals are connected before start(), because a manager may emit
    // while it starts and updateAvailability() then asks m_shareManager whether the share is
    // mounted.
    m_shareManager = manager;
    connect(manager, &IShareManager::connectionChanged, this, &Folder::sltShareStatusChanged);
    connect(manager, &IShareManager::serverDetectionStarted, this, &Folder::sltServerDetectionStarted);
    connect(manager, &IShareManager::serverDetectionRetrying, this, &Folder::sltServerDetectionRetrying);
    connect(manager, &IShareManager::serverResponded, this, &Folder::sltServerResponded);
    connect(manager, &IShareManager::mountAttemptStarted, this, &Folder::sltMountAttemptStarted);
    connect(manager, &IShareManager::mountAttemptFailed, this, &Folder::sltMountAttemptFailed);
    connect(manager, &IShareManager::permanentMountFailure, this, &Folder::sltPermanentMountFailure);
    manager->start();
    return true;
}

void Folder::discardShareManager()
{
    releaseShareManager(m_shareManager);
    m_shareManager = nullptr;
}

// Values below MinimumPollingIntervalMs are raised to it. A share manager that is already running
// is not told; it got its interval from startShareManager().
void Folder::setPollingInterval(int pollingInterval)
{
    pollingInterval = qMax(pollingInterval, MinimumPollingIntervalMs);
    if (pollingInterval == m_pollingInterval)
        return;
    m_pollingInterval = pollingInterval;
    m_availabilityTimer->setInterval(pollingInterval);
}

// True when the id parses as a UUID, as the ids generated by configure() do. A folder with a plain
// word as its id cannot be deleted.
bool Folder::canDelete() const
{
    return !QUuid::fromString(m_id).isNull();
}

bool Folder::isAvailable() const
{
    // A share's mount point is made before the share is mounted on it and
    // outlives an outage: until the share is mounted it is an empty local
    // directory, no access to the share.
    if (m_type == C_folderTypeNetwork && !(m_shareManager && m_shareManager->isMounted()))
        return false;
    // Through the probe: a share whose server went away holds a stat, and
    // this is read by the window; such a share is not available.
    const QString path = mountedPath();
    return !path.isEmpty() && DFolderProbe::exists(path) == DFolderProbe::Present;
}

// A network folder is located by its alias, since m_path is the path on the server; the other
// types use m_path below their root. With root "/r", alias "Data" gives "/r/Data". Callers must
// check for an empty result, which stands for a refused name or an unknown type.
QString Folder::mountedPath() const
{
    if (m_type == C_folderTypeNetwork) {
        if (!isSafeAliasName(m_aliasName))
            return QString();
        return Directories::rootPath(m_type) + QLatin1Char('/') + m_aliasName;
    }
    if (m_type == C_folderTypeInternal || m_type == C_folderTypeRemovable) {
        if (!isSafeRelativePath(m_path))
            return QString();
        return Directories::rootPath(m_type) + QLatin1Char('/') + m_path;
    }
    return QString();
}

QString Folder::displayPath() const
{
    QString text = typeAlias();
    if (m_type == C_folderTypeNetwork)
        text += m_address + QLatin1Char('/');
    return text + m_path;
}

QString Folder::networkAdress() const
{
    if (m_type != C_folderTypeNetwork)
        return QString();
    return m_address + QLatin1Char('/') + m_path;
}

QString Folder::typeAlias() const
{
    // A type without a row, such as the empty type of a folder that was never assigned one, gives
    // an empty string.
    const auto row = m_typeIndex.constFind(m_type);
    return row == m_typeIndex.cend() ? QString() : m_typesModel.at(*row).toMap().value(c_keyAliasName).toString();
}

QString Folder::typeName() const
{
    const auto row = m_typeIndex.constFind(m_type);
    return row == m_typeIndex.cend() ? QString() : m_typesModel.at(*row).toMap().value(c_keyName).toString();
}

QString Folder::typeName(EnFolderType type)
{
    switch (type) {
    case CeFtUndefined:
        return QStringLiteral("-");
    case CeFtInternal:
        //% "Internal drive"
        return qtTrId("Folder_Internal_drive");
    case CeFtRemovable:
        //% "Removable drive"
        return qtTrId("Folder_Removable_drive");
    case CeFtNetwork:
        //% "Network drive"
        return qtTrId("Folder_Network_drive");
    }
    return QString();
}

// The network fields are written for network folders only. The password is encrypted with the
// station's key, so whoever reads the entry back must pass passwordScrambled as true to
// configure() or update(). The polling interval is not part of the entry.
QJsonObject Folder::toJsonObject() const
{
    QJsonObject entry {
        { C_modelKeyId, m_id },
        { C_modelKeyType, m_type },
        { C_modelKeyAlias, m_aliasName },
        { C_modelKeyPath, m_path },
        { C_modelKeyEnabled, m_enabled },
    };
    if (m_type == C_folderTypeNetwork) {
        entry.insert(C_modelKeyDomain, m_domain);
        entry.insert(C_modelKeyAddress, m_address);
        entry.insert(C_modelKeyLogin, m_identifier);
        entry.insert(C_modelKeyPassword, m_password.isEmpty() ? QString() : m_scrambler->encryptToString(m_password));
    }
    return entry;
}

// Takes the path as it stands, without adding a root. A path that does not answer counts as
// invalid, just like a missing one.
bool Folder::isValidPath(const QString &path)
{
    return DFolderProbe::exists(path) == DFolderProbe::Present;
}

QString Folder::getRoleName(EnFolderRole role)
{
    switch (role) {
    case CeFrUndefined:
        return QStringLiteral("-");
    case CeFrSequences:
        //% "Sequences"
        return qtTrId("Folder_Sequences");
    case CeFrRawResults:
        //% "Raw results"
        return qtTrId("Folder_Raw_Results");
    case CeFrPdfResults:
        //% "PDF results"
        return qtTrId("Folder_PDF_Results");
    case CeFrTemplates:
        //% "Templates"
        return qtTrId("Folder_Templates");
    case CeFrToolBackups:
        //% "Tool backups"
        return qtTrId("Folder_Tool_Backups");
    case CeFrMedia:
        //% "Media"
        return qtTrId("Folder_Media");
    case CeFrScripts:
        //% "Scripts"
        return qtTrId("Folder_Scripts");
    }
    return QString();
}

// Searches the static table and translates on each call, so unlike the names in m_rolesModel the
// result follows a later change of language.
QString Folder::getRoleName(const QString &roleId)
{
    for (const QVariant &role : c_folderRoles) {
        const QVariantMap row = role.toMap();
        if (row.value(c_keyId).toString() == roleId)
            return getRoleName(static_cast<EnFolderRole>(row.value(c_keyValue).toInt()));
    }
    return QString();
}

// The alias becomes a single directory name below the root, so separators are refused and ".." is
// refused anywhere in it: "a..b" fails, "a.b" passes. An empty name or "." would denote the root
// itself.
bool Folder::isSafeAliasName(const QString &aliasName)
{
    return !aliasName.isEmpty() && aliasName != QLatin1String(".") && !aliasName.contains(QLatin1String(".."))
        && !aliasName.contains(QLatin1Char('/')) && !aliasName.contains(QLatin1Char('\\'))
        && !aliasName.contains(QChar(0));
}

// Subdirectories are allowed here, and ".." is refused only as a whole component: "a/../b" fails,
// "a..b/c" passes. An empty path passes too and denotes the root of the type.
bool Folder::isSafeRelativePath(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

void Folder::registerClass()
{
    // The static's initialiser runs once, so repeated calls do not register the types again. The
    // singleton is a folder without type or id, through which QML reaches the models and methods.
    static const bool registered = [] {
        qmlRegisterSingletonType<Folder>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "FolderAlias",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new Folder(); });
        qmlRegisterUncreatableType<Folder>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "Folder", QStringLiteral("interface"));
        qmlRegisterUncreatableType<OLM_Folder>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "OLM_Folder", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

// Affects managers created from now on; running ones stay as they are. An empty factory brings
// back the WindowsShareManagerAdapter.
void Folder::setShareManagerFactory(ShareManagerFactory factory)
{
    shareManagerFactory() = std::move(factory);
}

// An updatable folder may choose from all roles. Otherwise the list holds the one current role if
// the alias already has it, or else the undefined role and the alias's own: aliasId "media" with
// currentRole "undefined" gives rows 0 and 6.
QVariantList Folder::availableRolesModel(QString aliasId, QString currentRole, bool isUpdatable) const
{
    if (isUpdatable)
        return m_rolesModel;
    if (aliasId == currentRole) {
        const auto row = m_roleIndex.constFind(currentRole);
        return row == m_roleIndex.cend() ? QVariantList() : QVariantList { m_rolesModel.at(*row) };
    }
    const int own = m_roleIndex.value(aliasId, 0);
    return { m_rolesModel.at(m_roleIndex.value(C_folderRoleUndefined)), m_rolesModel.at(own) };
}

void Folder::removableStorageStateChanged(bool connected)
{
    if (connected == m_removableConnected)
        return;
    // Remembered for every type, so that a folder which update() later turns into a removable one
    // already knows the state of the storage.
    m_removableConnected = connected;
    if (m_type == C_folderTypeRemovable)
        updateAvailability();
}

void Folder::retryConnection()
{
    if (m_shareManager)
        m_shareManager->retryConnection();
}

// Works out the availability afresh and emits the two change signals only when it differs from the
// last known value. A removable folder is polled through the timer, while a network folder is
// checked when its manager reports a change.
void Folder::updateAvailability()
{
    bool available = false;
    if (m_type == C_folderTypeRemovable && m_removableConnected) {
        available = isAvailable();
        m_availabilityTimer->start();
    } else if (m_type == C_folderTypeNetwork && m_shareManager && m_shareManager->isMounted()) {
        available = isAvailable();
        // This report comes before the comparison with m_available, so a folder that was never
        // available still announces why. The final false sets it apart from a permanent mount
        // failure, which passes true.
        if (!available) {
            const QString path = mountedPath();
            D_LOG(debug) << "[Folder] Folder" << m_aliasName << "is mounted but path not found:" << path;
            emit folderConnectionFailed(
                //% "The share is mounted but the folder %1 is not there"
                m_aliasName, translated(QT_TRID_NOOP("Folder_Mounted_but_path_not_found__1"), { path }), false);
        }
    }
    if (available == m_available)
        return;
    m_available = available;
    emit isAvailableChanged(available);
    emit availabilityChanged(m_aliasName, available);
}

void Folder::sltShareStatusChanged(QString path, bool connected)
{
    // The comparison is exact, so a manager must report the very string it was given as
    // mountPoint. Reports for any other path are ignored.
    if (path != mountedPath())
        return;
    updateAvailability();
    if (connected)
        emitStatus(QStringLiteral("mounted"));
}

// The reported state is not used; the path is probed again instead. That finds the folder
// available only if removableStorageStateChanged() has reported the storage as connected before.
void Folder::sltRemovableStorageChanged(bool mountingState, QString path)
{
    Q_UNUSED(mountingState)
    if (path == mountedPath())
        updateAvailability();
}

// Both common keys are inserted after the extra ones and would replace entries of the same name.
void Folder::emitStatus(const QString &state, const QVariantMap &extra)
{
    QVariantMap status = extra;
    status.insert(QStringLiteral("state"), state);
    status.insert(QStringLiteral("serverIp"), m_address);
    emit folderStatusChanged(m_aliasName, status);
}

void Folder::sltServerDetectionStarted()
{
    emitStatus(QStringLiteral("detecting"));
}

void Folder::sltServerDetectionRetrying(int nextIntervalMs)
{
    emitStatus(QStringLiteral("detecting"), { { QStringLiteral("nextRetryMs"), nextIntervalMs } });
}

void Folder::sltServerResponded()
{
    emitStatus(QStringLiteral("retrying"));
}

void Folder::sltMountAttemptStarted(int attemptNumber, int maxAttempts)
{
    emitStatus(QStringLiteral("mounting"),
        { { QStringLiteral("attempt"), attemptNumber }, { QStringLiteral("maxAttempts"), maxAttempts } });
}

// Announces the failed attempt once more as "mounting" while others remain. With three attempts,
// failures 1 and 2 are announced and failure 3 is not, as the permanent failure reports the end.
void Folder::sltMountAttemptFailed(int attemptNumber, int maxAttempts, QString reason)
{
    Q_UNUSED(reason)
    if (attemptNumber < maxAttempts)
        sltMountAttemptStarted(attemptNumber, maxAttempts);
}

void Folder::sltPermanentMountFailure(QString reason)
{
    D_LOG(critical) << "[Folder] Permanent mount failure for" << m_aliasName << ":" << reason;
    emit folderConnectionFailed(m_aliasName,
        //% "Cannot mount %1 (%2). Please check the network settings"
        translated(
            QT_TRID_NOOP("Folder_Unable_to_mount__1___2__Please_check_network_configuration"), { m_aliasName, reason }),
        true);
}
