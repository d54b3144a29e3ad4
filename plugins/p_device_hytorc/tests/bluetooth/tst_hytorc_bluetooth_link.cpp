/*
 * Runs the HYTORC device plug-in's "startDetection" and "searchAndConnect" orders against fake
 * Bluetooth programs and a scripted driver, then checks three things: the replies to the order,
 * the exact program calls, and what the driver was asked. One bench with two devices serves the
 * whole class, so init() resets the drivers, the device files and the fake programs before each
 * test or table row. A test sets its answers and timing overrides first, sends the order, and
 * waits for a reply before it looks at the records.
 */
#include "device_replies.h"
#include "fake_bluetooth_programs.h"

#include <bus_relay.h>
#include <device_bench.h>
#include <hytorc_timings.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <optional>

using HytorcBluetoothTest::replyWith;
using HytorcBluetoothTest::FakeBluetoothPrograms;
namespace Timings = HytorcDevice::Timings;
using StationTest::DeviceBench;
using StationTest::ScriptedDriver;
using Answer = FakeBluetoothPrograms::Answer;
using Calls = QList<QStringList>;

// The failure table carries an Answer in a column, and Qt Test can store and fetch a column's type
// only if the meta-type system knows it.
Q_DECLARE_METATYPE(Calls)
Q_DECLARE_METATYPE(FakeBluetoothPrograms::Answer)

namespace {

const QUuid c_hytorcId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QString c_address = QStringLiteral("AA:BB:CC:DD:EE:FF");
const QString c_configuredAddress = QStringLiteral("00:1A:7D:DA:71:13");
const QString c_changePath = QStringLiteral("changeDevicePath");
const QString c_close = QStringLiteral("closeConnection");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_failed = QStringLiteral("failed");
const QString c_lastResults = QStringLiteral("lastResults");
// Output of a program that does run but prints none of the success texts that answerEveryStep()
// sets up.
const QByteArray c_noMarker = "Failed: org.bluez.Error.NotReady\n";

// Compared word for word with the recorded call. "stdbuf -oL" makes bluetoothctl flush after each
// line; writing to a pipe it would otherwise hold its output back in blocks, and tools would show
// up late.
const QStringList c_scan { "stdbuf", "-oL", "bluetoothctl", "--timeout", "10", "scan", "on" };
const QStringList c_listing { "bluetoothctl", "devices" };

// The six calls of a full connection, in order. The call counts in the failure table follow from
// it: trust is the third call, connect the fourth and bind the sixth. The device is the RFCOMM
// number as text, and the last "1" is the channel.
Calls connectionCalls(const QString &address, const QString &device)
{
    return { { "bluetoothctl", "remove", address }, { "bluetoothctl", "power", "on" },
        { "timeout", "10", "bluetoothctl", "trust", address }, { "timeout", "15", "bluetoothctl", "connect", address },
        { "rfcomm", "release", device }, { "rfcomm", "bind", device, address, "1" } };
}

// As in the published lists, sn takes the address and mac the name, for example
// tool("00:1A:7D:DA:71:10", "HYTORC LITE").
QVariantMap tool(const QString &sn, const QString &mac)
{
    return { { "sn", sn }, { "mac", mac } };
}

// Signal 0 delivers nothing and just asks whether the process exists. ESRCH alone means it is
// gone; another error, such as a missing permission, would mean that it is still there. A dead
// child that its parent has not yet reaped also still counts as existing.
bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

/*
 * The HYTORC device's Bluetooth discovery and connection, loaded from its
 * file by the real manager above the scripted test driver, with fake
 * bluetoothctl, rfcomm, stdbuf and timeout alone on PATH.
 */
class TestHytorcBluetoothLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void detectionPublishesEveryNewTool();
    void stopKillsTheScan();
    void detectionEndsWhenItsProgramsFail_data();
    void detectionEndsWhenItsProgramsFail();

    void connectionReopensTheDriver();
    void addressHandling_data();
    void addressHandling();
    void stepFailuresCloseTheConnection_data();
    void stepFailuresCloseTheConnection();
    void driverRefusingTheNewPath();
    void oneConnectionAtATime();

private:
    ScriptedDriver &driver(const QUuid &device) { return m_bench.driver(device); }
    void answerEveryStep();
    static QList<QVariantList> published(const QSharedPointer<DeviceBench::Exchange> &exchange);

    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    QTemporaryDir m_root;
    // This device has no address of its own, so an order must bring one; m_configured has
    // c_configuredAddress and RFCOMM number 2 to fall back on.
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_configured = QUuid::createUuid();
    QString m_deviceFile;
    QString m_configuredFile;
    std::unique_ptr<FakeBluetoothPrograms> m_programs;
    // Raised by init(), so that each run gets a program folder of its own and finds no answers or
    // calls from the one before.
    int m_folders = 0;
};

