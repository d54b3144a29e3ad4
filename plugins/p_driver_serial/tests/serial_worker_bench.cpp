/*
 * Drives a serial worker against a pseudo-terminal and records what comes back. The constructor's
 * connections fill the records, and the waiting methods test them until a condition holds or the
 * time is up. connectPort() and listen() give 0 on failure, so a test checks the id before using
 * it.
 */
#include "serial_worker_bench.h"

#include <test_support/wait_helpers.h>

namespace SerialDriverTest {

WorkerBench::WorkerBench()
    : m_worker(std::make_unique<SerialDriver::DWorkerSerial>(QStringLiteral("serialUnderTest")))
{
    m_destination = DLocalDestination::create(m_worker.get(), &m_owner);
    m_clock.start();
    connect(m_destination, &DLocalDestination::sigReceiveAnOrderReply, this,
        [this](qulonglong orderId, const QVariantMap &data) { m_answers[orderId] << Answer { data, elapsed() }; });
    // The key marks the end and the value its outcome: endedOk() gives false for a failed order
    // and for one still running, and hasEnded() tells them apart.
    connect(m_destination, &DLocalDestination::sigOrderFinished, this,
        [this](qulonglong orderId, bool doneOk) { m_ends.insert(orderId, doneOk); });
    connect(m_destination, &DLocalDestination::sigConnectionChanged, this, [this](bool connected) {
        m_connection << Answer { { { QStringLiteral("connected"), connected } }, elapsed() };
    });
}

WorkerBench::~WorkerBench()
{
    // Members go in reverse order of declaration, so the worker would otherwise outlive the maps
    // and m_owner; reset here, it goes while the records its signals may reach still exist.
    m_worker.reset();
}

QVariantMap WorkerBench::portSettings(const QVariantMap &extra) const
{
    QVariantMap settings { { QStringLiteral("devicePath"), m_device.slaveName() },
        { QStringLiteral("baud_rate"), 9600u }, { QStringLiteral("data_bits"), 8u }, { QStringLiteral("parity"), 0u },
        { QStringLiteral("stop_bits"), 1u }, { QStringLiteral("flow_control"), 0u },
        { QStringLiteral("timeout"), 2000 }, { QStringLiteral("subscription"), true } };
    // insert() replaces a present key: {"baud_rate": 115200u} changes the rate and leaves the
    // other seven settings.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

quint64 WorkerBench::start(const QString &function, const QVariantMap &parameters, int timeout)
{
    return m_destination->startOrder(function, parameters, timeout);
}

quint64 WorkerBench::connectPort(const QVariantMap &extra)
{
    const quint64 orderId = start(QStringLiteral("connect"), portSettings(extra));
    if (!waitForAnswers(orderId, 1))
        return 0;
    return answers(orderId).first().data.value(QStringLiteral("connected")).toBool() ? orderId : 0;
}

quint64 WorkerBench::listen(const QByteArray &validator)
{
    const quint64 orderId = start(QStringLiteral("listenEventsData"),
        { { QStringLiteral("validator"), validator }, { QStringLiteral("subscription"), true } });
    return waitForAnswers(orderId, 1) ? orderId : 0;
}

QList<Answer> WorkerBench::frames(quint64 orderId) const
{
    QList<Answer> found;
    for (const Answer &answer : m_answers.value(orderId))
        if (answer.data.contains(QStringLiteral("frame")))
            found << answer;
    return found;
}

bool WorkerBench::waitForAnswers(quint64 orderId, int count, int timeoutMs) const
{
    // Counts from the start of the order, not from this call: after 2 answers, waiting for one
    // more takes count 3.
    return StationTest::waitUntil([=] { return m_answers.value(orderId).size() >= count; }, timeoutMs);
}

bool WorkerBench::waitForFrames(quint64 orderId, int count, int timeoutMs) const
{
    return StationTest::waitUntil([=] { return frames(orderId).size() >= count; }, timeoutMs);
}

bool WorkerBench::waitForEnd(quint64 orderId, int timeoutMs) const
{
    return StationTest::waitUntil([=] { return m_ends.contains(orderId); }, timeoutMs);
}

QByteArray WorkerBench::readDevice(int count, int timeoutMs)
{
    QByteArray read;
    StationTest::waitUntil(
        [&] {
            // Pieces add up until count is reached, so the result can be longer: 3 bytes then 4
            // give 7 for count 5. On a time-out it is shorter.
            read += m_device.readAvailable();
            return read.size() >= count;
        },
        timeoutMs);
    return read;
}

} // namespace SerialDriverTest
