#include <device_bench.h>
#include <test_support/plugin_files.h>
#include <test_support/serial_link/serial_device_link.h>
#include <stahlwille_timings.h>
#include <test_support/wait_helpers.h>
#include <wrench_simulator.h>

#include <QtTest>

#include <memory>
#include <optional>

namespace Timings = StahlwilleDevice::Timings;
using StationTest::DeviceBench;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_toolPluginId(QStringLiteral("{f6b55182-10b3-49d0-9ac8-c82e08611dd2}"));
const QUuid c_devicePluginId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));
const QByteArray c_serial("SW1");
const QByteArray c_noNewSaved = c_serial + "no new saved";
//! A result line of the wrench: 15 fields, its torque 1234 and angle 35 (tenths), key 2001, verdict ok.
const QByteArray c_result("R1,1234,1200,50,-50,350,300,50,-50,x,2001,ok,Mode A,Click,NM");

} // namespace

/*
 * The Stahlwille tool on the real Stahlwille device on the real serial
 * driver, all three loaded from their files by the real manager, the
 * driver's port a pseudo-terminal whose master side the test plays as the
 * wrench: the tool makes the wrench ready, frees it on a program, relays
 * its tightening and locks it again, each through the frames on the line.
 */
class TestStahlwilleToolChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void initMakesTheWrenchReady();
    void aTighteningIsFreedRelayedAndLockedAgain();
    // Last: the wrench falls silent.
    void aSilentWrenchFailsTheInit();

private:
    //! The frames the station wrote from \a index on.
    QList<QByteArray> framesFrom(int index) const { return m_wrench->frames().mid(index); }
    //! The last reply of the one-shot \a exchange, once it came.
    QVariantMap resultOf(const QSharedPointer<DeviceBench::Exchange> &exchange);
    //! The events the tool's listening \a listening reported, each once.
    static QList<QVariantMap> events(const QSharedPointer<DeviceBench::Exchange> &listening);

    DeviceBench m_bench;
    SerialDeviceLink m_link;
    std::unique_ptr<StahlwilleTest::WrenchSimulator> m_wrench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();
    std::optional<StationTimings::Override> m_slowChecks;
};

void TestStahlwilleToolChain::initTestCase()
{
    // One connection query must be enough however slow the machine.
    m_slowChecks.emplace(StationTimings::Override::Entries { { Timings::checkInterval, StationTest::c_eventuallyMs } });
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_stahlwille")),
        StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_serial")) }));
    QVERIFY(m_link.start());
    m_wrench = std::make_unique<StahlwilleTest::WrenchSimulator>(m_link.terminal(), c_serial);
    const QVariantMap presets { { "3",
        QVariantMap { { "targetTorque", 12 }, { "startTorque", 5 }, { "angle", 30 }, { "torqueTol", 1 },
            { "angleTol", 5 }, { "priority", "torque" } } } };
    QVERIFY(m_bench.addDeviceOnDriver(c_devicePluginId, m_device, SerialDeviceLink::driverPluginId(),
        m_link.driverParameters(), { { "presets", presets } }));
    QVERIFY(m_bench.addUpper(c_toolPluginId, m_tool, { { "device", m_device } },
        { { "name", "Wrench 1" }, { "serialNumber", "M-1" }, { "validityDate", "2027-01-31" },
            { "parameters", QVariantMap { { "serial", QString::fromLatin1(c_serial) } } } }));
}

void TestStahlwilleToolChain::cleanupTestCase()
{
    m_slowChecks.reset();
}

QVariantMap TestStahlwilleToolChain::resultOf(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    if (!StationTest::waitUntil([&] { return exchange->ended || !exchange->replies.isEmpty(); }))
        return {};
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

QList<QVariantMap> TestStahlwilleToolChain::events(const QSharedPointer<DeviceBench::Exchange> &listening)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : listening->replies) {
        const QVariantMap event = reply.value(QStringLiteral("eventData")).toMap();
        if (!event.isEmpty() && (found.isEmpty() || found.last() != event))
            found << event;
    }
    return found;
}

void TestStahlwilleToolChain::initMakesTheWrenchReady()
{
    const auto init = m_bench.send(m_tool, QStringLiteral("init"), {});
    QCOMPARE(resultOf(init).value("doneOk"), QVariant(true));
    // Checked through its serial, reset, locked: each frame once, in that order.
    QCOMPARE(m_wrench->received(), QByteArray("SW1BAT\rSW1DEL\rSW1LCK\r"));
}

