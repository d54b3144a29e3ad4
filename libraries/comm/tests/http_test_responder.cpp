/*
 * Serves canned HTTP answers from the test's own event loop, so nothing moves unless the test runs
 * that loop, for example through the two wait functions. A connection's bytes gather in its socket
 * until they hold a whole request, which is then recorded and given to the current handler; the
 * answer follows after the chosen delay. A connection carries one request: later bytes are not
 * parsed, and writing the answer closes it.
 */
#include "http_test_responder.h"

#include <test_support/wait_helpers.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace CommTest {

CannedResponse CannedResponse::json(int status, const QByteArray &reason, const QByteArray &body)
{
    CannedResponse response;
    response.status = status;
    response.reason = reason;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = body;
    return response;
}

CannedResponse CannedResponse::typed(const QByteArray &contentType, const QByteArray &body)
{
    CannedResponse response;
    response.headers = {{"Content-Type", contentType}};
    response.body = body;
    return response;
}

CannedResponse CannedResponse::held()
{
    CannedResponse response;
    response.delayMs = -1;
    return response;
}

HttpTestResponder::HttpTestResponder(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpTestResponder::takeClient);
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    m_server->listen(QHostAddress::LocalHost, 0);
    // Installs a default answer, so that a request arriving before the test sets its own still
    // finds a handler to call.
    respond(CannedResponse::json(200, "OK", "{}"));
}

HttpTestResponder::~HttpTestResponder() = default;

bool HttpTestResponder::isListening() const
{
    return m_server->isListening();
}

quint16 HttpTestResponder::port() const
{
    return m_server->serverPort();
}

QUrl HttpTestResponder::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpTestResponder::setHandler(const Handler &handler)
{
    m_handler = handler;
}

void HttpTestResponder::respond(const CannedResponse &response)
{
    m_handler = [response](const ReceivedRequest &) { return response; };
}

bool HttpTestResponder::waitForRequests(int count) const
{
    // The count is a total since construction: after 2 recorded requests, waiting for one more
    // means passing 3.
    return StationTest::waitUntil([this, count] { return m_requests.size() >= count; });
}

bool HttpTestResponder::waitForDisconnections(int count) const
{
    return StationTest::waitUntil([this, count] { return m_disconnections >= count; });
}

void HttpTestResponder::takeClient()
{
    // Several clients may be pending by the time this runs, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readClient(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++m_disconnections;
            socket->deleteLater();
        });
    }
}

// Runs on each arrival of data and parses from the start again, returning without consuming
// anything while the request is incomplete.
void HttpTestResponder::readClient(QTcpSocket *socket)
{
    // The bytes read so far stay on the socket until the request is whole.
    const QByteArray buffered = socket->peek(socket->bytesAvailable());
    const int headEnd = buffered.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    ReceivedRequest request;
    request.head = buffered.left(headEnd);
    const QList<QByteArray> lines = request.head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // The 4 is the blank line's "\r\n\r\n": a head of 50 bytes with a Content-Length of 10 needs
    // 64 bytes. A missing length counts as 0.
    if (buffered.size() < headEnd + 4 + length)
        return;
    socket->read(headEnd + 4);
    request.body = socket->read(length);
    // Drops both connections made in takeClient(), so that more data starts no second request. The
    // disconnect handler must then be connected anew, or the client's going would be neither
    // counted nor cleaned up.
    socket->disconnect(this, nullptr);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        ++m_disconnections;
        socket->deleteLater();
    });
    m_requests.append(request);
    const CannedResponse response = m_handler(request);
    emit requestReceived();
    // A held answer leaves the socket open; the handler above tidies up once the client goes.
    if (response.delayMs < 0)
        return;
    // The client may leave during the delay and its socket be deleted; the guarded pointer is then
    // null and no answer is written.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded)
            answer(guarded, response);
    });
}

void HttpTestResponder::answer(QTcpSocket *socket, const CannedResponse &response)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    for (const auto &header : response.headers)
        bytes += header.first + ": " + header.second + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += response.body;
    socket->write(bytes);
    // Closes after the pending bytes are written, so the answer is not cut short.
    socket->disconnectFromHost();
}

} // namespace CommTest
