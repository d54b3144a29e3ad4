#include "d_http_connection.h"

#include "d_http_server_p.h"
#include <utilities/logging/d_utilities_log.h>

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

const char c_serviceTag[] = "[-- Service --] :";

const QString c_statusCodeKey = QStringLiteral("_statusCode");
const QString c_contentTypeKey = QStringLiteral("_contentType");
const QString c_rawBodyKey = QStringLiteral("_rawBody");

QString reasonPhrase(int statusCode)
{
    switch (statusCode) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 204: return QStringLiteral("No Content");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 408: return QStringLiteral("Request Timeout");
    case 413: return QStringLiteral("Payload Too Large");
    case 500: return QStringLiteral("Internal Server Error");
    default: return QStringLiteral("Unknown");
    }
}

bool isDecimalNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

DHttpConnection::DHttpConnection(QTcpSocket *socket, DHttpServerPrivate *server)
    : QObject(server)
    , m_socketDescriptor(socket ? socket->socketDescriptor() : -1)
    , m_socket(socket)
    , m_server(server)
    , m_timer(new QTimer(this))
    , m_requestTimeout(server->requestTimeout)
    , m_maxBodySize(server->maxBodySize)
{
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a peer always gets its full time.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(m_requestTimeout);
    connect(m_timer, &QTimer::timeout, this, &DHttpConnection::onTimeout);

    D_LOG(debug) << c_serviceTag << "[DHttpConnection] Constructor with existing socket:" << socket
                 << "descriptor:" << m_socketDescriptor;
    if (socket) {
        socket->setParent(this);
        D_LOG(debug) << c_serviceTag << "[DHttpConnection] Socket reparented, state:" << socket->state();
    }
}

DHttpConnection::~DHttpConnection()
{
    if (!m_socket)
        return;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->close();
    // The socket may be emitting the very signal that led here (a handler
    // that closed or deleted the server): it goes once that has returned.
    m_socket->setParent(nullptr);
    m_socket->deleteLater();
}

void DHttpConnection::start()
{
    D_LOG(debug) << c_serviceTag << "[DHttpConnection] start() called with socket:" << m_socket.data()
                 << "state:" << (m_socket ? int(m_socket->state()) : 0);
    if (!m_socket) {
        D_LOG(critical) << "[DHttpConnection] No socket provided (SOLID violation - DTcpServer should provide socket)";
        emit finished();
        return;
    }
    D_LOG(debug) << c_serviceTag << "[DHttpConnection] Using socket from DTcpServer, state:" << m_socket->state();
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // It waited for a place and its peer went away meanwhile: nobody is
        // left to take an answer, and no disconnected() would ever end it.
        D_LOG(debug) << c_serviceTag << "[DHttpConnection] Peer left before its turn, descriptor:"
                     << m_socketDescriptor;
        emit finished();
        return;
    }

    // The handshake and its peer-error policy belong to the TCP server: the
    // socket arrives ready, so only its data and its end matter here.
    connect(m_socket, &QTcpSocket::readyRead, this, &DHttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &DHttpConnection::onDisconnected);

    // Measured from here to the last byte of the request; arriving data does not restart it.
    D_LOG(debug) << c_serviceTag << "[DHttpConnection] Signals connected, starting timeout";
    m_timer->start();

    // Bytes that came with the end of the TLS handshake raise no readyRead of their own.
    if (m_socket->bytesAvailable() > 0) {
        D_LOG(debug) << c_serviceTag << "[DHttpConnection] Data already available:" << m_socket->bytesAvailable()
                     << "bytes";
        onReadyRead();
    }
}

