#include <station/shell/application/folder_notifications.h>

#include <configuration/directories.h>
#include "fake_share_manager.h"
#include "fake_sync_manager.h"
#include <configuration/folder.h>
#include "storage_roots.h"

#include <station/shell/tests/application/folder_notification_lists.h>
#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

using StationApplication::FolderNotifications;
using SysconfigTest::FakeShareManager;
using SysconfigTest::FakeShareManagerFactory;
using SysconfigTest::FakeSyncManagerFactory;

namespace {

const QString c_completion = FolderNotificationTest::completionLine();
using FolderNotificationTest::aliases;

DFolderNotificationItem *itemOf(const OLM_DFolderNotificationItem *list, const QString &alias)
{
    for (const QSharedPointer<DFolderNotificationItem> &item : list->m_items) {
        if (item->aliasName() == alias)
            return item.data();
    }
    return nullptr;
}

// Turns a share of addShare() on or off, as the folder page does.
bool setShareEnabled(Folder &share, bool enabled)
{
    return share.update(QStringLiteral("samba"), share.aliasName(), QStringLiteral("data"), QStringLiteral("WORKGROUP"),
        QStringLiteral("10.0.0.5"), QStringLiteral("op"), QString(), enabled, false);
}

} // namespace

class TestFolderNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void updateDelayDefault();
    void triggersWithinTheDelayGiveOneUpdate();
    void internalFoldersGetNoItem();
    void removableItemFollowsItsMountPath();
    void detectingShareShowsItsRetryDelayAndStaysDisconnected();
    void connectionFailure_data();
    void connectionFailure();
    void disabledFolderLosesItsItemAndComesBackFresh();
    void sameAliasOfOneKindSharesItsItem();
    void itemOffItsListStillFollowsItsFolder();
    void aliasSeenInEitherKindKeepsItsItems();
    void noEnabledFolderEmptiesBothLists();
    void nullFolderIsLoggedAndSkipped();
    void missingConfigurationLeavesTheListsAlone();

private:
    QSharedPointer<Folder> addShare(const QString &alias);
    QSharedPointer<Folder> addRemovable(const QString &alias, const QString &path);
    // Runs one update through the timer, the way the station does.
    bool updateFromTheEventLoop();

    QTemporaryDir m_root;
    QTranslator m_translator;
    std::unique_ptr<FakeSyncManagerFactory> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
    std::unique_ptr<Directories> m_directories;
    std::unique_ptr<FolderNotifications> m_notifications;
};

