#pragma once

#include <device_bench.h>
#include <test_support/hytorc_peer/hytorc_tool_emulator.h>
#include <test_support/serial_link/serial_device_link.h>

#include <QUuid>
#include <QVariantMap>

#include <memory>

namespace HytorcDeviceTest {

/*!
 * A HYTORC device on the real serial driver, whose line is a
 * pseudo-terminal pair with the HYTORC tool emulator on its master side.
 * As the Bluetooth connection would, start() has the driver reopen on the
 * line in raw mode with parallel listening, so that every listening of
 * the device gets every chunk. The test plays the tool plug-in with
 * station().send() and ask().
 */
class HytorcSerialBench
{
public:
    HytorcSerialBench();
    ~HytorcSerialBench();

    //! The plug-in id of plgn_device_hytorc.
    static QUuid devicePluginId();

    //! Loads the plug-ins, places a connected device \a deviceId and switches its driver's line mode.
    bool start(const QUuid &deviceId, const QVariantMap &deviceParameters = QVariantMap());
    StationTest::DeviceBench &station() { return m_station; }
    StationTest::HytorcToolEmulator &tool() { return *m_tool; }
    StationTest::PseudoTerminal &line() { return m_link.terminal(); }

    /*!
     * Runs "listProgram" on \a deviceId with the tool holding \a profiles
     * (one line each), in one reply frame; the reply, once the tool has
     * received the device's ACK of its answer.
     */
    QVariantMap listPrograms(const QUuid &deviceId, const QList<QByteArray> &profiles);

    //! Runs the event loop until the one-shot order of \a exchange has answered (or ended in an error); its answer.
    static QVariantMap finalReply(const QSharedPointer<StationTest::DeviceBench::Exchange> &exchange,
        int timeoutMs = StationTest::c_eventuallyMs);

private:
    StationTest::SerialDeviceLink m_link;
    StationTest::DeviceBench m_station;
    std::unique_ptr<StationTest::HytorcToolEmulator> m_tool;
};

} // namespace HytorcDeviceTest