void TestHytorcBluetoothLink::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_deviceFile = m_root.filePath("rfcomm0");
    m_configuredFile = m_root.filePath("rfcomm2");
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_hytorc")) }));
    // No rfcommDevice is given here, and the tests expect number "0" in this device's rfcomm
    // calls.
    QVERIFY(m_bench.addDevice(c_hytorcId, m_device, { { "rfcommDevicePath", m_deviceFile } }));
    QVERIFY(m_bench.addDevice(c_hytorcId, m_configured,
        { { "serialId", c_configuredAddress }, { "rfcommDevice", 2 }, { "rfcommDevicePath", m_configuredFile } }));
}

void TestHytorcBluetoothLink::init()
{
    // The drivers outlive a single test, so answers and records must both go: the tests count
    // records from zero. The defaults set here let closing and reopening succeed; a test that
    // needs a refusal overrides them afterwards.
    for (ScriptedDriver *each : m_bench.drivers()) {
        each->clearAnswers();
        each->clearRecords();
        each->setAnswer(c_close, ScriptedDriver::replies({ { { c_doneOk, true } } }));
        each->setAnswer(c_changePath,
            ScriptedDriver::replies({ { { "results", QVariantMap { { c_doneOk, true }, { "connected", true } } } } }));
    }
    // A device file left by an earlier run would make a bind that creates nothing look like a
    // success.
    QFile::remove(m_deviceFile);
    QFile::remove(m_configuredFile);
    const QString folder = m_root.filePath(QStringLiteral("programs-%1").arg(++m_folders));
    QVERIFY(QDir().mkpath(folder));
    m_programs = std::make_unique<FakeBluetoothPrograms>(folder);
    QVERIFY(m_programs->install());
    m_relay->clear();
}

void TestHytorcBluetoothLink::cleanup()
{
    // Puts PATH back.
    m_programs.reset();
}

// Gives power, trust and connect the output that lets a connection go on. The remove, release and
// bind steps get no text here. The device file is a separate matter: without setBindCreates() the
// connection still fails after the bind.
void TestHytorcBluetoothLink::answerEveryStep()
{
    QVERIFY(m_programs->setAnswers("bluetoothctl power", { Answer::says("Changing power on succeeded\n") }));
    QVERIFY(m_programs->setAnswers("bluetoothctl trust", { Answer::says("Changing trust succeeded\n") }));
    QVERIFY(m_programs->setAnswers(
        "bluetoothctl connect", { Answer::says("Attempting to connect\n[CHG] Device Connected: yes\n") }));
}

// Only neighbouring repeats are merged: replies with the lists A, A, B give A, B, while A, B, A
// would stay three lists. Replies without a list are skipped.
QList<QVariantList> TestHytorcBluetoothLink::published(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    // The order's keep-alive repeats the last list: each list counts once.
    QList<QVariantList> lists;
    for (const QVariantMap &reply : exchange->replies) {
        if (!reply.contains(c_lastResults))
            continue;
        const QVariantList list = reply.value(c_lastResults).toList();
        if (lists.isEmpty() || lists.last() != list)
            lists.append(list);
    }
    return lists;
}

void TestHytorcBluetoothLink::detectionPublishesEveryNewTool()
{
    // The listing of known devices already holds one tool, so a first list can be published before
    // the scan finds anything. The phone must not appear in it.
    QVERIFY(m_programs->setAnswers("bluetoothctl devices",
        { Answer::says("Device 00:1A:7D:DA:71:13 HYTORC 1234\nDevice 11:22:33:44:55:66 Phone\n") }));
    // A line cut in two, a known tool again, and lines that add no tool.
    QVERIFY(m_programs->setAnswers("bluetoothctl scan",
        { Answer::inChunks({ "Discovery started\n[CHG] Device 00:1A:7D:DA:71:13 RSSI: -60\n[NEW] Device 00:1A:7D:DA:",
            "71:10 HYTORC LITE\n[CHG] Device 00:1A:7D:DA:71:13 HYTORC 1234 again\n",
            "[NEW] Device 22:22:22:22:22:22 Headset\n" }) }));
    const auto exchange = m_bench.send(m_device, "startDetection", { { "ignored", 1 } }, 9000);
    QVERIFY(!replyWith(exchange, "orderFinished", 30000).isEmpty());
    const QVariantList first { tool(c_configuredAddress, "HYTORC 1234") };
    // The new tool comes first because the list is sorted by address, 71:10 before 71:13. Sorted
    // by name, "HYTORC 1234" would precede "HYTORC LITE".
    const QVariantList second { tool("00:1A:7D:DA:71:10", "HYTORC LITE"), tool(c_configuredAddress, "HYTORC 1234") };
    // Exactly two lists: the renamed tool, the signal strength line and the headset must not cause
    // a third one.
    QCOMPARE(published(exchange), (QList<QVariantList> { first, second }));
    QCOMPARE(m_programs->calls(), (Calls { c_listing, c_scan }));
    // The device's driver has nothing to do with it.
    QVERIFY(driver(m_device).records().isEmpty());
}

