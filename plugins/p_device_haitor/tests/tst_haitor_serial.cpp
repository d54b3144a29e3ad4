/*
 * Runs the device against an emulated radio module and wrench over a pseudo-terminal, so that
 * framing, echoes and port handling go through the real serial driver. init() builds the link, the
 * emulator and the station for each data row, and cleanup() takes them down in an order their
 * references require. Commands go in through ask() or a kept exchange, the emulator answers on the
 * line, and the cases check the replies together with the lines the emulator received. Those lines
 * accumulate over a case, so later checks skip the ones already accounted for.
 */
#include "haitor_emulator.h"

#include <device_bench.h>
#include <haitor_timings.h>
#include <test_support/plugin_files.h>
#include <test_support/serial_link/serial_device_link.h>

#include <QtTest>

#include <memory>

using HaitorTest::HaitorEmulator;
using StationTest::DeviceBench;

namespace {
const QUuid c_haitorId(QStringLiteral("{b3b68306-268a-4bce-b400-9f7c133e4cef}"));
const QByteArray c_first = "OK:UNT0,TRQ25,ANG30,NUM0";
const QByteArray c_second = "OK:UNT1,TRQ40,ANG0,NUM2";
} // namespace

/*
 * The Haitor device on the real serial driver, whose port is the slave
 * side of a pseudo-terminal pair found through the real USB device
 * service; the radio module and wrench emulator holds the master side.
 * The driver is switched to parallel listening, as a Haitor station's
 * configuration does, so that every listening of the device hears the
 * link. Each case runs with answers joined in one write and split over
 * two.
 */
class TestHaitorSerial : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readingsReachTheTool_data();
    void readingsReachTheTool();
    void theWrenchIsConnectedAndSetUp_data();
    void theWrenchIsConnectedAndSetUp();
    void programsAreListedAndSelected_data();
    void programsAreListedAndSelected();
    void noWrenchInTheAirClosesTheLink();

private:
    void addSplitColumn();
    QVariantMap ask(const QString &command, const QVariantMap &parameters, int timeoutMs = 4000);

    std::unique_ptr<DeviceBench> m_station;
    std::unique_ptr<StationTest::SerialDeviceLink> m_link;
    // Not owned: it points into m_link and is valid only between init() and cleanup(). The
    // emulator works on the same terminal.
    StationTest::PseudoTerminal *m_line = nullptr;
    std::unique_ptr<HaitorEmulator> m_wrench;
    // The same id serves every case, which works because each one gets a new station.
    const QUuid m_device = QUuid::createUuid();
};

void TestHaitorSerial::init()
{
    // The link's USB device service joins the bus of the station's plug-in manager: the station comes first.
    m_station = std::make_unique<DeviceBench>();
    m_link = std::make_unique<StationTest::SerialDeviceLink>();
    QVERIFY(m_link->start());
    m_line = &m_link->terminal();
    m_wrench = std::make_unique<HaitorEmulator>(*m_line);
    m_wrench->addModule("00:11:22:33:44:55", "OTHER", "-70");
    // The module that carries the serial id configured for the device below. The other one is
    // there so that the device has to choose by serial id rather than take the first module found.
    m_wrench->addModule("A1:B2:C3:D4:E5:F6", "SN123", "-61");
    m_wrench->setPrograms({ c_first, c_second });
    QVERIFY(m_station->start(StationTest::pluginFiles(
        { QStringLiteral("plgn_device_haitor"), QStringLiteral("plgn_driver_serial") })));
    QVERIFY(m_station->addDeviceOnDriver(c_haitorId, m_device, StationTest::SerialDeviceLink::driverPluginId(),
        m_link->driverParameters(),
        { { QStringLiteral("serialId"), QStringLiteral("SN123") } }));
    // Addressed to the driver, not the device, so it can only follow addDeviceOnDriver(), which
    // ties the two together.
    const QVariantMap parallel = m_station->ask(m_station->driverOf(m_device), QStringLiteral("setParallelListening"),
        { { QStringLiteral("parallelListening"), true } });
    // An empty reply is a failure, but a reply without "doneOk" counts as success because the
    // default is true.
    QVERIFY2(!parallel.isEmpty() && parallel.value(QStringLiteral("doneOk"), true).toBool(),
        qPrintable(QVariant(parallel).toString()));
}

void TestHaitorSerial::cleanup()
{
    // The station goes first because its driver uses the port, then the emulator, which works on
    // the terminal, and last the link that owns that terminal. Member destruction alone would
    // remove the station last.
    m_station.reset();
    m_wrench.reset();
    m_line = nullptr;
    m_link.reset();
}

void TestHaitorSerial::addSplitColumn()
{
    QTest::addColumn<bool>("split");
    QTest::newRow("joined") << false;
    QTest::newRow("split") << true;
}

