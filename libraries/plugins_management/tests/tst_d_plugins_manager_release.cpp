/*
 * Creates the process-wide manager, releases it, and follows with a QPointer when it really goes.
 * It lives as long as either the reference dropped by releasePluginsManager() or a copy held by a
 * caller, and each case ends without a manager, so neither disturbs the other.
 */
#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>

#include <QPointer>
#include <QtTest>

using StationTest::LogCapture;

// The manager is one per process: this program makes and drops its own.
class TestDPluginsManagerRelease : public QObject
{
    Q_OBJECT

private slots:
    void theManagerGoesWithItsLastHolder()
    {
        QVERIFY(!getPluginsManager());
        QSharedPointer<IPluginsManager> held = DPluginsManager::createPluginsManager(QPointer<QThread>());
        QVERIFY(held);
        QPointer<QObject> manager = getPluginsManagerToConnect();
        QVERIFY(manager);

        DPluginsManager::releasePluginsManager();
        QVERIFY(!getPluginsManager());
        // A caller's copy keeps the manager, and the relay with it.
        QVERIFY(manager);
        QCOMPARE(getPluginsManagerToConnect(), manager.data());

        // Destruction happens inside this call, not through a later event: the pointer is null on
        // the next line, and the relay lookup then fails with a logged error.
        held.reset();
        QVERIFY(!manager);
        LogCapture log;
        QVERIFY(!getPluginsManagerToConnect());
        QVERIFY(log.contains(QStringLiteral("ERROR: Failure to get the plugin manager interface")));

        // A later creation makes a fresh manager.
        QSharedPointer<IPluginsManager> next = DPluginsManager::createPluginsManager(QPointer<QThread>());
        QVERIFY(next);
        QCOMPARE(getPluginsManager(), next);
        QVERIFY(getPluginsManagerToConnect());
        DPluginsManager::releasePluginsManager();
        QVERIFY(!getPluginsManager());
    }

    void releasingWithoutManagerDoesNothing()
    {
        QVERIFY(!getPluginsManager());
        // Releasing twice is therefore harmless too.
        DPluginsManager::releasePluginsManager();
        QVERIFY(!getPluginsManager());
    }
};

QTEST_GUILESS_MAIN(TestDPluginsManagerRelease)
#include "tst_d_plugins_manager_release.moc"
