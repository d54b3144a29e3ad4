#pragma once

#include <station/common/d_folder_notification_item.h>

#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <functional>

class Directories;
class Folder;
class QTimer;

namespace StationApplication {

/*!
 * The notification bar's lists of the station's network share ("samba")
 * and removable storage ("external") folders: one DFolderNotificationItem
 * per enabled folder of either kind, kept in step with the configuration's
 * folders.
 *
 * An update walks the folders that the source gives: a folder seen for
 * the first time gets a new item, appended to the list of its kind and
 * wired to its folder's status reports; a folder already listed only has
 * its connected flag refreshed (not while its share is being detected or
 * retried); an item whose alias no enabled folder of a listed kind bears
 * any more leaves its list. Rows keep the order in which their folders
 * were first seen.
 *
 * Triggers are gathered: scheduleUpdate() restarts a short single-shot
 * timer, so a burst of changes gives one update from the event loop.
 *
 * An item stays wired to its folder as long as the folder object exists,
 * also after it has left its list.
 *
 * Main thread only.
 */
class FolderNotifications : public QObject
{
    Q_OBJECT

public:
    //! The configuration's folders, or null when there is no configuration.
    using DirectoriesSource = std::function<Directories *()>;

    //! The time that scheduleUpdate() waits for further triggers.
    static constexpr int DefaultUpdateDelayMs = 100;

    explicit FolderNotifications(DirectoriesSource source, QObject *parent = nullptr);
    ~FolderNotifications() override;

    //! The items of the network share folders.
    OLM_DFolderNotificationItem *networkFolders() const { return m_networkFolders; }
    //! The items of the removable storage folders.
    OLM_DFolderNotificationItem *removableFolders() const { return m_removableFolders; }

    /*!
     * Schedules an update at each change of \a directories' folder set or
     * of its number of connected storages, and a first one now.
     */
    void watch(Directories *directories);

    //! (Re)starts the update timer: several calls within the delay give one update.
    void scheduleUpdate();

    //! Brings both lists in step with the source's folders now.
    void update();

    int updateDelay() const;
    //! Replaces the delay of scheduleUpdate(), DefaultUpdateDelayMs by default.
    void setUpdateDelay(int milliseconds);

Q_SIGNALS:
    //! After every update, also one that changed nothing.
    void networkFoldersChanged();
    //! After every update, also one that changed nothing.
    void removableFoldersChanged();

private:
    static void connectItem(Folder *folder, const QSharedPointer<DFolderNotificationItem> &item);
    // Removes, from the last row up, the items whose alias is not in seen.
    void removeUnseen(OLM_DFolderNotificationItem *list, const QSet<QString> &seen, bool logRemoval);

    DirectoriesSource m_source;
    OLM_DFolderNotificationItem *m_networkFolders = nullptr;
    OLM_DFolderNotificationItem *m_removableFolders = nullptr;
    QTimer *m_updateTimer = nullptr;
};

} // namespace StationApplication
