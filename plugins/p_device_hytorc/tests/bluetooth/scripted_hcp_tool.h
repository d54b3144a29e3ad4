#pragma once

#include <scripted_driver.h>

#include <QByteArray>

namespace HytorcBluetoothTest {

/*!
 * Plays a HYTORC tool through the scripted test driver below a HYTORC
 * device: each frame the device writes is a "write" record of the driver,
 * and the tool's frames go up as "listenEventsData" deliveries ({"frame",
 * "number"}, the numbers rising as the serial driver's do). The tool's
 * frames are built by the HYTORC tool emulator's own code, not the
 * device's.
 *
 * \code
 * ScriptedHcpTool tool(driver);
 * const QByteArray command = tool.answer(HytorcToolEmulator::replyPayload({ "GET ADMIN TOOL_INFO" }, { "HX-2" }));
 * \endcode
 */
class ScriptedHcpTool
{
public:
    explicit ScriptedHcpTool(StationTest::ScriptedDriver &driver);

    //! The frame of the device's write number \a index (from 0, since the driver's records were cleared); empty when it did not come.
    QByteArray waitForWrite(int index) const;
    //! Delivers \a bytes to every listening of the device.
    void deliver(const QByteArray &bytes);

    /*!
     * One exchange: acknowledges the opening frame and the command frame,
     * answers with \a payload in one last frame and waits for the device's
     * ACK. Returns the command frame; empty when a step did not come.
     * \a opening, when given, receives the opening frame.
     */
    QByteArray answer(const QByteArray &payload, QByteArray *opening = nullptr);
    //! How many frames the device wrote so far.
    int writeCount() const;

private:
    StationTest::ScriptedDriver &m_driver;
    int m_next = 0;
};

} // namespace HytorcBluetoothTest
