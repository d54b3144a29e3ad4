/*
 * Each call becomes one JSON object on a line of its own, sent over a local socket, and the next
 * line received is taken as its answer. The requests all pass through ask(), which turns silence,
 * a lost connection or an unreadable line into an ordinary refusal, so callers only look at "ok"
 * or the field they want. The waiting methods poll by repeating such requests, and the actions on
 * a named item wait for it first. connectTo() has to succeed before anything else is asked.
 */
#include "window_driver.h"

#include <test_support/wait_helpers.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace StationTest {

namespace {

QJsonObject itemRequest(const QString &op, const QString &name, const QString &under)
{
    QJsonObject request { { QStringLiteral("op"), op }, { QStringLiteral("name"), name } };
    if (!under.isEmpty())
        request.insert(QStringLiteral("under"), under);
    return request;
}

// Only a negative time-out stands for the default: -1 gives c_eventuallyMs, while 0 and 250 stay
// as they are.
int bound(int timeoutMs)
{
    return timeoutMs < 0 ? c_eventuallyMs : timeoutMs;
}

} // namespace

bool WindowDriver::connectTo(const QString &socketPath, int timeoutMs)
{
    // The program opens the channel early in its start; until then there is nothing to connect to.
    return waitUntil(
        [&] {
            if (m_socket.state() == QLocalSocket::ConnectedState)
                return true;
            // A new attempt starts only from the unconnected state, so one still under way is left
            // to finish; a failed one falls back to that state and is tried again at a later poll.
            if (m_socket.state() == QLocalSocket::UnconnectedState && QFileInfo::exists(socketPath))
                m_socket.connectToServer(socketPath);
            return m_socket.state() == QLocalSocket::ConnectedState;
        },
        bound(timeoutMs));
}

QJsonObject WindowDriver::ask(const QJsonObject &request)
{
    // Compact JSON holds no raw line break, since those inside strings are escaped, so the '\n'
    // marks the end of the request.
    m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    QByteArray line;
    const bool answered = waitUntil([&] {
        m_received += m_socket.readAll();
        const int end = m_received.indexOf('\n');
        // A closed connection ends the wait at once, with the line still empty; the empty object
        // parsed from it then becomes "no answer" below.
        if (end < 0)
            return m_socket.state() != QLocalSocket::ConnectedState;
        line = m_received.left(end);
        // Bytes after the line break stay in m_received, so a line that arrives in pieces is
        // completed by later reads.
        m_received.remove(0, end + 1);
        return true;
    });
    QJsonObject reply = QJsonDocument::fromJson(line).object();
    if (!answered || reply.isEmpty())
        reply = QJsonObject { { QStringLiteral("ok"), false }, { QStringLiteral("error"), QStringLiteral("no answer") } };
    if (!reply.value(QStringLiteral("ok")).toBool())
        m_lastError = QStringLiteral("%1: %2").arg(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)),
            reply.value(QStringLiteral("error")).toString());
    return reply;
}

bool WindowDriver::waitForItem(const QString &name, const QString &under, int timeoutMs)
{
    const bool shown = waitUntil(
        [&] {
            const QJsonObject found = ask(itemRequest(QStringLiteral("find"), name, under));
            return found.value(QStringLiteral("visible")).toBool() && found.value(QStringLiteral("enabled")).toBool();
        },
        bound(timeoutMs));
    // Replaces whatever error the last "find" left, so the message names the item that was waited
    // for.
    if (!shown)
        m_lastError = QStringLiteral("\"%1\" (under \"%2\") is not shown").arg(name, under);
    return shown;
}

bool WindowDriver::waitForProperty(
    const QString &name, const QString &under, const QString &propertyName, const QVariant &value, int timeoutMs)
{
    QVariant last;
    const bool reached = waitUntil(
        [&] {
            last = property(name, under, propertyName);
            // QVariant compares numbers by value, so an expected int 3 matches a 3 that JSON
            // delivered as a double.
            return last == value;
        },
        bound(timeoutMs));
    if (!reached)
        m_lastError = QStringLiteral("\"%1\".%2 stays %3, not %4")
                          .arg(name, propertyName, last.toString(), value.toString());
    return reached;
}

QVariant WindowDriver::property(const QString &name, const QString &under, const QString &propertyName)
{
    QJsonObject request = itemRequest(QStringLiteral("property"), name, under);
    request.insert(QStringLiteral("property"), propertyName);
    const QJsonObject reply = ask(request);
    return reply.value(QStringLiteral("ok")).toBool() ? reply.value(QStringLiteral("value")).toVariant() : QVariant();
}

bool WindowDriver::click(const QString &name, const QString &under)
{
    return waitForItem(name, under)
        && ask(itemRequest(QStringLiteral("click"), name, under)).value(QStringLiteral("ok")).toBool();
}

bool WindowDriver::clickAt(const QPoint &point, int count)
{
    return ask(QJsonObject { { QStringLiteral("op"), QStringLiteral("click") },
                   { QStringLiteral("at"), QJsonArray { point.x(), point.y() } }, { QStringLiteral("count"), count } })
        .value(QStringLiteral("ok"))
        .toBool();
}

bool WindowDriver::type(const QString &name, const QString &under, const QString &text)
{
    if (!waitForItem(name, under))
        return false;
    const auto focused = [&] {
        return ask(itemRequest(QStringLiteral("find"), name, under)).value(QStringLiteral("focus")).toBool();
    };
    // The operator touches the field unless the screen put the focus there already.
    if (!focused() && !click(name, under))
        return false;
    // An accepted click does not prove that the focus has moved, so the text is sent only once the
    // item reports it.
    if (!waitUntil(focused)) {
        m_lastError = QStringLiteral("\"%1\" takes no focus").arg(name);
        return false;
    }
    QJsonObject request = itemRequest(QStringLiteral("type"), name, under);
    request.insert(QStringLiteral("text"), text);
    return ask(request).value(QStringLiteral("ok")).toBool();
}

bool WindowDriver::key(const QString &key)
{
    return ask(QJsonObject { { QStringLiteral("op"), QStringLiteral("key") }, { QStringLiteral("key"), key } })
        .value(QStringLiteral("ok"))
        .toBool();
}

} // namespace StationTest
