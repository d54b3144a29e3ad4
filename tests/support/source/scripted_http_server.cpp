/*
 * Answers HTTP requests on the loopback address by a script of steps and records each request with
 * its time. The bytes of a connection gather in a property of its socket until the header and the
 * announced body are complete. The request is then recorded, takes the next step, and is answered
 * at once, after a delay or not at all. All of this runs from signals and timers, so the event
 * loop has to run while a test waits.
 */
#include <test_support/scripted_http_server.h>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace StationTest {

namespace {

constexpr int c_maxHeaderBytes = 64 * 1024;
constexpr int c_maxBodyBytes = 1024 * 1024;
const char *const c_buffer = "scriptedHttpBuffer";

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::takeConnection);
    // Port 0 lets the system choose a free port, which port() then tells.
    m_server->listen(QHostAddress::LocalHost, 0);
    m_clock.start();
}

ScriptedHttpServer::~ScriptedHttpServer() = default;

bool ScriptedHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 ScriptedHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl ScriptedHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void ScriptedHttpServer::setScript(const QList<Step> &steps)
{
    m_script = steps;
    // The new script starts at its first step; the requests recorded so far are kept.
    m_nextStep = 0;
}

bool ScriptedHttpServer::waitForRequests(int count, int timeoutMs) const
{
    return waitUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

bool ScriptedHttpServer::nothingMoreWithin(int ms) const
{
    // Only requests that arrive after this call count.
    const int before = m_requests.size();
    return !waitUntil([&] { return m_requests.size() > before; }, ms);
}

void ScriptedHttpServer::takeConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedHttpServer::readFrom(QTcpSocket *socket)
{
    // A request may arrive in several pieces, so the bytes kept from earlier reads go in front of
    // the new ones.
    QByteArray buffer = socket->property(c_buffer).toByteArray() + socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > c_maxHeaderBytes)
            socket->abort();
        else
            socket->setProperty(c_buffer, buffer);
        return;
    }
    if (headerEnd > c_maxHeaderBytes) {
        socket->abort();
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    bool ok = true;
    // A request without this header has no body; a length that isn't a number clears ok and drops
    // the connection.
    const int length = request.headers.contains("content-length") ? request.headers.value("content-length").toInt(&ok) : 0;
    if (!ok || length < 0 || length > c_maxBodyBytes) {
        socket->abort();
        return;
    }
    // The 4 is the blank line's CR LF CR LF: with the header's end at 100 and a length of 20, 124
    // bytes are needed.
    if (buffer.size() < headerEnd + 4 + length) {
        socket->setProperty(c_buffer, buffer);
        return;
    }
    socket->setProperty(c_buffer, QByteArray());
    request.body = buffer.mid(headerEnd + 4, length);
    request.atMs = m_clock.elapsed();
    m_requests.append(request);
    // The step is taken before the signal, so a slot that sets a new script changes the answer to
    // the next request and not to this one.
    const Step step = nextStep();
    emit requestReceived();
    // Status 0 leaves the request without an answer and the connection open.
    if (step.status == 0)
        return;
    if (step.delayMs <= 0) {
        answer(socket, step);
        return;
    }
    // The client may hang up during the delay, and the socket then deletes itself; the QPointer
    // turns null in that case.
    const QPointer<QTcpSocket> held(socket);
    QTimer::singleShot(step.delayMs, this, [this, held, step] {
        if (held)
            answer(held, step);
    });
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const Step &step)
{
    socket->write("HTTP/1.1 " + QByteArray::number(step.status) + ' ' + reasonOf(step.status)
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the answer is written out, so a connection carries one answer.
    socket->disconnectFromHost();
    ++m_answers;
}

ScriptedHttpServer::Step ScriptedHttpServer::nextStep()
{
    if (m_script.isEmpty())
        return status(200);
    // The last step repeats: with 3 steps, the fifth request gets the one at index 2. An empty
    // script answers 200.
    const Step step = m_script.value(qMin(m_nextStep, m_script.size() - 1));
    ++m_nextStep;
    return step;
}

} // namespace StationTest