void DHttpConnection::onReadyRead()
{
    if (m_stage == Stage::Answered || m_stage == Stage::Lingering) {
        // The answer is given: what the peer still sends is dropped unread.
        if (m_socket)
            m_socket->readAll();
        return;
    }

    D_LOG(debug) << c_serviceTag << "[DHttpConnection] onReadyRead() called";
    if (!m_socket) {
        D_LOG(debug) << c_serviceTag << "[DHttpConnection] onReadyRead: socket is null";
        return;
    }

    // What has come, in one block of its size: readAll() of a socket makes a
    // block of the read-buffer size (16 KiB) and more before cutting it down.
    const QByteArray data = m_socket->read(m_socket->bytesAvailable());
    D_LOG(debug) << c_serviceTag << "[DHttpConnection] Read" << data.size() << "bytes from socket";
    m_buffer.append(data);

    if (m_stage == Stage::ReadingHeaders && !parseHeaders())
        return;
    if (m_buffer.size() < m_contentLength)
        return;
    dispatch();
}

bool DHttpConnection::parseHeaders()
{
    const int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Once the buffer is this long, no terminator can still end the block within its bound.
        if (m_buffer.size() > DHttpServer::maxHeaderBlockSize() + 3)
            rejectWhileReceiving(400, QStringLiteral("Bad Request"));
        return false;
    }
    if (end > DHttpServer::maxHeaderBlockSize()) {
        rejectWhileReceiving(400, QStringLiteral("Bad Request"));
        return false;
    }

    const QByteArray block = m_buffer.left(end);
    m_buffer.remove(0, end + 4);

    const QList<QByteArray> lines = block.split('\n');
    const QList<QByteArray> fields = lines.first().trimmed().split(' ');
    if (fields.size() < 2) {
        m_timer->stop();
        m_stage = Stage::Answered;
        m_buffer.clear();
        sendError(400, QStringLiteral("Bad Request"));
        disconnectAfterAnswer();
        return false;
    }
    m_method = QString::fromUtf8(fields.at(0)).toUpper();
    m_path = QString::fromUtf8(fields.at(1));

    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(colon)).trimmed().toLower();
        m_headers.insert(name, QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }

    const QString declaredLength = m_headers.value(QStringLiteral("content-length")).toString();
    bool isNumber = false;
    m_contentLength = declaredLength.toLongLong(&isNumber);
    if (!isNumber)
        m_contentLength = 0;
    // A length too long to be a number at all is too large as well.
    const bool tooLarge = isNumber ? m_contentLength > m_maxBodySize : isDecimalNumber(declaredLength.trimmed());
    if (tooLarge) {
        rejectWhileReceiving(413, QStringLiteral("Payload Too Large"));
        return false;
    }

    m_stage = Stage::ReadingBody;
    return true;
}

void DHttpConnection::dispatch()
{
    if (m_contentLength > 0)
        m_body = m_buffer.left(int(m_contentLength));
    // Bytes past the declared body (a second request, say) are never served.
    m_buffer.clear();
    m_timer->stop();
    m_stage = Stage::Answered;

    const DHttpServer::RequestHandler handler = m_server->findHandler(m_method, m_path);
    DHttpServer *owner = m_server->owner;
    const QString clientAddress = m_socket ? m_socket->peerAddress().toString() : QString();

    // Whoever hears the signals, and the handler, may close or delete the server and with it this connection.
    QPointer<DHttpConnection> alive(this);
    emit owner->requestReceived(m_method, m_path, clientAddress);
    if (!alive)
        return;
    ++m_server->totalRequests;

    int statusCode = 404;
    if (handler) {
        const QVariantMap result = handler(m_method, m_path, m_headers, m_body);
        if (!alive)
            return;
        statusCode = result.contains(c_statusCodeKey) ? result.value(c_statusCodeKey).toInt() : 200;
        sendResponse(statusCode, result);
    } else {
        sendError(404, QStringLiteral("Not Found"));
    }
    emit owner->requestCompleted(m_method, m_path, statusCode);
    if (!alive)
        return;
    disconnectAfterAnswer();
}