void TestHytorcBluetoothLink::stopKillsTheScan()
{
    // The fake scan prints one tool and then stays alive, so it can end here only by being killed.
    QVERIFY(m_programs->setAnswers("bluetoothctl scan", { Answer::hangs("[NEW] Device 00:1A:7D:DA:71:10 HYTORC LITE\n") }));
    const auto exchange = m_bench.send(m_device, "startDetection", {}, 9000);
    QVERIFY(!replyWith(exchange, c_lastResults).isEmpty());
    // The listing is call 1 and the scan call 2; waiting for both makes sure that index 1 below
    // exists and is the scan's process.
    QTRY_COMPARE(m_programs->callCount(), 2);
    const qint64 scan = m_programs->processIds().at(1);
    QVERIFY(m_bench.stopAndWait(exchange));
    // Polled, since the process may vanish a moment after the order has stopped.
    QTRY_VERIFY(processGone(scan));
    QCOMPARE(published(exchange), (QList<QVariantList> { { tool("00:1A:7D:DA:71:10", "HYTORC LITE") } }));
    // The final reply carries the list once more, so a stopped search still hands over what it
    // found.
    QCOMPARE(exchange->replies.last().value(c_lastResults).toList(), published(exchange).last());
}

void TestHytorcBluetoothLink::detectionEndsWhenItsProgramsFail_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("no bluetoothctl nor stdbuf on PATH") << false;
    QTest::newRow("a scan that never ends") << true;
}

// Both rows must end the same way: the order finishes without a list, and the log tells that the
// scan ended.
void TestHytorcBluetoothLink::detectionEndsWhenItsProgramsFail()
{
    QFETCH(bool, installed);
    StationTest::LogCapture log;
    // Held in an optional so that the override can be made inside the branch below and still last
    // until the end of the test.
    std::optional<StationTimings::Override> shortScan;
    if (installed) {
        QVERIFY(m_programs->setAnswers("bluetoothctl scan", { Answer::hangs() }));
        shortScan.emplace(StationTimings::Override::Entries { { Timings::bluetoothScan, 1000 } });
    } else {
        // An empty folder alone on PATH.
        const QString empty = m_root.filePath(QStringLiteral("empty-%1").arg(m_folders));
        QVERIFY(QDir().mkpath(empty));
        // The old object goes during this assignment and puts PATH back, so install() has to come
        // after it; the other way round, its PATH would be overwritten.
        m_programs = std::make_unique<FakeBluetoothPrograms>(empty, QStringList());
        QVERIFY(m_programs->install());
    }
    const auto exchange = m_bench.send(m_device, "startDetection", {}, 9000);
    const QVariantMap last = replyWith(exchange, "orderFinished", 30000);
    QVERIFY(!last.isEmpty());
    QVERIFY(!last.contains(c_lastResults));
    QVERIFY(log.contains("The Bluetooth scan ended"));
}

void TestHytorcBluetoothLink::connectionReopensTheDriver()
{
    answerEveryStep();
    // The connection looks for the device file after the bind, so the fake bind has to create it.
    QVERIFY(m_programs->setBindCreates(m_deviceFile));
    const auto exchange = m_bench.send(m_device, "searchAndConnect", { { "serialId", c_address } }, 30000);
    const QVariantMap reply = replyWith(exchange, c_doneOk, 30000);
    QCOMPARE(reply.value(c_doneOk), QVariant(true));
    QCOMPARE(reply.value(c_failed), QVariant(false));
    QCOMPARE(m_programs->calls(), connectionCalls(c_address, "0"));

    const QList<ScriptedDriver::Record> changes = driver(m_device).records(c_changePath);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().replyTimeout, 2000);
    // The whole map is compared, so a missing, changed or additional line setting fails the test.
    const QVariantMap expected { { "devicePath", m_deviceFile }, { "rawMode", true }, { "parallelListening", true },
        { "baud_rate", 115200 }, { "data_bits", 8 }, { "parity", 0 }, { "stop_bits", 1 }, { "flow_control", 0 } };
    QCOMPARE(changes.first().parameters, expected);
    // A connection that succeeds must not close the driver it has just reopened.
    QVERIFY(driver(m_device).records(c_close).isEmpty());
}

