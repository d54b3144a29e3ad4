// The HYTORC device as the real manager loads it, on the real serial
// driver: its identity and commands, and what a silent tool gets.

#include "hytorc_serial_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_identity.h>
#include <hytorc_timings.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>

#include <QtTest>

namespace Timings = HytorcDevice::Timings;
using HytorcDeviceTest::HytorcSerialBench;

// The tests share one bench and one device, so a test that changes the emulator has to put it back
// for the next.
class TestHytorcDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anInstanceDeclaresTheTwelveCommands();
    void aSilentToolFailsTheSelectionAfterSixOpeningFrames();

private:
    HytorcSerialBench m_bench;
    QUuid m_device = QUuid::createUuid();
};

void TestHytorcDevice::initTestCase()
{
    QVERIFY(m_bench.start(m_device));
}

void TestHytorcDevice::anInstanceDeclaresTheTwelveCommands()
{
    StationTest::DeviceIdentity expected;
    expected.pluginId = HytorcSerialBench::devicePluginId();
    expected.name = QStringLiteral("Plugin Device Hytorc");
    expected.iid = QStringLiteral("fr.velmar.rd.box.PDeviceHytorc");
    expected.className = QStringLiteral("PDeviceHytorc");
    expected.commands = QStringList { "checkSerialId", "connect", "getPresetData", "getToolInfo", "init",
        "listProgram", "listenEventsData", "searchAndConnect", "setKeepAliveFonction", "setLevelAccess", "setLock",
        "setPingInterval", "setProgram", "startDetection" };
    DAbstractPlugin *instance = m_bench.station().manager().instanceOf(m_device);
    QVERIFY(instance);
    // The helper returns a text describing the difference, empty when there is none. Comparing it
    // with an empty string makes a failure print that text.
    QCOMPARE(StationTest::deviceIdentityMismatch(instance, StationTest::pluginFile(QStringLiteral("plgn_device_hytorc")),
                 expected),
        QString());
    QCOMPARE(int(instance->pluginType()), 0x44657669);
}

void TestHytorcDevice::aSilentToolFailsTheSelectionAfterSixOpeningFrames()
{
    // Holds until the end of the test and has to be in place before the selection starts; it
    // shortens the waits between the opening frames.
    const StationTimings::Override shortWaits { { Timings::hcpOpeningDelay, 20 }, { Timings::hcpOpeningAck, 60 } };
    // Listed while the tool still answers, so that the device knows program 1 when the tool goes
    // silent.
    const QVariantMap listed = m_bench.listPrograms(m_device, { "P1,TQ,NM,100" });
    QCOMPARE(listed.value(QStringLiteral("cmd_success")), QVariant(true));
    // Forgets the frames of the listing; the counts below are for the selection alone.
    m_bench.tool().clear();
    m_bench.tool().setSilent(true);
    StationTest::LogCapture log;
    const auto selection = m_bench.station().send(m_device, QStringLiteral("setProgram"), { { "progId", 1 } });
    const QVariantMap reply = HytorcSerialBench::finalReply(selection);
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
    // The failed reply still carries the program's preset. The torque is in hundredths, so the
    // listed 100 becomes 10000.
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap(),
        (QVariantMap { { "targetAngle", "0" }, { "torque", 10000 } }));
    QVERIFY(log.contains(QStringLiteral("[HYTORC-SET_PROG] Failed after retries: \"Tool communication timeout\"")));
    // Every frame written went out before the reply; none follows it.
    QVERIFY(m_bench.tool().waitForFrames(6));
    // The wait above is satisfied by six or more frames, so the exact count is checked here. With
    // six opening frames among six in total, no command was sent to a tool that had not
    // acknowledged an opening.
    QCOMPARE(m_bench.tool().frames().size(), 6);
    QCOMPARE(m_bench.tool().openingFrames().size(), 6);
    for (const StationTest::HytorcToolEmulator::Frame &frame : m_bench.tool().frames())
        QVERIFY(frame.checksumOk);
    m_bench.tool().setSilent(false);
}

QTEST_MAIN(TestHytorcDevice)
#include "tst_hytorc_device.moc"