// Waits 2000 ms longer than the command's own timeout, so that a failure reported at that timeout
// is still received. Without a reply the map is empty, and the caller's comparison of a value then
// fails.
QVariantMap TestHaitorSerial::ask(const QString &command, const QVariantMap &parameters, int timeoutMs)
{
    auto exchange = m_station->send(m_device, command, parameters, timeoutMs);
    if (!m_station->waitForReplies(exchange, 1, timeoutMs + 2000))
        return QVariantMap();
    return exchange->replies.last();
}

void TestHaitorSerial::readingsReachTheTool_data()
{
    addSplitColumn();
}

// The first reading only establishes that the listening works; the second one is the subject,
// arriving either in two pieces or in one write behind another answer.
void TestHaitorSerial::readingsReachTheTool()
{
    QFETCH(bool, split);
    auto listening = m_station->send(m_device, QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, 4000);
    // The listening is up once an answer of the wrench reaches it: the reading after it does too.
    const QByteArray reading = "RE:F:12,C,OK,35,OK,4,OK\r\n";
    // A reading sent before the listening is up would be lost, so it is sent again about every 200
    // ms until one gets through. More than one may arrive, which is why the reply count is taken
    // afterwards.
    QVERIFY(StationTest::waitUntil([&] {
        if (listening->replies.isEmpty())
            m_wrench->send(reading);
        return StationTest::waitUntil([&] { return !listening->replies.isEmpty(); }, 200);
    }));
    const int before = listening->replies.size();
    if (split) {
        QVERIFY(m_wrench->send("RE:F:13,C,"));
        // Waits until the first half has been read off the line. Otherwise both halves could be
        // picked up in one read, and the split would not be tested.
        QVERIFY(StationTest::waitUntil([&] { return m_line->unreadBytes() == 0; }));
        QVERIFY(m_wrench->send("NOK,36,OK,5,OK\r\n"));
    } else {
        // The "OK:1" line shares the write with the reading and must neither be reported as an
        // event nor hide the reading behind it.
        QVERIFY(m_wrench->send("OK:1\r\nRE:F:13,C,NOK,36,OK,5,OK\r\n"));
    }
    QVERIFY(m_station->waitForReplies(listening, before + 1));
    const QVariantMap first = listening->replies.first().value(QStringLiteral("eventData")).toMap();
    QCOMPARE(first.value(QStringLiteral("convertedTorque")), QVariant("12"));
    QCOMPARE(first.value(QStringLiteral("readingStatus")), QVariant("OK"));
    // Nothing has been listed or selected yet, so readings carry program 0.
    QCOMPARE(first.value(QStringLiteral("progId")), QVariant(0));
    const QVariantMap last = listening->replies.last().value(QStringLiteral("eventData")).toMap();
    // The comma-separated fields map in order: 13, C, NOK, 36, OK, 5, OK. The expected
    // eventCountNo is copied from the event itself, as its value depends on how many readings were
    // sent; the next check only requires it to grow.
    QCOMPARE(last,
        (QVariantMap { { "convertedTorque", "13" }, { "direction", "C" }, { "torqueStatus", "NOK" },
            { "snugTorqueAngle", "36" }, { "angleStatus", "OK" }, { "readingNumber", "5" }, { "readingStatus", "OK" },
            { "eventCountNo", last.value(QStringLiteral("eventCountNo")) }, { "progId", 0 } }));
    QVERIFY(last.value(QStringLiteral("eventCountNo")).toInt() > first.value(QStringLiteral("eventCountNo")).toInt());
    QVERIFY(m_station->stopAndWait(listening));
}

void TestHaitorSerial::theWrenchIsConnectedAndSetUp_data()
{
    addSplitColumn();
}

