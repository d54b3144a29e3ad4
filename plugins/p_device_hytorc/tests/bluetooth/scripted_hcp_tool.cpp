/*
 * Plays the tool's half of an HCP exchange by reading the device's recorded writes by index and
 * pushing frames back through the scripted driver. m_next is the index of the next exchange's
 * opening frame, so the driver's records must not be cleared between two answers of one object.
 */
#include "scripted_hcp_tool.h"

#include <test_support/hytorc_peer/hytorc_tool_emulator.h>

namespace HytorcBluetoothTest {

namespace {
const QString c_write = QStringLiteral("write");
// Shared by every tool of the test program: a link takes a number once.
int s_deliveryNumber = 0;
} // namespace

ScriptedHcpTool::ScriptedHcpTool(StationTest::ScriptedDriver &driver)
    : m_driver(driver)
{
}

QByteArray ScriptedHcpTool::waitForWrite(int index) const
{
    // Indexes start at 0, so write 2 exists once there are three records.
    if (!m_driver.waitForRecords(c_write, index + 1))
        return QByteArray();
    return m_driver.records(c_write).at(index).parameters.value(QStringLiteral("frame")).toByteArray();
}

int ScriptedHcpTool::writeCount() const
{
    return m_driver.records(c_write).size();
}

void ScriptedHcpTool::deliver(const QByteArray &bytes)
{
    m_driver.push(QStringLiteral("listenEventsData"),
        { { QStringLiteral("frame"), bytes }, { QStringLiteral("number"), ++s_deliveryNumber } });
}

QByteArray ScriptedHcpTool::answer(const QByteArray &payload, QByteArray *opening)
{
    const QByteArray openingFrame = waitForWrite(m_next);
    // Handed out before the check, so the caller gets an empty array when no opening frame came.
    if (opening)
        *opening = openingFrame;
    if (openingFrame.isEmpty())
        return QByteArray();
    deliver(StationTest::HytorcToolEmulator::ackFrame());
    const QByteArray command = waitForWrite(m_next + 1);
    if (command.isEmpty())
        return QByteArray();
    deliver(StationTest::HytorcToolEmulator::ackFrame());
    deliver(StationTest::HytorcToolEmulator::frame(payload, 0x00, true));
    // The device's ACK of the reply.
    if (waitForWrite(m_next + 2).isEmpty())
        return QByteArray();
    // A complete exchange is three writes: opening frame, command, ACK. The first uses 0 to 2 and
    // the next starts at 3; after a failed step the index stays where it was.
    m_next += 3;
    return command;
}

} // namespace HytorcBluetoothTest
