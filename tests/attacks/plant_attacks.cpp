#include "plant_attacks.h"

#include "held_connections.h"
#include "plant_clients.h"

#include <test_support/test_slowdown.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace StationTest {

namespace {

constexpr int c_samplingMs = 200;

//! Waits for \a process to end within \a boundMs, calling \a meanwhile; kills it otherwise.
bool finishes(QProcess &process, qint64 boundMs, const QElapsedTimer &clock, const WhileAttacking &meanwhile)
{
    while (process.state() != QProcess::NotRunning && clock.elapsed() < boundMs) {
        if (meanwhile)
            meanwhile();
        // The test's own clients (subscribers reading the answers) are served meanwhile.
        if (process.state() != QProcess::NotRunning)
            QTest::qWait(c_samplingMs);
    }
    if (process.state() == QProcess::NotRunning)
        return process.exitStatus() == QProcess::NormalExit;
    process.kill();
    process.waitForFinished(1000);
    return false;
}

/*!
 * Repeats \a step every 50 ms while it returns true and \a clock has not
 * reached \a boundMs, calling \a meanwhile once per sampling period.
 */
void repeatWhileSampling(const QElapsedTimer &clock, int boundMs, const WhileAttacking &meanwhile,
    const std::function<bool()> &step)
{
    QElapsedTimer sampling;
    sampling.start();
    while (clock.elapsed() < boundMs && step()) {
        if (meanwhile && sampling.elapsed() >= c_samplingMs) {
            meanwhile();
            sampling.restart();
        }
        QTest::qWait(50);
    }
}

} // namespace

FloodOutcome publishMqttMessages(quint16 brokerPort, const QString &topic, const QByteArrayList &messages,
    int boundMs, const WhileAttacking &meanwhile, const QStringList &clientArguments)
{
    QProcess publisher;
    publisher.start(QStringLiteral("mosquitto_pub"),
        clientArguments
            + QStringList { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(brokerPort), QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), topic,
                QStringLiteral("-l") });
    FloodOutcome outcome;
    if (!publisher.waitForStarted())
        return outcome;
    QElapsedTimer clock;
    clock.start();
    publisher.write(messages.join('\n') + '\n');
    publisher.closeWriteChannel();
    outcome.finished = finishes(publisher, boundMs, clock, meanwhile);
    outcome.exitCode = outcome.finished ? publisher.exitCode() : -1;
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

FloodOutcome floodMqttCommands(quint16 brokerPort, const QString &topic, int count, const QString &sender,
    int boundMs, const WhileAttacking &meanwhile, const QStringList &clientArguments)
{
    QByteArrayList flood;
    flood.reserve(count);
    for (int i = 0; i < count; ++i)
        flood.append(startCommandDocument(QStringLiteral("f%1").arg(i), sender));
    return publishMqttMessages(brokerPort, topic, flood, boundMs, meanwhile, clientArguments);
}