// Walks through the set-up in the order a station would need it: find the module, connect,
// configure, then lock and unlock.
void TestHaitorSerial::theWrenchIsConnectedAndSetUp()
{
    QFETCH(bool, split);
    m_wrench->setSplit(split);
    QVariantMap reply = ask(QStringLiteral("checkSerialId"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("serialId")), QVariant("SN123"));

    reply = ask(QStringLiteral("searchAndConnect"), QVariantMap(), 20000);
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    // The scan, then "ATH", then a dial to the address of SN123 with its colons removed. As this
    // is the full history, it also shows that checkSerialId sent nothing.
    QCOMPARE(m_wrench->lines(), (QByteArrayList { "ATS", "ATH", "ATD A1B2C3D4E5F6" }));

    reply = ask(QStringLiteral("sendInitConfig"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(reply.value(QStringLiteral("failed")), QVariant(false));
    // Skips the three connection lines; the lock check further down skips six, these three
    // included.
    QCOMPARE(m_wrench->lines().mid(3), (QByteArrayList { "DT:1", "SC:TL:2", "RE:1" }));

    reply = ask(QStringLiteral("setLock"), { { QStringLiteral("lock"), false } });
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    // The echo of "DT:1" comes before the error, so the device has to pass over it and take
    // "ERR:7" as the refusal.
    m_wrench->setAnswer("DT:1", { "DT:1", "ERR:7" });
    reply = ask(QStringLiteral("setLock"), { { QStringLiteral("lock"), true } });
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
    QCOMPARE(m_wrench->lines().mid(6), (QByteArrayList { "DT:0", "DT:1" }));

    reply = ask(QStringLiteral("setKeepAliveFonction"),
        { { QStringLiteral("frame"), QStringLiteral("DI:C\r\n") }, { QStringLiteral("responseFrame"), QStringLiteral("OK:") } });
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
}

void TestHaitorSerial::programsAreListedAndSelected_data()
{
    addSplitColumn();
}

// Lists the programs first, because the preset, the range check and the selection that follow all
// depend on what the listing stored.
void TestHaitorSerial::programsAreListedAndSelected()
{
    QFETCH(bool, split);
    m_wrench->setSplit(split);
    QVariantMap reply = ask(QStringLiteral("listProgram"), QVariantMap());
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    const QVariantList programs = reply.value(QStringLiteral("programList")).toList();
    QCOMPARE(programs.size(), 2);
    QCOMPARE(programs.at(0).toMap().value(QStringLiteral("progId")), QVariant(1));
    QCOMPARE(programs.at(1).toMap().value(QStringLiteral("progId")), QVariant(2));

    reply = ask(QStringLiteral("getPresetData"), { { QStringLiteral("progId"), 1 } });
    const QVariantMap preset = reply.value(QStringLiteral("presetData")).toMap();
    QCOMPARE(preset.value(QStringLiteral("unit")), QVariant("N.m"));
    // TRQ25 in the first record, times 100.
    QCOMPARE(preset.value(QStringLiteral("torque")), QVariant(2500));
    QCOMPARE(preset.value(QStringLiteral("targetAngle")), QVariant("30"));
    QCOMPARE(preset.value(QStringLiteral("numberOfReadings")), QVariant("1"));
    QCOMPARE(preset.value(QStringLiteral("progId")), QVariant(1));

    // The listing left program 2 current; program 1 is stepped to without "TR:N".
    const int written = m_wrench->lines().size();
    reply = ask(QStringLiteral("setProgram"), { { QStringLiteral("progId"), 1 } }, 3000);
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap().value(QStringLiteral("torque")), QVariant(2500));
    QCOMPARE(m_wrench->lines().mid(written), (QByteArrayList { "IDLE", "TR:C" }));

    // Out of range: refused at once, nothing written, the current program kept.
    reply = ask(QStringLiteral("setProgram"), { { QStringLiteral("progId"), 3 } }, 3000);
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
    // The two extra lines are the "IDLE" and "TR:C" of the previous selection; the refused one
    // added none.
    QCOMPARE(m_wrench->lines().size(), written + 2);

    // Readings now carry program 1.
    auto listening = m_station->send(m_device, QStringLiteral("listenEventsData"), QVariantMap(), 4000);
    QVERIFY(StationTest::waitUntil([&] {
        if (listening->replies.isEmpty())
            m_wrench->send("RE:F:12,C,OK,35,OK,4,OK\r\n");
        return StationTest::waitUntil([&] { return !listening->replies.isEmpty(); }, 200);
    }));
    QCOMPARE(listening->replies.first().value(QStringLiteral("eventData")).toMap().value(QStringLiteral("progId")),
        QVariant(1));
    QVERIFY(m_station->stopAndWait(listening));
}

void TestHaitorSerial::noWrenchInTheAirClosesTheLink()
{
    // Applies for this case only: the override ends when the local goes out of scope.
    const StationTimings::Override shortScan { { HaitorDevice::Timings::connectScan, 300 } };
    // Only the module with the other serial id answers the scan, so a device that dialled any
    // module it found would fail here.
    m_wrench->setAnswer("ATS", { "RESP 00:11:22:33:44:55 x OTHER -70" });
    const QVariantMap reply = ask(QStringLiteral("searchAndConnect"), QVariantMap(), 20000);
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
    QCOMPARE(reply.value(QStringLiteral("failed")), QVariant(true));
    // The reply can arrive before the emulator has read "ATH", so the line is waited for before
    // the list is compared.
    QVERIFY(m_wrench->waitForLines(2));
    QCOMPARE(m_wrench->lines(), (QByteArrayList { "ATS", "ATH" }));
    // The driver closed the port: the pair's own descriptor is the last one on the slave.
    QTRY_COMPARE_WITH_TIMEOUT(m_line->slaveDescriptors(), 1, StationTest::c_eventuallyMs);
}

QTEST_MAIN(TestHaitorSerial)
#include "tst_haitor_serial.moc"
