/*
 * Checks that folder updates run from the event loop and that a burst of change signals is merged
 * into one update. A station is built first, then the application on it, and signal spies and a
 * log capture count the updates. The single test covers the first update, then adds a folder alias
 * to the shared configuration and expects the application's removable list to grow by it.
 */
#include <station/shell/application/application.h>
#include <station/shell/tests/application/application_station.h>
#include <configuration/d_be_configuration.h>
#include <station/common/d_folder_notification_item.h>
#include <configuration/directories.h>
#include <configuration/folder.h>

#include <station/shell/tests/application/folder_notification_lists.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using ApplicationTest::ApplicationStation;

namespace {

// Initialised before main() runs, so completionLine() is called while no application object exists
// yet.
const QString c_completion = FolderNotificationTest::completionLine();
using FolderNotificationTest::aliases;

} // namespace

// The folder notifications as the application object wires them over its
// configuration's folders.
class TestApplicationFolders : public QObject
{
    Q_OBJECT

private slots:
    void foldersOfTheConfigurationReachTheApplicationsLists();
};

void TestApplicationFolders::foldersOfTheConfigurationReachTheApplicationsLists()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    StationTest::LogCapture log;

    Application *application = station.makeApplication();
    QSignalSpy network(application, &Application::networkFoldersNotificationsChanged);
    QSignalSpy removable(application, &Application::removableFoldersNotificationsChanged);
    QCOMPARE(log.count(c_completion), 0); // the first update comes from the event loop
    // wait() returns once control is back in the event loop, so the counts below cover the whole
    // handler that emitted the signal.
    QVERIFY(removable.wait(StationTest::c_eventuallyMs));
    QCOMPARE(network.count(), 1);
    QCOMPARE(log.count(c_completion), 1);

    OLM_DFolderNotificationItem *removableList = application->removableFoldersNotifications();
    QVERIFY(removableList);
    QVERIFY(application->networkFoldersNotifications());
    // A property name that did not match would give a null pointer here, which differs from the
    // list checked above.
    QCOMPARE(application->property("removableFoldersNotifications").value<OLM_DFolderNotificationItem *>(),
        removableList);
    // The shutdown's timer clean-up finds the update timer among the application's descendants.
    QVERIFY(application->findChild<QTimer *>(QStringLiteral("folderUpdateTimer")));

    Directories *directories = DBeConfiguration::getInstance()->directories();
    QVERIFY(directories);
    // Copied before the alias is added, so the final comparison holds whatever folders the station
    // already has.
    const QStringList before = aliases(removableList);
    QVERIFY(directories->addNewFolderAlias(QStringLiteral("external"), QString(), QStringLiteral("KEY"),
        QStringLiteral("docs"), QString(), QString(), QString(), QString(), true, false));
    // The three signals go out without a return to the event loop: the counts must go from 1 to 2,
    // not to 4.
    emit directories->sigDirectoriesChanged();
    emit directories->connectedNetworkStorageNbrChanged();
    emit directories->connectedRemovableStorageNbrChanged();
    QVERIFY(removable.wait(StationTest::c_eventuallyMs));
    // An idle timer means no further update is pending that could raise the counts later.
    QVERIFY(!application->findChild<QTimer *>(QStringLiteral("folderUpdateTimer"))->isActive());
    QCOMPARE(removable.count(), 2);
    QCOMPARE(network.count(), 2);
    QCOMPARE(log.count(c_completion), 2);
    QCOMPARE(aliases(removableList), before + QStringList { "KEY" });
}

QTEST_MAIN(TestApplicationFolders)
#include "tst_application_folders.moc"