UnreadAnswersOutcome requestWithoutReading(quint16 port, int boundMs, const WhileAttacking &meanwhile)
{
    UnreadAnswersOutcome outcome;
    HeldConnections client;
    if (client.open(port, 1) != 1)
        return outcome;
    client.shrinkReceiveBuffers(4096);
    QElapsedTimer clock;
    clock.start();
    while (!client.isConnected(0) && clock.elapsed() < boundMs)
        QTest::qWait(10);
    // Read of holding registers 0 to 49: 12 bytes asking for 107 bytes of answer.
    const QByteArray request = QByteArray::fromHex("000100000006010300000032");
    const QByteArray burst = request.repeated(1000);
    const int fd = client.descriptor(0);
    repeatWhileSampling(clock, boundMs, meanwhile, [&] {
        const ssize_t n = ::send(fd, burst.constData(), size_t(burst.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            outcome.sentBytes += n;
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            outcome.dropped = true;
        outcome.dropped = outcome.dropped || client.isDropped(0);
        return !outcome.dropped;
    });
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

UnreadAnswersFloodOutcome requestWithoutReadingFromMany(quint16 port, int clients, int durationMs,
    const WhileAttacking &meanwhile)
{
    constexpr int receiveWindow = 4096;
    UnreadAnswersFloodOutcome outcome;
    HeldConnections held;
    for (int i = 0; i < clients; ++i) {
        if (held.open(port, 1) != 1)
            return outcome;
    }
    held.shrinkReceiveBuffers(receiveWindow);
    outcome.connections = held.count();
    const QByteArray burst = QByteArray::fromHex("000100000006010300000032").repeated(1000);
    QElapsedTimer clock;
    clock.start();
    repeatWhileSampling(clock, durationMs, meanwhile, [&] {
        for (int i = 0; i < held.count(); ++i) {
            if (held.isDropped(i)) {
                ++outcome.dropped;
                if (held.reopen(i, port, receiveWindow))
                    ++outcome.connections;
                continue;
            }
            // As much as the station takes now, up to a few megabytes a client.
            for (int round = 0; round < 256; ++round) {
                const ssize_t sent
                    = ::send(held.descriptor(i), burst.constData(), size_t(burst.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                outcome.sentBytes += sent;
            }
        }
        return true;
    });
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

namespace {

//! Waits up to \a boundMs for \a events on every descriptor of \a connections; which got them.
std::vector<bool> waitForEvents(const HeldConnections &connections, short events, int boundMs)
{
    std::vector<pollfd> waiting;
    waiting.reserve(size_t(connections.count()));
    for (int i = 0; i < connections.count(); ++i)
        waiting.push_back({ connections.descriptor(i), events, 0 });
    std::vector<bool> ready(waiting.size(), false);
    QElapsedTimer clock;
    clock.start();
    size_t done = 0;
    while (done < waiting.size() && clock.elapsed() < boundMs) {
        if (::poll(waiting.data(), waiting.size(), int(qMax<qint64>(1, boundMs - clock.elapsed()))) <= 0)
            break;
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].revents != 0 && !ready[i]) {
                ready[i] = (waiting[i].revents & events) != 0 && (waiting[i].revents & POLLERR) == 0;
                ++done;
            }
            if (waiting[i].revents != 0)
                waiting[i].fd = -1; // heard from: poll() no longer looks at it
        }
    }
    return ready;
}

} // namespace

ConnectionFloodOutcome floodConnections(quint16 port, const QByteArray &request, int perRound, int durationMs,
    const WhileAttacking &meanwhile)
{
    // How long a connection of the flood waits to be connected, then to be answered.
    const int roundStepMs = 200 * slowdown();
    ConnectionFloodOutcome outcome;
    std::atomic<bool> over { false };
    QElapsedTimer clock;
    clock.start();
    std::thread flood([&] {
        while (clock.elapsed() < durationMs) {
            HeldConnections round;
            round.open(port, perRound);
            const std::vector<bool> connected = waitForEvents(round, POLLOUT, roundStepMs);
            for (int i = 0; i < round.count(); ++i) {
                if (!connected[size_t(i)])
                    continue;
                ++outcome.connections;
                ::send(round.descriptor(i), request.constData(), size_t(request.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            const std::vector<bool> answered = waitForEvents(round, POLLIN, roundStepMs);
            for (int i = 0; i < round.count(); ++i) {
                char byte = 0;
                if (connected[size_t(i)] && answered[size_t(i)]
                    && ::recv(round.descriptor(i), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1)
                    ++outcome.answered;
            }
        }
        over = true;
    });
    while (!over) {
        if (meanwhile)
            meanwhile();
        if (!over)
            QTest::qWait(c_samplingMs);
    }
    flood.join();
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

UnreadRequestsOutcome sendWithoutReading(HeldConnections &clients, const QByteArray &request, int boundMs,
    const WhileAttacking &meanwhile)
{
    UnreadRequestsOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    repeatWhileSampling(clock, boundMs, meanwhile, [&] {
        clients.writeAll(request);
        outcome.dropped = clients.droppedCount();
        return outcome.dropped < clients.count();
    });
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

QStringList uploadAtOnce(const QString &url, const QString &path, int count, int boundMs,
    const WhileAttacking &meanwhile)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> uploads;
    for (int i = 0; i < count; ++i) {
        uploads.emplace_back(new QProcess);
        uploads.back()->start(QStringLiteral("curl"),
            { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
                QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--max-time"),
                QString::number(qMax(1, boundMs / 1000)), QStringLiteral("--limit-rate"), QStringLiteral("40M"),
                QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("-H"),
                QStringLiteral("Content-Disposition: attachment; filename=\"upload%1.seq\"").arg(i),
                QStringLiteral("--data-binary"), QStringLiteral("@") + path, url });
    }
    QStringList statuses;
    for (auto &upload : uploads) {
        const bool finished = finishes(*upload, boundMs + 5000, clock, meanwhile);
        statuses.append(finished && upload->exitCode() == 0 ? QString::fromLatin1(upload->readAllStandardOutput())
                                                            : QStringLiteral("exit %1").arg(upload->exitCode()));
    }
    statuses.sort();
    return statuses;
}

void trickleRequests(HeldConnections &slow, int durationMs, const WhileAttacking &meanwhile)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < durationMs) {
        QElapsedTimer second;
        second.start();
        slow.writeAll("G");
        if (meanwhile)
            meanwhile();
        QTest::qWait(int(qMax<qint64>(0, 1000 - second.elapsed())));
    }
}

bool writeLargeFile(const QString &path, int mebibytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < mebibytes; ++i) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace StationTest
