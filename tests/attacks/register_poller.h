#pragma once

#include "modbus_clients.h"

#include <atomic>
#include <thread>

namespace StationTest {

/*!
 * A plant client that reads the status registers every 100 ms on a thread
 * of its own, as a supervisory system polls, over Debian's libmodbus, and
 * keeps the worst time an answer took: what other clients of the status
 * port see while it is attacked.
 *
 * Connect it before the attack: libmodbus waits only on descriptors below
 * 1024.
 */
class RegisterPoller
{
public:
    explicit RegisterPoller(quint16 port);
    //! Stops polling.
    ~RegisterPoller();
    RegisterPoller(const RegisterPoller &) = delete;
    RegisterPoller &operator=(const RegisterPoller &) = delete;

    //! Connects and starts polling; false when the station did not take the connection.
    bool start();
    //! Stops polling; the figures stay.
    void stop();

    int reads() const { return m_reads; }
    int failures() const { return m_failures; }
    qint64 worstMs() const { return m_worstMs; }
    //! Whether more than \a minimumReads reads were made, none failed and none took a second (times slowdown()).
    bool servedWithinASecond(int minimumReads = 10) const;
    //! Prints the figures as an "[attack]" line under \a label.
    void print(const QString &label) const;

private:
    InfoServerTest::LibmodbusClient m_client;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_reads { 0 };
    std::atomic<int> m_failures { 0 };
    std::atomic<qint64> m_worstMs { 0 };
};

} // namespace StationTest
