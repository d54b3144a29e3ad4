#include "plant_clients.h"

#include "held_connections.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <test_support/wait_helpers.h>

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace StationTest {

QByteArray runClient(const QString &program, const QStringList &arguments, int *exitCode, const QByteArray &input,
    int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    // The event loop runs meanwhile, so that the station's output is read on.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

namespace {

QString curlStatus(const QStringList &arguments, const QByteArray &input, int timeoutMs)
{
    int exitCode = -1;
    const QByteArray status = runClient(QStringLiteral("curl"),
        QStringList { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
            QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--max-time"),
            QString::number(qMax(1, timeoutMs / 1000)) }
            + arguments,
        &exitCode, input, timeoutMs + 5000);
    return exitCode == 0 ? QString::fromLatin1(status) : QStringLiteral("exit %1").arg(exitCode);
}

} // namespace

QString curlGet(const QString &url, const QStringList &arguments, int timeoutMs)
{
    return curlStatus(arguments + QStringList { url }, QByteArray(), timeoutMs);
}

QString curlPost(const QString &url, const QByteArray &body, const QString &contentType, int timeoutMs)
{
    const bool fromFile = body.startsWith('@');
    return curlStatus({ QStringLiteral("-H"), QStringLiteral("Content-Type: ") + contentType,
                          QStringLiteral("--data-binary"),
                          fromFile ? QString::fromLocal8Bit(body) : QStringLiteral("@-"), url },
        fromFile ? QByteArray() : body, timeoutMs);
}

RawAnswer rawExchange(quint16 port, const QByteArray &bytes, int wantedBytes, int boundMs)
{
    RawAnswer answer;
    HeldConnections peer;
    if (peer.open(port, 1) != 1)
        return answer;
    const int fd = peer.descriptor(0);
    QElapsedTimer clock;
    clock.start();
    const auto remainingMs = [&] { return int(qMax<qint64>(0, boundMs - clock.elapsed())); };
    pollfd writable { fd, POLLOUT, 0 };
    if (::poll(&writable, 1, remainingMs()) != 1 || (writable.revents & (POLLERR | POLLHUP)))
        return answer;
    answer.connected = true;
    qint64 sent = 0;
    while (sent < bytes.size() && remainingMs() > 0) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            answer.closed = true;
            return answer;
        }
        sent += qMax<ssize_t>(n, 0);
        if (sent < bytes.size()) {
            pollfd more { fd, POLLOUT, 0 };
            ::poll(&more, 1, remainingMs());
        }
    }
    while (answer.bytes.size() < wantedBytes && remainingMs() > 0) {
        pollfd readable { fd, POLLIN, 0 };
        if (::poll(&readable, 1, remainingMs()) != 1)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) {
            answer.closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            if (answer.closed)
                break;
            continue;
        }
        answer.bytes.append(buffer, int(n));
    }
    return answer;
}

QByteArray startCommandDocument(const QString &correlationId, const QString &sender)
{
    const QJsonObject document {
        { QStringLiteral("header"),
            QJsonObject { { QStringLiteral("correlation_id"), correlationId }, { QStringLiteral("sender_id"), sender } } },
        { QStringLiteral("payload"),
            QJsonObject { { QStringLiteral("command_id"), QStringLiteral("start_sequence") },
                { QStringLiteral("parameters"),
                    QJsonObject { { QStringLiteral("job_id"), QStringLiteral("JOB") },
                        { QStringLiteral("serial_no"), QStringLiteral("SN-%1").arg(correlationId) } } } } },
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

int linesWith(const QString &text, const QString &needle)
{
    int count = 0;
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n')))
        count += line.contains(needle) ? 1 : 0;
    return count;
}

} // namespace StationTest
