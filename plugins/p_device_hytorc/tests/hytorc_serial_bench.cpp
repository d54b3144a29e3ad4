/*
 * Builds the whole chain from the device plug-in through the serial driver to the tool emulator on
 * a pseudo-terminal, and runs commands across it. start() must succeed before any other non-static
 * method is used, since it creates the emulator that tool() and listPrograms() dereference.
 */
#include "hytorc_serial_bench.h"

#include <test_support/plugin_files.h>

namespace HytorcDeviceTest {

HytorcSerialBench::HytorcSerialBench() = default;
HytorcSerialBench::~HytorcSerialBench() = default;

QUuid HytorcSerialBench::devicePluginId()
{
    return QUuid(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
}

bool HytorcSerialBench::start(const QUuid &deviceId, const QVariantMap &deviceParameters)
{
    if (!m_station.start(StationTest::pluginFiles(
            { QStringLiteral("plgn_device_hytorc"), QStringLiteral("plgn_driver_serial") })))
        return false;
    if (!m_link.start())
        return false;
    // The emulator works on the terminal that m_link.start() has just opened, so it cannot be
    // created earlier.
    m_tool = std::make_unique<StationTest::HytorcToolEmulator>(m_link.terminal());
    if (!m_station.addDeviceOnDriver(devicePluginId(), deviceId, StationTest::SerialDeviceLink::driverPluginId(),
            m_link.driverParameters(), deviceParameters))
        return false;
    const QVariantMap changed = m_station.ask(m_station.driverOf(deviceId), QStringLiteral("changeDevicePath"),
        { { QStringLiteral("devicePath"), m_link.terminal().slaveName() }, { QStringLiteral("rawMode"), true },
            { QStringLiteral("parallelListening"), true } });
    // A missing "results" or "doneOk" reads as false, so a driver that gives no answer also fails
    // the start.
    return changed.value(QStringLiteral("results")).toMap().value(QStringLiteral("doneOk")).toBool();
}

QVariantMap HytorcSerialBench::listPrograms(const QUuid &deviceId, const QList<QByteArray> &profiles)
{
    m_tool->setReply("GET JOBS PROFILE",
        { StationTest::HytorcToolEmulator::replyPayload({ "GET JOBS PROFILE" }, profiles) });
    // Counted before the command is sent, because ACKs of earlier exchanges stay in the list: with
    // 2 already there, the wait below is for 3.
    const int acks = m_tool->ackFrames().size();
    const QVariantMap reply = finalReply(m_station.send(deviceId, QStringLiteral("listProgram"), {}));
    // The device acknowledges the answer before it replies, but the driver
    // may write that ACK after the reply is in: wait for it to come through.
    if (reply.value(QStringLiteral("cmd_success")).toBool() && !m_tool->waitForAcks(acks + 1))
        return {};
    return reply;
}

QVariantMap HytorcSerialBench::finalReply(const QSharedPointer<StationTest::DeviceBench::Exchange> &exchange, int timeoutMs)
{
    // A one-shot order answers once, when its command ends.
    if (!StationTest::waitUntil([&] { return exchange->ended || !exchange->replies.isEmpty(); }, timeoutMs)
        || exchange->replies.isEmpty())
        return {};
    return exchange->replies.first();
}

} // namespace HytorcDeviceTest