void TestFolderNotifications::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
    QVERIFY(m_translator.load(
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/notification_texts.qm"))));
    QCoreApplication::installTranslator(&m_translator);
}

void TestFolderNotifications::init()
{
    m_sync = std::make_unique<FakeSyncManagerFactory>();
    m_shares = std::make_unique<FakeShareManagerFactory>();
    m_directories = std::make_unique<Directories>(m_root.filePath(QStringLiteral("sync_tracker.db")),
        m_root.filePath(QStringLiteral("trash")), QString(), 60000, QStringList());
    QJsonValue configuration(QJsonObject { { QStringLiteral("general"), QJsonObject() } });
    m_directories->loadSettings(configuration);
    Directories *directories = m_directories.get();
    m_notifications = std::make_unique<FolderNotifications>([directories]() { return directories; });
}

void TestFolderNotifications::cleanup()
{
    m_notifications.reset();
    m_directories.reset();
    m_shares.reset();
    m_sync.reset();
    QDir(PreConfiguration::getRemovableStorageDirectoryPath()).removeRecursively();
}

QSharedPointer<Folder> TestFolderNotifications::addShare(const QString &alias)
{
    return m_directories->addNewFolderAlias(QStringLiteral("samba"), QString(), alias, QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"), QStringLiteral("s3cret"), true,
        false);
}

QSharedPointer<Folder> TestFolderNotifications::addRemovable(const QString &alias, const QString &path)
{
    return m_directories->addNewFolderAlias(QStringLiteral("external"), QString(), alias, path, QString(), QString(),
        QString(), QString(), true, false);
}

bool TestFolderNotifications::updateFromTheEventLoop()
{
    QSignalSpy updated(m_notifications.get(), &FolderNotifications::removableFoldersChanged);
    m_notifications->scheduleUpdate();
    return updated.wait(10000);
}

void TestFolderNotifications::updateDelayDefault()
{
    QCOMPARE(FolderNotifications::DefaultUpdateDelayMs, 100);
    QCOMPARE(m_notifications->updateDelay(), 100);
    auto *timer = m_notifications->findChild<QTimer *>(QStringLiteral("folderUpdateTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
}

void TestFolderNotifications::triggersWithinTheDelayGiveOneUpdate()
{
    StationTest::LogCapture log;
    QSignalSpy network(m_notifications.get(), &FolderNotifications::networkFoldersChanged);
    QSignalSpy removable(m_notifications.get(), &FolderNotifications::removableFoldersChanged);
    m_notifications->watch(m_directories.get());
    QCOMPARE(network.count(), 0); // the first update comes from the event loop
    QVERIFY(removable.wait(10000));
    QCOMPARE(network.count(), 1);

    emit m_directories->sigDirectoriesChanged();
    emit m_directories->connectedNetworkStorageNbrChanged();
    emit m_directories->connectedRemovableStorageNbrChanged();
    QVERIFY(removable.wait(10000));
    // Once the update has run nothing is pending: no second update can follow.
    QVERIFY(!m_notifications->findChild<QTimer *>(QStringLiteral("folderUpdateTimer"))->isActive());
    QCOMPARE(network.count(), 2);
    QCOMPARE(removable.count(), 2);
    QCOMPARE(log.count(c_completion), 2);
}

void TestFolderNotifications::internalFoldersGetNoItem()
{
    QVERIFY(!m_directories->folders()->m_items.isEmpty()); // the station's built-in internal folders
    const auto internal = m_directories->addNewFolderAlias(QStringLiteral("internal"), QString(),
        QStringLiteral("LOCAL"), QStringLiteral("local"), QString(), QString(), QString(), QString(), true, false);
    QVERIFY(internal);
    QVERIFY(Folder::isValidPath(internal->mountedPath()));
    m_notifications->update();
    QCOMPARE(m_notifications->networkFolders()->length(), 0);
    QCOMPARE(m_notifications->removableFolders()->length(), 0);
}

void TestFolderNotifications::removableItemFollowsItsMountPath()
{
    const auto folder = addRemovable(QStringLiteral("KEY"), QStringLiteral("docs"));
    QVERIFY(folder);
    QVERIFY(updateFromTheEventLoop());
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "KEY" });
    QCOMPARE(m_notifications->networkFolders()->length(), 0);
    DFolderNotificationItem *item = itemOf(m_notifications->removableFolders(), QStringLiteral("KEY"));
    QCOMPARE(item->folderType(), QStringLiteral("external"));
    QCOMPARE(item->displayPath(), folder->displayPath());
    QVERIFY(!item->isConnected()); // no storage plugged in

    QVERIFY(QDir().mkpath(folder->mountedPath()));
    QSignalSpy connected(item, &DFolderNotificationItem::isConnectedChanged);
    QVERIFY(updateFromTheEventLoop());
    QCOMPARE(itemOf(m_notifications->removableFolders(), QStringLiteral("KEY")), item); // the same item, refreshed
    QVERIFY(item->isConnected());
    QCOMPARE(connected.count(), 1);

    QVERIFY(QDir(folder->mountedPath()).removeRecursively());
    m_notifications->update();
    QVERIFY(!item->isConnected());
}

void TestFolderNotifications::detectingShareShowsItsRetryDelayAndStaysDisconnected()
{
    const auto folder = addShare(QStringLiteral("NAS"));
    QVERIFY(folder);
    FakeShareManager *share = m_shares->latestFor(QStringLiteral("NAS"));
    QVERIFY(share);
    m_notifications->update();
    DFolderNotificationItem *item = itemOf(m_notifications->networkFolders(), QStringLiteral("NAS"));
    QVERIFY(item);
    QCOMPARE(item->folderType(), QStringLiteral("samba"));
    QVERIFY(!item->isConnected());

    emit share->serverDetectionRetrying(4999);
    QVERIFY(item->isDetecting());
    QCOMPARE(item->nextRetryDelay(), 4999);
    QCOMPARE(item->statusMessage(), QStringLiteral("Server 10.0.0.5 not responding, retry in 4 s"));

    // The mount point is there, but the share is still being detected.
    QVERIFY(QDir().mkpath(folder->mountedPath()));
    m_notifications->update();
    QVERIFY(!item->isConnected());
    emit folder->isAvailableChanged(true);
    QVERIFY(!item->isConnected());

    share->mount();
    QVERIFY(item->isConnected());
    QVERIFY(!item->isDetecting());
}

void TestFolderNotifications::connectionFailure_data()
{
    QTest::addColumn<bool>("isPermanent");
    QTest::newRow("permanent") << true;
    QTest::newRow("retry possible") << false;
}

void TestFolderNotifications::connectionFailure()
{
    QFETCH(bool, isPermanent);
    const auto folder = addShare(QStringLiteral("NAS"));
    QVERIFY(folder);
    m_notifications->update();
    DFolderNotificationItem *item = itemOf(m_notifications->networkFolders(), QStringLiteral("NAS"));
    QVERIFY(item);
    emit m_shares->latestFor(QStringLiteral("NAS"))->serverDetectionRetrying(4999);
    QVERIFY(item->isDetecting());

    QVERIFY(QMetaObject::invokeMethod(folder.data(), "folderConnectionFailed", Q_ARG(QString, folder->aliasName()),
        Q_ARG(QString, QStringLiteral("Access denied")), Q_ARG(bool, isPermanent)));
    QCOMPARE(item->statusMessage(), QStringLiteral("Access denied"));
    QVERIFY(item->hasError());
    QCOMPARE(item->isPermanentError(), isPermanent);
    QVERIFY(!item->isDetecting());
    QVERIFY(!item->isRetrying());
    QVERIFY(!item->isConnected());

    // Out of the cycle, the folder's availability reaches the item again.
    emit folder->isAvailableChanged(true);
    QVERIFY(item->isConnected());
}

void TestFolderNotifications::disabledFolderLosesItsItemAndComesBackFresh()
{
    const auto folder = addShare(QStringLiteral("NAS"));
    QVERIFY(folder);
    m_notifications->update();
    QPointer<DFolderNotificationItem> first = itemOf(m_notifications->networkFolders(), QStringLiteral("NAS"));
    QVERIFY(first);
    QVERIFY(QMetaObject::invokeMethod(folder.data(), "folderConnectionFailed", Q_ARG(QString, folder->aliasName()),
        Q_ARG(QString, QStringLiteral("Access denied")), Q_ARG(bool, true)));
    QVERIFY(first->hasError());

    StationTest::LogCapture log;
    QVERIFY(setShareEnabled(*folder, false));
    QVERIFY(!folder->isEnabled());
    m_notifications->update();
    QCOMPARE(m_notifications->networkFolders()->length(), 0);
    QCOMPARE(log.count(QStringLiteral("[Application] Removing notification for disabled/removed folder: \"NAS\"")), 1);
    QVERIFY(first); // still wired to its folder, unseen

    QVERIFY(setShareEnabled(*folder, true));
    m_notifications->update();
    DFolderNotificationItem *second = itemOf(m_notifications->networkFolders(), QStringLiteral("NAS"));
    QVERIFY(second);
    QVERIFY(second != first.data());
    QVERIFY(!second->hasError());
    QVERIFY(!second->isPermanentError());
    QVERIFY(second->statusMessage().isEmpty());
}

void TestFolderNotifications::sameAliasOfOneKindSharesItsItem()
{
    QVERIFY(addRemovable(QStringLiteral("KEY"), QStringLiteral("docs")));
    QVERIFY(addRemovable(QStringLiteral("KEY"), QStringLiteral("other")));
    m_notifications->update();
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "KEY" });
    m_notifications->update();
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "KEY" });
}