void TestStahlwilleToolChain::aTighteningIsFreedRelayedAndLockedAgain()
{
    m_wrench->clearReceived();
    m_wrench->setAnswer("GDS", { c_noNewSaved });
    const auto start = m_bench.send(m_tool, QStringLiteral("startTightening"), { { "program", 3 }, { "locking", 2 } });
    const QVariantMap started = resultOf(start);
    QCOMPARE(started.value("lockingData").toMap(),
        (QVariantMap { { "lockStatus", "unlocked" }, { "fasteningLocked", false }, { "looseningLocked", false } }));
    const QVariantMap preset = started.value("presetData").toMap();
    QCOMPARE(preset.value("presetNo"), QVariant("3"));
    QCOMPARE(preset.value("torque_str"), QVariant("12Nm (30°)"));
    QCOMPARE(started.value("doneOk"), QVariant(true));
    QCOMPARE(framesFrom(0).size(), 2);
    QVERIFY(framesFrom(0).at(0).startsWith("SW1STA,"));
    QCOMPARE(framesFrom(1), (QList<QByteArray> { "SW1UCK" }));

    // The listening clears the wrench's memory, then polls; the wrench has nothing new.
    const auto listening = m_bench.send(m_tool, QStringLiteral("startListening"), {});
    QVERIFY(m_wrench->waitForCommand("GDS", 2));
    QCOMPARE(framesFrom(2).mid(0, 3), (QList<QByteArray> { "SW1CLR", "SW1GDS", "SW1GDS" }));
    QVERIFY(events(listening).isEmpty());

    // The next poll hands out a result line; once taken, the device clears it.
    m_wrench->setAnswer("GDS", { c_result });
    QVERIFY(StationTest::waitUntil([&] { return !events(listening).isEmpty(); }));
    const QVariantMap event = events(listening).first();
    QCOMPARE(event.value("status"), QVariant(1));
    QCOMPARE(event.value("eventStatus"), QVariant("OK"));
    QCOMPARE(event.value("presetNo"), QVariant(3));
    QCOMPARE(event.value("timestamp"), QVariant(2001));
    QCOMPARE(event.value("serialNumber"), QVariant("M-1"));
    QCOMPARE(event.value("validityDate"), QVariant("2027-01-31"));
    QCOMPARE(event.value("toolName"), QVariant("Wrench 1"));
    // The wrench's 1234 thousandths of a newton-metre and 350 tenths of a degree.
    QCOMPARE(event.value("abstract"), QVariant(QStringLiteral("Prog 3 - C 1.23Nm - A 35°")));
    m_wrench->setAnswer("GDS", { c_noNewSaved });
    QVERIFY(m_wrench->waitForCommand("CLR", 2));
    // Its answer and the wrench's word that nothing is left let the polling resume; the same line is not taken twice.
    const int pollsBefore = m_wrench->count("GDS");
    QVERIFY(m_wrench->send(c_noNewSaved + "\r\n"));
    QVERIFY(m_wrench->waitForCommand("GDS", pollsBefore + 1));
    QCOMPARE(events(listening).size(), 1);

    const auto stop = m_bench.send(m_tool, QStringLiteral("stopTightening"), {});
    QCOMPARE(resultOf(stop), (QVariantMap { { "lockStatus", "locked" }, { "doneOk", true } }));
    QVERIFY(framesFrom(0).contains("SW1LCK"));

    // The stop of the tool's listening ends the device's polling too: a poll
    // already on its way may still come, no further one.
    QVERIFY(m_bench.stopAndWait(listening));
    const int polls = m_wrench->count("GDS");
    QVERIFY(!m_wrench->waitForCommand("GDS", polls + 2, 2500));
}

void TestStahlwilleToolChain::aSilentWrenchFailsTheInit()
{
    const StationTimings::Override shortChecks { { Timings::checkInterval, 100 } };
    m_wrench->clearReceived();
    m_wrench->setAnswer("BAT", {});
    const auto init = m_bench.send(m_tool, QStringLiteral("init"), {});
    QCOMPARE(resultOf(init), (QVariantMap { { "doneOk", false } }));
    // Neither reset nor locked.
    QCOMPARE(m_wrench->count("BAT"), 5);
    QCOMPARE(m_wrench->count("DEL") + m_wrench->count("LCK"), 0);
}

QTEST_GUILESS_MAIN(TestStahlwilleToolChain)
#include "tst_stahlwille_tool_chain.moc"