// An empty address column means that no connection may be made. The last column separates two
// kinds of refusal: text that is empty after cleaning is refused without a log line, while text
// that is left but malformed is logged.
void TestHytorcBluetoothLink::addressHandling_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refusedInLog");

    QTest::newRow("quoted and padded") << false << QVariantMap { { "serialId", "  \"AA:BB:CC:DD:EE:FF\" " } }
                                       << c_address << false;
    // The order brings no serialId, so the address from the device's own configuration is used.
    QTest::newRow("the element's, for an empty instruction") << true << QVariantMap() << c_configuredAddress << false;
    QTest::newRow("empty") << false << QVariantMap { { "serialId", "" } } << QString() << false;
    QTest::newRow("absent") << false << QVariantMap() << QString() << false;
    // The text is a single quote between two double quotes. Cleaning leaves nothing of it, so it
    // counts as empty and not as malformed.
    QTest::newRow("quotes only") << false << QVariantMap { { "serialId", "\"'\"" } } << QString() << false;
    QTest::newRow("too short") << false << QVariantMap { { "serialId", "AA:BB" } } << QString() << true;
    QTest::newRow("a command after it") << false << QVariantMap { { "serialId", "AA:BB:CC:DD:EE:FF;x" } }
                                        << QString() << true;
    QTest::newRow("an option") << false << QVariantMap { { "serialId", "-h" } } << QString() << true;
}

void TestHytorcBluetoothLink::addressHandling()
{
    QFETCH(bool, configured);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, address);
    QFETCH(bool, refusedInLog);
    StationTest::LogCapture log;
    // Cuts the pauses between the steps to a tenth, so that the rows which connect run quickly.
    const StationTimings::Override shortPauses { { Timings::bluetoothPausePercent, 10 } };
    answerEveryStep();
    const QUuid device = configured ? m_configured : m_device;
    QVERIFY(m_programs->setBindCreates(configured ? m_configuredFile : m_deviceFile));

    const auto exchange = m_bench.send(device, "searchAndConnect", parameters, 30000);
    const QVariantMap reply = replyWith(exchange, c_doneOk, 30000);
    const bool connects = !address.isEmpty();
    QCOMPARE(reply.value(c_doneOk), QVariant(connects));
    QCOMPARE(reply.value(c_failed), QVariant(!connects));
    // A refused address must be stopped before the first program runs, hence an empty call list
    // and not merely a shorter one.
    QCOMPARE(m_programs->calls(), connects ? connectionCalls(address, configured ? "2" : "0") : Calls());
    if (connects) {
        QCOMPARE(driver(device).records(c_changePath).first().parameters.value("devicePath"),
            QVariant(configured ? m_configuredFile : m_deviceFile));
    } else {
        // The request to close may reach the driver after the reply, so it is waited for. The
        // driver must not have been asked to change its path either.
        QTRY_COMPARE(driver(device).records(c_close).size(), 1);
        QVERIFY(driver(device).records(c_changePath).isEmpty());
    }
    QCOMPARE(log.contains("Bluetooth address refused"), refusedInLog);
}

// The calls column shows where the run stopped. A crash in trust gives 3 (remove, power, trust),
// and a failed connect gives 4. The 5 for power fits one remove and four tries of power, with
// trust never reached.
void TestHytorcBluetoothLink::stepFailuresCloseTheConnection_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("logged");
    QTest::newRow("power never passes") << "bluetoothctl power" << Answer::says(c_noMarker) << 5 << QString();
    QTest::newRow("connect without a marker") << "bluetoothctl connect" << Answer::says(c_noMarker) << 4 << QString();
    QTest::newRow("a crash") << "bluetoothctl trust" << Answer::crashes() << 3 << QString();
    QTest::newRow("a step that never ends") << "bluetoothctl trust" << Answer::hangs() << 3
                                            << "Bluetooth connection of";
    // With an empty key the answers of answerEveryStep() stay as they are and the Answer is
    // unused. All six calls run, but the fake bind was not told to create the device file.
    QTest::newRow("no device file after the bind") << QString() << Answer() << 6 << QString();
}

