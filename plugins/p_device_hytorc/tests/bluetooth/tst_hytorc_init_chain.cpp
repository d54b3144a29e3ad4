#include "fake_bluetooth_programs.h"

#include <bus_relay.h>
#include <device_bench.h>
#include <hytorc_timings.h>
#include <test_support/hytorc_peer/hytorc_tool_emulator.h>
#include <test_support/plugin_files.h>
#include <test_support/pseudo_terminal.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using HytorcBluetoothTest::FakeBluetoothPrograms;
namespace Timings = HytorcDevice::Timings;
using StationTest::DeviceBench;
using StationTest::HytorcToolEmulator;
using Answer = FakeBluetoothPrograms::Answer;

namespace {

const QUuid c_hytorcDeviceId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QUuid c_hytorcToolId(QStringLiteral("{258717e9-6fbb-4524-9657-5b7b2319d989}"));
const QUuid c_serialDriverId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
const QString c_address = QStringLiteral("00:1A:7D:DA:71:13");

} // namespace

/*
 * The HYTORC tool's "init" from end to end: the tool plug-in above the
 * HYTORC device above the real serial driver, every plug-in loaded from
 * its file by the real manager. The Bluetooth programs are fakes alone on
 * PATH; the fake "rfcomm bind" links the RFCOMM device file to the slave
 * of a pseudo-terminal pair, on whose master side the HYTORC tool
 * emulator speaks HCP.
 */
class TestHytorcInitChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initRunsThroughToTheEnd();

private:
    StationTest::ScopedBusRelay m_relay;
    QTemporaryDir m_root;
    std::unique_ptr<FakeBluetoothPrograms> m_programs;
    StationTest::PseudoTerminal m_line;
    std::unique_ptr<HytorcToolEmulator> m_tool;
    std::unique_ptr<DeviceBench> m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_wrench = QUuid::createUuid();
    QString m_deviceFile;
    std::optional<StationTimings::Override> m_shortWaits;
};

void TestHytorcInitChain::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(m_line.isValid());
    m_deviceFile = m_root.filePath("rfcomm0");
    m_programs = std::make_unique<FakeBluetoothPrograms>(m_root.path());
    QVERIFY(m_programs->install());
    // The serial driver's own check of the station's controller.
    QVERIFY(m_programs->setAnswers("bluetoothctl show",
        { Answer::says("Controller 00:11:22:33:44:55 (public)\n\tPowered: yes\n\tPairable: yes\n") }));
    QVERIFY(m_programs->setAnswers("bluetoothctl power", { Answer::says("Changing power on succeeded\n") }));
    QVERIFY(m_programs->setAnswers("bluetoothctl trust", { Answer::says("Changing 00:1A:7D:DA:71:13 trust succeeded\n") }));
    QVERIFY(m_programs->setAnswers("bluetoothctl connect", { Answer::says("Connection successful\nConnected: yes\n") }));
    QVERIFY(m_programs->setBindCreates(m_deviceFile, m_line.slaveName()));

    // The tool waits 4000 ms for each step: the connection's pauses, and a
    // lost acknowledgement of an opening frame, must fit in that.
    m_shortWaits.emplace(StationTimings::Override::Entries {
        { Timings::bluetoothPausePercent, 10 }, { Timings::hcpOpeningAck, 500 } });

    m_tool = std::make_unique<HytorcToolEmulator>(m_line);
    m_tool->setReply("GET ADMIN TOOL_INFO",
        { HytorcToolEmulator::replyPayload({ "GET ADMIN TOOL_INFO" }, { "HX-2", "123456", "2.1" }) });
    m_tool->setReply("GET JOBS PROFILE",
        { HytorcToolEmulator::replyPayload({ "GET JOBS PROFILE" }, { "A,TQ,NM,100", "B,TQ,FTLB,55.5,30,5,LH,X" }) });

    m_bench = std::make_unique<DeviceBench>();
    QVERIFY(m_bench->start(StationTest::pluginFiles(
        { QStringLiteral("plgn_device_hytorc"), QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_tool_hytorc") })));
    QVERIFY(m_bench->addDeviceOnDriver(c_hytorcDeviceId, m_device, c_serialDriverId,
        { { "parameters", QVariantMap { { "usbPath", "bluetooth" } } } },
        { { "serialId", c_address }, { "rfcommDevicePath", m_deviceFile } }));
    QVERIFY(m_bench->addUpper(c_hytorcToolId, m_wrench, { { "device", m_device } }, { { "name", "HY-1" } }));
}

void TestHytorcInitChain::cleanupTestCase()
{
    m_bench.reset();
    m_shortWaits.reset();
}

void TestHytorcInitChain::initRunsThroughToTheEnd()
{
    const auto exchange = m_bench->send(m_wrench, "init", {}, 60000);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }, 60000));
    QVERIFY2(exchange->errors.isEmpty(), "the init ended in an error");
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(true));

    // The connection went through every program, the last one binding the line.
    const QList<QStringList> calls = m_programs->calls();
    QVERIFY(calls.contains({ "rfcomm", "bind", "0", c_address, "1" }));
    QVERIFY(calls.contains({ "timeout", "15", "bluetoothctl", "connect", c_address }));

    // Then the tool was set up over HCP, each command in its own exchange.
    QStringList commands;
    for (const HytorcToolEmulator::Frame &frame : m_tool->commandFrames())
        commands.append(QString::fromUtf8(frame.payload));
    QCOMPARE(commands, (QStringList { "SET PING INTERVAL\r\n125\r\n", "GET ADMIN TOOL_INFO\r\n", "GET JOBS PROFILE\r\n",
                            "SET FLAGS OPEN_PROTOCOL\r\nOPEN_PROTOCOL_LOCK\r\n" }));
    for (const HytorcToolEmulator::Frame &frame : m_tool->commandFrames())
        QVERIFY(frame.checksumOk);
}

QTEST_GUILESS_MAIN(TestHytorcInitChain)
#include "tst_hytorc_init_chain.moc"
