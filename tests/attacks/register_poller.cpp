#include "register_poller.h"

#include <test_support/test_slowdown.h>

#include <QDebug>
#include <QElapsedTimer>

#include <chrono>

namespace StationTest {

RegisterPoller::RegisterPoller(quint16 port)
    : m_client(port)
{
}

RegisterPoller::~RegisterPoller()
{
    stop();
}

bool RegisterPoller::start()
{
    if (m_thread.joinable() || !m_client.connectToServer())
        return false;
    m_stop = false;
    m_thread = std::thread([this] {
        while (!m_stop) {
            QElapsedTimer clock;
            clock.start();
            const bool ok = m_client.readHoldingRegisters(0, 5).ok;
            const qint64 elapsed = clock.elapsed();
            ++m_reads;
            if (!ok)
                ++m_failures;
            qint64 worst = m_worstMs;
            while (elapsed > worst && !m_worstMs.compare_exchange_weak(worst, elapsed)) {
            }
            // The pace of a polling client, not a wait for the station.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    return true;
}

void RegisterPoller::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool RegisterPoller::servedWithinASecond(int minimumReads) const
{
    return m_reads > minimumReads && m_failures == 0 && m_worstMs < 1000 * slowdown();
}

void RegisterPoller::print(const QString &label) const
{
    qInfo().noquote() << QStringLiteral("[attack] %1: %2 register reads, %3 failed, the slowest %4 ms")
                             .arg(label)
                             .arg(m_reads)
                             .arg(m_failures)
                             .arg(m_worstMs);
}

} // namespace StationTest