void TestHytorcBluetoothLink::stepFailuresCloseTheConnection()
{
    QFETCH(QString, key);
    QFETCH(Answer, answer);
    QFETCH(int, calls);
    QFETCH(QString, logged);
    StationTest::LogCapture log;
    // The step bound of 1000 ms ends the row whose program hangs; the shorter pauses speed up the
    // repeated tries.
    const StationTimings::Override shortWaits { { Timings::bluetoothPausePercent, 10 },
        { Timings::bluetoothStep, 1000 } };
    answerEveryStep();
    // Set after answerEveryStep(), so that it replaces the good answer of this one step.
    if (!key.isEmpty())
        QVERIFY(m_programs->setAnswers(key, { answer }));

    const auto exchange = m_bench.send(m_device, "searchAndConnect", { { "serialId", c_address } }, 30000);
    const QVariantMap reply = replyWith(exchange, c_doneOk, 30000);
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QCOMPARE(reply.value(c_failed), QVariant(true));
    QCOMPARE(m_programs->callCount(), calls);
    QTRY_COMPARE(driver(m_device).records(c_close).size(), 1);
    QVERIFY(driver(m_device).records(c_changePath).isEmpty());
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
}

void TestHytorcBluetoothLink::driverRefusingTheNewPath()
{
    const StationTimings::Override shortPauses { { Timings::bluetoothPausePercent, 10 } };
    answerEveryStep();
    QVERIFY(m_programs->setBindCreates(m_deviceFile));
    // The driver does reply, but its results lack the "doneOk" and "connected" of the default
    // answer from init(), which makes the reply a refusal.
    driver(m_device).setAnswer(c_changePath, ScriptedDriver::replies({ { { "results", QVariantMap() } } }));
    const auto exchange = m_bench.send(m_device, "searchAndConnect", { { "serialId", c_address } }, 30000);
    const QVariantMap reply = replyWith(exchange, c_doneOk, 30000);
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QCOMPARE(reply.value(c_failed), QVariant(true));
    // The new path is asked for six times before the run gives up. The driver then sees two
    // requests to close, against one when a program step fails.
    QCOMPARE(driver(m_device).records(c_changePath).size(), 6);
    QTRY_COMPARE(driver(m_device).records(c_close).size(), 2);
}

void TestHytorcBluetoothLink::oneConnectionAtATime()
{
    // Long enough for the second run to come while the first one's step hangs.
    const StationTimings::Override longStep { { Timings::bluetoothStep, 10000 } };
    // Remove is the first step, so the first run hangs with exactly one call recorded, and a
    // further call could only come from the second run.
    QVERIFY(m_programs->setAnswers("bluetoothctl remove", { Answer::hangs() }));
    const auto first = m_bench.send(m_device, "searchAndConnect", { { "serialId", c_address } }, 30000);
    QTRY_COMPARE(m_programs->callCount(), 1);

    // A different address makes no difference: the device is busy, and the second order is refused
    // without starting a program or closing the driver.
    const auto second = m_bench.send(m_device, "searchAndConnect", { { "serialId", "11:22:33:44:55:66" } }, 30000);
    const QVariantMap refused = replyWith(second, c_doneOk);
    QCOMPARE(refused.value(c_failed), QVariant(true));
    // The first run's link is left alone.
    QVERIFY(first->replies.isEmpty());
    QCOMPARE(m_programs->callCount(), 1);
    QVERIFY(driver(m_device).records(c_close).isEmpty());

    // The first run fails at its step's bound and frees the device for the next one.
    QCOMPARE(replyWith(first, c_doneOk, 30000).value(c_failed), QVariant(true));
    // Waiting for this first close matters twice: it shows that the first run has finished, and it
    // lets the count of 2 at the end stand for the third run alone.
    QTRY_COMPARE(driver(m_device).records(c_close).size(), 1);
    QVERIFY(m_programs->setAnswers("bluetoothctl remove", { Answer::says("") }));
    const StationTimings::Override shortPauses { { Timings::bluetoothPausePercent, 10 } };
    // The empty address makes this run fail as well, but in another way: it asks the driver to
    // close, which the refusal of a busy device did not do. The second close thus shows that the
    // device had been freed.
    const auto third = m_bench.send(m_device, "searchAndConnect", { { "serialId", "" } }, 30000);
    QCOMPARE(replyWith(third, c_doneOk).value(c_failed), QVariant(true));
    QTRY_COMPARE(driver(m_device).records(c_close).size(), 2);
}

QTEST_GUILESS_MAIN(TestHytorcBluetoothLink)
#include "tst_hytorc_bluetooth_link.moc"