void DHttpConnection::sendResponse(int statusCode, const QVariantMap &result)
{
    if (!m_socket)
        return;

    const QString contentType = result.contains(c_contentTypeKey) ? result.value(c_contentTypeKey).toString()
                                                                  : QStringLiteral("application/json");
    QByteArray body;
    if (result.contains(c_rawBodyKey)) {
        body = result.value(c_rawBodyKey).toByteArray();
    } else {
        QVariantMap data = result;
        data.remove(c_statusCodeKey);
        data.remove(c_contentTypeKey);
        data.remove(c_rawBodyKey);
        body = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Indented);
    }

    QByteArray response;
    response += QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(statusCode).arg(reasonPhrase(statusCode)).toUtf8();
    response += QStringLiteral("Content-Type: %1\r\n").arg(contentType).toUtf8();
    response += QStringLiteral("Content-Length: %1\r\n").arg(body.size()).toUtf8();
    response += QByteArrayLiteral("Connection: close\r\n");
    response += QByteArrayLiteral("\r\n");
    response += body;
    m_socket->write(response);
    m_socket->flush();
}

void DHttpConnection::sendError(int statusCode, const QString &message)
{
    sendResponse(statusCode, {{QStringLiteral("error"), message}, {QStringLiteral("statusCode"), statusCode}});
}

void DHttpConnection::disconnectAfterAnswer()
{
    m_stage = Stage::Answered;
    if (!m_socket)
        return;
    // A peer that never takes the answer would hold the socket in its closing state for good.
    if (m_requestTimeout > 0)
        m_timer->start(m_requestTimeout);
    m_socket->disconnectFromHost();
}

void DHttpConnection::rejectWhileReceiving(int statusCode, const QString &message)
{
    m_stage = Stage::Lingering;
    m_buffer.clear();
    m_buffer.squeeze();
    sendError(statusCode, message);
    m_timer->start(lingerTimeout());
    if (!m_socket)
        return;
    if (m_socket->bytesToWrite() == 0)
        shutDownSending();
    else
        connect(m_socket, &QTcpSocket::bytesWritten, this, &DHttpConnection::onBytesWritten);
}

void DHttpConnection::onBytesWritten()
{
    if (m_stage == Stage::Lingering && m_socket && m_socket->bytesToWrite() == 0)
        shutDownSending();
}

void DHttpConnection::shutDownSending()
{
    // A TLS session cannot close one direction; its peer reads the answer by
    // its length and the socket closes when the lingering time is over.
    if (!m_socket || qobject_cast<QSslSocket *>(m_socket.data()))
        return;
    disconnect(m_socket, &QTcpSocket::bytesWritten, this, &DHttpConnection::onBytesWritten);
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(m_socket->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
#endif
}

void DHttpConnection::onTimeout()
{
    switch (m_stage) {
    case Stage::ReadingHeaders:
    case Stage::ReadingBody:
        D_LOG(critical) << "[DHttpConnection] Request timeout";
        m_stage = Stage::Answered;
        m_buffer.clear();
        sendError(408, QStringLiteral("Request Timeout"));
        ++m_server->totalErrors;
        disconnectAfterAnswer();
        break;
    case Stage::Lingering:
        disconnectAfterAnswer();
        break;
    case Stage::Answered:
        if (m_socket) {
            D_LOG(debug) << c_serviceTag << "[DHttpConnection] Peer did not take the answer, aborting, descriptor:"
                         << m_socketDescriptor;
            m_socket->abort();
        }
        break;
    }
}

void DHttpConnection::onDisconnected()
{
    D_LOG(debug) << c_serviceTag << "[DHttpConnection] onDisconnected() called, socket descriptor:"
                 << m_socketDescriptor;
    if (m_socket) {
        D_LOG(debug) << c_serviceTag << "[DHttpConnection] Socket error:" << m_socket->error()
                     << "error string:" << m_socket->errorString();
    }
    m_timer->stop();
    emit finished();
}
