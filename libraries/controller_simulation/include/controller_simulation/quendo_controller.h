#pragma once

#include <controller_simulation/modbus_tcp_peer.h>

#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <mutex>

namespace ControllerSimulation {

/*!
 * A second-generation Quendo screwdriver controller on 127.0.0.1, played on
 * a libmodbus server: what the Quendo device and tool read and write, and
 * tightenings produced on demand (a test's, or the controller simulator's
 * stand-in for the operator's trigger).
 *
 * Register map (holding registers, one 16-bit word each):
 *
 * | Registers          | Content                                              |
 * |--------------------|------------------------------------------------------|
 * | 1 + 10 (p - 1) …   | preset p (1 to 16), 10 registers: target torque in   |
 * |                    | N·m as a float over two registers (high half first), |
 * |                    | target angle, control mode (0 torque, 1 angle)       |
 * | 1000               | program selection, written by the station            |
 * | 1001               | lock: 0 free, 1 both locked, 2 loosening locked,     |
 * |                    | 3 fastening locked                                   |
 * | 1002               | direction change, written (0 fastening, 1 loosening) |
 * | 1003               | current direction, read                              |
 * | 1004               | screen lock                                          |
 * | 1005               | motor running                                        |
 * | 1100 … 1109        | last tightening: counter, status (1 OK, 2 NOK),      |
 * |                    | program, torque (float, N·m), target torque (float), |
 * |                    | angle, loosening flag, error code                    |
 *
 * The report server id (function 17) answers the 13-byte identification of
 * firmware 4.01.2, which makes the device take the generation-2 channels.
 * deviceConfiguration() is the device element's configuration that
 * describes this map to the station.
 *
 * The controller applies every write as a controller does: a program
 * selection, a lock, a direction change. tighten() runs one tightening
 * with the selected program, as the operator pulling the trigger would,
 * and only when the lock lets the screwdriver fasten.
 */
class QuendoController
{
public:
    static constexpr int c_presetSize = 10;
    static constexpr int c_presetCount = 16;
    static constexpr int c_programRegister = 1000;
    static constexpr int c_lockRegister = 1001;
    static constexpr int c_directionChangeRegister = 1002;
    static constexpr int c_directionRegister = 1003;
    static constexpr int c_screenLockRegister = 1004;
    static constexpr int c_motorRunRegister = 1005;
    static constexpr int c_eventRegister = 1100;
    static constexpr int c_eventSize = 10;
    //! The screwdriver's serial number, as the controller's identification gives it to the device.
    static constexpr const char *c_screwdriverSerialNumber = "0504030201";

    //! A write the station made: the register and the value written to it.
    struct Write
    {
        int address;
        quint16 value;
        bool operator==(const Write &other) const { return address == other.address && value == other.value; }
    };

    //! The result of one tightening, as the controller reports it.
    struct Tightening
    {
        double torque = 0;
        int angle = 0;
        bool ok = true;
        int error = 0;
    };

    QuendoController();

    /*!
     * Listens on \a port, a free one when 0. Started again on its port()
     * after stop(), it is the same controller back: presets, program, lock
     * and tightening counter as they were, as when its network cable is
     * plugged in again.
     */
    bool start(quint16 port = 0);
    //! Closes the connection and the listening socket: the controller is gone.
    void stop();
    quint16 port() const { return m_peer.port(); }
    //! The server itself, to make it misbehave (ModbusTcpPeer::setFault()).
    ModbusTcpPeer &peer() { return m_peer; }

    //! The device element's "channels" and "parameters" that describe this controller.
    static QVariantMap deviceConfiguration();
    /*!
     * The name a commissioned element file gives each entry of
     * deviceConfiguration() by its id (a channel, a register field, a
     * parameter): the words the workplace editor shows and the device uses
     * when it tells the operator a channel is missing, in the language of
     * the station's texts the program installed (English without them).
     * An id it does not know is its own name.
     */
    static QString entryName(const QString &id);

    //! A preset as stored: target torque in N·m, target angle, control mode.
    struct Preset
    {
        double torque = 0;
        int angle = 0;
        int controlMode = 0;
    };

    //! Stores preset \a program: target torque in N·m, target angle, control mode.
    void setPreset(int program, double torque, int angle, int controlMode = 0);
    //! Preset \a program as the registers hold it; all zero outside 1 to c_presetCount.
    Preset preset(int program) const;

    int selectedProgram() const;
    int lockState() const;
    //! True when the lock leaves fastening free (0 or 2).
    bool fasteningAllowed() const;
    int eventCount() const;
    //! How many reads of the tightening block the station made so far (a moving count).
    int eventBlockReads() const { return m_eventBlockReads; }
    /*!
     * When the last of those reads was answered: the machine's monotonic
     * clock in nanoseconds (std::chrono::steady_clock, QElapsedTimer's
     * clock); 0 before the first. Two of them give the station's period.
     */
    qint64 lastEventBlockReadNs() const { return m_lastEventBlockReadNs; }

    //! Every write applied so far, in order.
    QList<Write> writes() const;
    //! The values written to \a address, in order.
    QList<quint16> writesTo(int address) const;
    void clearWrites();

    /*!
     * Whether the station freed the screwdriver for fastening with \a program
     * (any when -1) in a request from index \a from of peer().requests() on,
     * and read the tightening result after that, so that a tightening now is
     * past the baseline of its listening, and has not locked it again since
     * (a pause locks the screwdriver; its resume frees it anew). The index
     * just past that reading, to pass as \a from next time; -1 while it is
     * not so.
     */
    int readyToTighten(int from, int program = -1) const;

    /*!
     * Runs one tightening with the selected program: the event block gets
     * the result and the counter moves on, in one step. Returns the new
     * counter, or -1 when the lock keeps the screwdriver from fastening.
     */
    int tighten(const Tightening &result);

private:
    void applyRequest(const QByteArray &request);

    ModbusTcpPeer m_peer;
    mutable std::mutex m_mutex;
    QList<Write> m_writes;
    std::atomic<int> m_eventBlockReads { 0 };
    std::atomic<qint64> m_lastEventBlockReadNs { 0 };
};

} // namespace ControllerSimulation
