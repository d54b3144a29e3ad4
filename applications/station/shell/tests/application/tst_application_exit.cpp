// The end of a station process: a normal quit ends it with status 0 and
// every thread stopped; a clean-up that hangs is ended by the shutdown
// watchdog with status 3, after its critical line.
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QProcess>
#include <QTest>

class TestApplicationExit : public QObject
{
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
};

void TestApplicationExit::exitStatus_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("watchdogFired");
    QTest::newRow("normal quit") << QStringLiteral("normal") << 0 << false;
    QTest::newRow("clean-up hangs") << QStringLiteral("blocked") << 3 << true;
}

void TestApplicationExit::exitStatus()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(bool, watchdogFired);

    QProcess station;
    station.setProcessChannelMode(QProcess::SeparateChannels);
    station.start(StationTest::buildPath(QStringLiteral(APPLICATION_EXIT_PROBE_FILE)), { mode });
    QVERIFY2(station.waitForStarted(StationTest::c_eventuallyMs), qPrintable(station.errorString()));
    // The plug-in manager thread may take its 2 s and the terminate its 1 s more.
    QVERIFY(station.waitForFinished(3 * StationTest::c_eventuallyMs));
    const QByteArray output = station.readAllStandardOutput() + station.readAllStandardError();

    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QVERIFY2(station.exitCode() == status, output.right(4000).constData());
    QCOMPARE(output.contains("[APP] Shutdown watchdog fired after 20s, forcing process exit"), watchdogFired);
    QVERIFY(!output.contains("QThread: Destroyed while thread is still running"));
    QVERIFY(!output.contains("Failure to stop the Plugins Manager Thread"));
    QVERIFY(output.contains("VERBOSE: ------ CLOSING APPLICATION to restart application ------"));
}

QTEST_GUILESS_MAIN(TestApplicationExit)
#include "tst_application_exit.moc"