void TestFolderNotifications::itemOffItsListStillFollowsItsFolder()
{
    const auto folder = addShare(QStringLiteral("NAS"));
    QVERIFY(folder);
    m_notifications->update();
    QPointer<DFolderNotificationItem> item = itemOf(m_notifications->networkFolders(), QStringLiteral("NAS"));
    QVERIFY(item);
    QVERIFY(setShareEnabled(*folder, false));
    m_notifications->update();
    QCOMPARE(m_notifications->networkFolders()->length(), 0);

    QVERIFY(item);
    QVERIFY(QMetaObject::invokeMethod(folder.data(), "folderConnectionFailed", Q_ARG(QString, folder->aliasName()),
        Q_ARG(QString, QStringLiteral("Host unreachable")), Q_ARG(bool, false)));
    QCOMPARE(item->statusMessage(), QStringLiteral("Host unreachable"));
    QVERIFY(item->hasError());
}

void TestFolderNotifications::aliasSeenInEitherKindKeepsItsItems()
{
    const auto share = addShare(QStringLiteral("DUAL"));
    const auto removable = addRemovable(QStringLiteral("DUAL"), QStringLiteral("dual"));
    QVERIFY(share && removable);
    m_notifications->update();
    QCOMPARE(aliases(m_notifications->networkFolders()), QStringList { "DUAL" });
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "DUAL" });

    QVERIFY(setShareEnabled(*share, false));
    m_notifications->update();
    QCOMPARE(aliases(m_notifications->networkFolders()), QStringList { "DUAL" });
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "DUAL" });
}

