#include "serial_worker_bench.h"

#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using SerialDriverTest::WorkerBench;

namespace {

/*
 * A bluetoothctl that answers "show" with the controller's state held in a
 * file, turns it on with "power on" and "pairable on", logs every call, and
 * hangs on every call ("HANG-ALL" in the state file) or on "power on"
 * ("HANG-ACTIVATION"); a controller that "STAYS-OFF" ignores "power on".
 */
const char c_standIn[] = R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
state=$(cat "$here/state")
case "$state:$*" in *HANG-ACTIVATION*:power*) sleep 8 ;; *HANG-ALL*) sleep 8 ;; esac
case "$*" in
show) printf '%s\n' "$state" ;;
"power on") grep -q STAYS-OFF "$here/state" || sed -i 's/Powered: no/Powered: yes/' "$here/state" ;;
"pairable on") sed -i 's/Pairable: no/Pairable: yes/' "$here/state" ;;
esac
)";

} // namespace

/*
 * The Bluetooth preparation of the serial worker ("connect" to the device
 * path "bluetooth") against a bluetoothctl stand-in first on PATH.
 */
class TestSerialBluetooth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theControllerIsMadeReady_data();
    void theControllerIsMadeReady();

private:
    QTemporaryDir m_bin;
    std::unique_ptr<StationTest::EnvironmentGuard> m_path;
};

void TestSerialBluetooth::initTestCase()
{
    QVERIFY(m_bin.isValid());
    QFile script(m_bin.filePath(QStringLiteral("bluetoothctl")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(c_standIn);
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_path = std::make_unique<StationTest::EnvironmentGuard>(
        "PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
}

void TestSerialBluetooth::theControllerIsMadeReady_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("logged");
    QTest::newRow("powered off, not pairable")
        << QByteArray("Controller 00:11:22:33:44:55\nPowered: no\nPairable: no") << true
        << QStringList { "show", "power on", "pairable on", "show" } << QString();
    QTest::newRow("already on") << QByteArray("Controller 00:11:22:33:44:55\nPowered: yes\nPairable: yes") << true
                                << QStringList { "show" } << QString();
    QTest::newRow("no controller") << QByteArray("Waiting to connect to bluetoothd...") << false
                                   << QStringList { "show" } << QStringLiteral("[BT] ERROR: No Bluetooth controller found");
    QTest::newRow("show hangs") << QByteArray("HANG-ALL Controller") << false << QStringList { "show" }
                                << QStringLiteral("[BT] ERROR: bluetoothctl timeout");
    QTest::newRow("power on hangs") << QByteArray("Controller HANG-ACTIVATION\nPowered: no") << false
                                    << QStringList { "show", "power on" }
                                    << QStringLiteral("[BT] ERROR: bluetoothctl timeout");
    QTest::newRow("stays off") << QByteArray("Controller STAYS-OFF\nPowered: no\nPairable: yes") << false
                               << QStringList { "show", "power on", "show" }
                               << QStringLiteral("[BT] ERROR: Power is still OFF after activation attempt");
}

void TestSerialBluetooth::theControllerIsMadeReady()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, connected);
    QFETCH(QStringList, calls);
    QFETCH(QString, logged);
    QFile::remove(m_bin.filePath(QStringLiteral("calls")));
    QFile stateFile(m_bin.filePath(QStringLiteral("state")));
    QVERIFY(stateFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stateFile.write(state + '\n');
    stateFile.close();

    StationTest::LogCapture log;
    WorkerBench bench;
    const quint64 connect = bench.start(QStringLiteral("connect"),
        bench.portSettings({ { QStringLiteral("devicePath"), QStringLiteral("bluetooth") } }));
    QVERIFY(bench.waitForAnswers(connect, 1, 15000));
    QCOMPARE(bench.answers(connect).first().data.value(QStringLiteral("connected")), QVariant(connected));
    QCOMPARE(bench.worker()->isConnected(), connected);
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));

    QFile record(m_bin.filePath(QStringLiteral("calls")));
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), calls);

    if (connected) {
        // No port behind the controller: a write cannot go anywhere, and says so.
        const quint64 write = bench.start(QStringLiteral("write"), { { QStringLiteral("frame"), QByteArray("x") } });
        QVERIFY(bench.waitForEnd(write));
        QVERIFY(!bench.endedOk(write));
        QCOMPARE(bench.answers(write).first().data.value(QStringLiteral("cmd_success")), QVariant(false));
        QVERIFY(log.contains(QStringLiteral("[-- Serial Worker --] Serial pointer is null")));
    }
}

QTEST_GUILESS_MAIN(TestSerialBluetooth)
#include "tst_serial_bluetooth.moc"
