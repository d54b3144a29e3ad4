/*
 * Keeps two lists of folder items, network and removable, in step with the configuration's
 * folders. Triggers from the watched folders restart one timer, and its timeout runs update(),
 * which matches folders to items by alias, adds and wires new items, refreshes known ones and then
 * drops those not seen. Between updates the items follow their folders directly through the
 * connections made in connectItem(). Both paths write the connected flag, and isInCycle() decides
 * when they must leave it alone.
 */
#include <station/shell/application/folder_notifications.h>

#include <utilities/logging/d_utilities_log.h>
#include <configuration/directories.h>
#include <configuration/folder.h>

#include <QHash>
#include <QTimer>

namespace StationApplication {

namespace {

using ItemMap = QHash<QString, QSharedPointer<DFolderNotificationItem>>;

// Null entries are skipped. If two items bear the same alias, the later row wins, since insert()
// replaces the earlier value.
ItemMap itemsByAlias(const OLM_DFolderNotificationItem *list)
{
    ItemMap items;
    for (const QSharedPointer<DFolderNotificationItem> &item : list->m_items) {
        if (item)
            items.insert(item->aliasName(), item);
    }
    return items;
}

// While a share is being detected or retried its folder's reports own the
// connected flag; an update must not override them with the mount point.
bool isInCycle(const DFolderNotificationItem &item)
{
    return item.isDetecting() || item.isRetrying();
}

} // namespace

FolderNotifications::FolderNotifications(DirectoriesSource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_networkFolders(new OLM_DFolderNotificationItem(this))
    , m_removableFolders(new OLM_DFolderNotificationItem(this))
    , m_updateTimer(new QTimer(this))
{
    // The timer and both lists are children of this object, so Qt deletes them with it.
    m_updateTimer->setObjectName(QStringLiteral("folderUpdateTimer"));
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(DefaultUpdateDelayMs);
    connect(m_updateTimer, &QTimer::timeout, this, &FolderNotifications::update);
}

FolderNotifications::~FolderNotifications() = default;

void FolderNotifications::watch(Directories *directories)
{
    if (directories) {
        connect(directories, &Directories::sigDirectoriesChanged, this, &FolderNotifications::scheduleUpdate);
        connect(directories, &Directories::connectedNetworkStorageNbrChanged, this,
            &FolderNotifications::scheduleUpdate);
        connect(directories, &Directories::connectedRemovableStorageNbrChanged, this,
            &FolderNotifications::scheduleUpdate);
    }
    // Started for null too: the update asks the source for the folders, not this argument.
    m_updateTimer->start();
}

void FolderNotifications::scheduleUpdate()
{
    // Starting a running timer begins its delay anew. With 100 ms and triggers at 0, 60 and 120
    // ms, the single update comes at about 220 ms.
    m_updateTimer->start();
}

int FolderNotifications::updateDelay() const
{
    return m_updateTimer->interval();
}

void FolderNotifications::setUpdateDelay(int milliseconds)
{
    m_updateTimer->setInterval(milliseconds);
}

void FolderNotifications::update()
{
    // Asked anew at each update, so no pointer to the folders is kept that could outlive a change
    // of configuration. With null, both lists stay as they are and no signal is sent.
    Directories *directories = m_source ? m_source() : nullptr;
    if (!directories) {
        D_LOG(critical) << "[Application] Configuration not available, cannot update folder notifications";
        return;
    }

    ItemMap networkItems = itemsByAlias(m_networkFolders);
    ItemMap removableItems = itemsByAlias(m_removableFolders);
    // One set for both kinds: an alias borne by any listed folder keeps its items.
    QSet<QString> seen;

    // A copy of the list, cheap through Qt's implicit sharing: the references taken in the loop
    // stay valid even if the folder list changes meanwhile.
    const QList<QSharedPointer<Folder>> folders = directories->folders()->m_items;
    for (int i = 0; i < folders.size(); ++i) {
        const QSharedPointer<Folder> &folder = folders.at(i);
        if (!folder) {
            D_LOG(critical) << "[Application] Null folder at index" << i;
            continue;
        }
        const bool isNetwork = folder->type() == Folder::C_folderTypeNetwork;
        const bool isRemovable = folder->type() == Folder::C_folderTypeRemovable;
        // Skipped before the alias is noted as seen. A folder that gets disabled is thus missing
        // from the set, and its item is removed below unless another listed folder bears the
        // alias.
        if (!folder->isEnabled() || (!isNetwork && !isRemovable))
            continue;

        const QString alias = folder->aliasName();
        seen.insert(alias);
        ItemMap &items = isNetwork ? networkItems : removableItems;
        const auto found = items.constFind(alias);
        if (found != items.constEnd()) {
            if (!isInCycle(**found))
                (*found)->setIsConnected(Folder::isValidPath(folder->mountedPath()));
            continue;
        }

        QSharedPointer<DFolderNotificationItem> item(
            new DFolderNotificationItem(alias, folder->type(), folder->displayPath()));
        // The folder's signals report only later changes, so the starting state is taken from its
        // mount point.
        item->setIsConnected(Folder::isValidPath(folder->mountedPath()));
        connectItem(folder.data(), item);
        (isNetwork ? m_networkFolders : m_removableFolders)->append(item);
        // Noted at once, so a second folder of the same kind and alias in this very pass finds the
        // item and does not add another row.
        items.insert(alias, item);
    }

    removeUnseen(m_networkFolders, seen, true);
    removeUnseen(m_removableFolders, seen, false);

    Q_EMIT networkFoldersChanged();
    Q_EMIT removableFoldersChanged();
    D_LOG(debug) << "[Application] Folder notifications update completed:" << m_networkFolders->length()
                 << "network," << m_removableFolders->length() << "removable";
}

void FolderNotifications::connectItem(Folder *folder, const QSharedPointer<DFolderNotificationItem> &item)
{
    // Each connection holds a share of the item and lives as long as the
    // folder: the item keeps following its folder after leaving its list.
    // The item is the context, so reports from another thread arrive queued.
    connect(folder, &Folder::folderStatusChanged, item.data(),
        [item](const QString &, const QVariantMap &statusData) { item->updateFromStatusData(statusData); });
    connect(folder, &Folder::isAvailableChanged, item.data(), [item](bool isAvailable) {
        // Tested when the report arrives, not when the connection is made, so it goes by the
        // item's state at that moment.
        if (!isInCycle(*item))
            item->setIsConnected(isAvailable);
    });
    connect(folder, &Folder::folderConnectionFailed, item.data(),
        [item](const QString &, const QString &errorMessage, bool isPermanent) {
            item->setStatusMessage(errorMessage);
            item->setHasError(true);
            item->setIsPermanentError(isPermanent);
            // A failure ends the cycle: with both flags down, isInCycle() is false again, and
            // later updates and availability reports may set the connected flag.
            item->setIsDetecting(false);
            item->setIsRetrying(false);
            item->setIsConnected(false);
        });
}

void FolderNotifications::removeUnseen(OLM_DFolderNotificationItem *list, const QSet<QString> &seen, bool logRemoval)
{
    // Removing a row shifts only the rows after it, so going down keeps the remaining indexes
    // right. With A, B, C and only A seen, row 2 goes, then row 1, and row 0 is still A. A null
    // entry is removed as well.
    for (int row = list->length() - 1; row >= 0; --row) {
        const QSharedPointer<DFolderNotificationItem> item = list->m_items.at(row);
        const QString alias = item ? item->aliasName() : QString();
        if (item && seen.contains(alias))
            continue;
        if (logRemoval)
            D_LOG(debug) << "[Application] Removing notification for disabled/removed folder:" << alias;
        list->removeAt(row);
    }
}

} // namespace StationApplication