void TestFolderNotifications::noEnabledFolderEmptiesBothLists()
{
    QVERIFY(addShare(QStringLiteral("NAS")));
    QVERIFY(addShare(QStringLiteral("ARCHIVE")));
    QVERIFY(addRemovable(QStringLiteral("KEY"), QStringLiteral("docs")));
    m_notifications->update();
    // Rows keep the order in which their folders were first seen.
    QCOMPARE(aliases(m_notifications->networkFolders()), (QStringList { "NAS", "ARCHIVE" }));
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "KEY" });

    m_directories->folders()->clear();
    StationTest::LogCapture log;
    QSignalSpy network(m_notifications.get(), &FolderNotifications::networkFoldersChanged);
    QSignalSpy removable(m_notifications.get(), &FolderNotifications::removableFoldersChanged);
    QSignalSpy networkRows(m_notifications->networkFolders(), &QAbstractItemModel::rowsRemoved);
    m_notifications->update();
    QCOMPARE(m_notifications->networkFolders()->length(), 0);
    QCOMPARE(m_notifications->removableFolders()->length(), 0);
    // From the last row up; only the network items' removals are logged.
    QCOMPARE(networkRows.count(), 2);
    QCOMPARE(networkRows.at(0).at(1).toInt(), 1);
    QCOMPARE(networkRows.at(1).at(1).toInt(), 0);
    const auto removals = log.linesContaining(QStringLiteral("[Application] Removing notification for"));
    QCOMPARE(removals.size(), 2);
    QVERIFY(removals.at(0).message().endsWith(QLatin1String("\"ARCHIVE\"")));
    QVERIFY(removals.at(1).message().endsWith(QLatin1String("\"NAS\"")));
    QCOMPARE(removals.first().type, QtDebugMsg);
    QCOMPARE(network.count(), 1);
    QCOMPARE(removable.count(), 1);
    const auto lines = log.linesContaining(c_completion);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().message(), c_completion + QStringLiteral(" 0 network, 0 removable"));
    QCOMPARE(lines.first().type, QtDebugMsg);
}

void TestFolderNotifications::nullFolderIsLoggedAndSkipped()
{
    const int nullIndex = m_directories->folders()->length();
    m_directories->folders()->append(QSharedPointer<Folder>());
    QVERIFY(addRemovable(QStringLiteral("KEY"), QStringLiteral("docs")));
    StationTest::LogCapture log;
    m_notifications->update();
    const auto lines = log.linesContaining(QStringLiteral("[Application] Null folder at index"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().message(), QStringLiteral("[Application] Null folder at index %1").arg(nullIndex));
    QCOMPARE(aliases(m_notifications->removableFolders()), QStringList { "KEY" });
}

void TestFolderNotifications::missingConfigurationLeavesTheListsAlone()
{
    QVERIFY(addRemovable(QStringLiteral("KEY"), QStringLiteral("docs")));
    Directories *source = m_directories.get();
    FolderNotifications notifications([&source]() { return source; });
    notifications.update();
    QCOMPARE(notifications.removableFolders()->length(), 1);

    source = nullptr;
    StationTest::LogCapture log;
    QSignalSpy removable(&notifications, &FolderNotifications::removableFoldersChanged);
    notifications.update();
    const auto lines =
        log.linesContaining(QStringLiteral("[Application] Configuration not available, cannot update folder notifications"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(notifications.removableFolders()->length(), 1);
    QCOMPARE(removable.count(), 0);
    QCOMPARE(log.count(c_completion), 0);
}

QTEST_GUILESS_MAIN(TestFolderNotifications)
#include "tst_folder_notifications.moc"
