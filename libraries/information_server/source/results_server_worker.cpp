#include <information_server/results_server_worker.h>

#include <comm/d_connection_manager.h>
#include <comm/d_http_client.h>
#include <comm/d_tcp_server.h>
#include <utilities/logging/d_utilities_log.h>
#include "file_reply_stream.h"
#include "listen_retry.h"
#include "peer_warnings.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTemporaryFile>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

const QString c_serverService = QStringLiteral("api_server");
const QString c_clientService = QStringLiteral("api_client");
const quint16 c_defaultApiPort = 8080;
const int c_reachabilityTimeoutMs = 3000;
// Connections the server keeps ready while the worker is full; more wait in the system's backlog.
const int c_maxWaitingConnections = 8;
// What a socket may hold unread before the system's buffers take over.
const qint64 c_socketReadBufferSize = 256 * 1024;
const QString c_refusalEvent = QStringLiteral("REMOTE_COMMAND_REFUSED");
constexpr int c_securityLevel = 4;

/*!
 * Whether the peer of \a socket has closed its side with nothing left
 * unread before its end: the system holds the end of the stream that the
 * event loop has not read yet.
 */
bool peerHasClosed(const QTcpSocket *socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0 || socket->bytesAvailable() > 0)
        return false;
    char byte = 0;
    return ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

//! Whether bytes of \a socket's peer wait to be read, in the socket or still in the system.
bool requestWaitsUnread(const QTcpSocket *socket)
{
    if (socket->bytesAvailable() > 0)
        return true;
    int waiting = 0;
    const qintptr descriptor = socket->socketDescriptor();
    return descriptor >= 0 && ::ioctl(int(descriptor), FIONREAD, &waiting) == 0 && waiting > 0;
}

quint16 configuredPort(const QString &service, const QString &configFilePath)
{
    const quint16 port = DConnectionManager::instance()->servicePort(service, configFilePath);
    return port == 0 ? c_defaultApiPort : port;
}

} // namespace

ResultsServer::ResultsServer(const QVariantMap &parameters, bool isEditorOnly, DInformationServer *informationServer,
                             QObject *parent)
    : QObject(parent)
    , m_parameters(parameters)
    , m_sequencesDirectoryPath(parameters.value(QStringLiteral("sequencesDirectoryPath")).toString())
    , m_informationServer(informationServer)
    , m_limits(InformationServerSettings::station().withOverrides(parameters.value(QStringLiteral("limits")).toMap()))
    , m_replacementTimer(new QTimer(this))
    , m_warnings(std::make_unique<PeerWarnings>(m_limits))
    , m_listenRetry(new ListenRetry(QStringLiteral("[ResultsServer]"), QStringLiteral("the API server"), this))
{
    m_clock.start();
    m_replacementTimer->setSingleShot(true);
    connect(m_replacementTimer, &QTimer::timeout, this, &ResultsServer::takeConnections);
    if (isEditorOnly)
        return;

    m_server = DConnectionManager::instance()->createTcpServer(c_serverService);
    if (!m_server) {
        D_LOG(critical) << "[ResultsServer] ERROR: The API server could not be created, the HTTP API is not served";
        return;
    }
    m_server->setParent(this);
    m_server->setMaxPendingConnections(c_maxWaitingConnections);
    m_server->setListenBacklog(m_limits.listenBacklog());
    m_server->setHandshakeTimeout(m_limits.handshakeTimeoutMs());
    m_server->setHandshakeReplacementAge(m_limits.handshakeReplacementAgeMs());
    m_server->setHelloTimeout(m_limits.tlsHelloTimeoutMs());
    connect(m_server, &DTcpServer::errorOccurred, this, [this](const QString &message) {
        m_lastServerError = message;
        // A port tried again is told by the retry, at a bounded rate.
        if (m_listenRetry->attempts() <= 1 || m_server->isListening())
            D_LOG(critical) << "[ResultsServer] DTcpServer error:" << message;
    });
    registerRoutes();
}

ResultsServer::~ResultsServer()
{
    if (m_server) {
        m_server->close();
        m_server->disconnect(this);
    }
    disconnect();
}

DHttpClient *ResultsServer::createApiClient()
{
    // No client at all rather than one without the service's TLS settings:
    // a command for another station must never leave in the clear, nor
    // leave while the service is switched off.
    DHttpClient *client = DConnectionManager::instance()->createHttpClient(c_clientService, m_clientOverridePath);
    if (!client) {
        D_LOG(critical) << "[ResultsServer] ERROR: createHttpClient failed (service \"api_client\" off or its TLS "
                           "settings unusable), nothing is forwarded";
        return nullptr;
    }
    client->setParent(this);
    static bool told = false;
    const QString warning = DConnectionManager::exposureWarning(
        DConnectionManager::instance()->serviceExposure(c_clientService, m_clientOverridePath),
        QStringLiteral("The API client"));
    if (!warning.isEmpty() && !std::exchange(told, true))
        D_LOG(warning) << "[ResultsServer]" << qUtf8Printable(warning);
    return client;
}

void ResultsServer::sltStartServer()
{
    if (!m_server)
        return;
    startListening();
}

void ResultsServer::startListening()
{
    // Another program may hold the port for a while: it is tried again
    // until it opens, unless the server is stopped on purpose meanwhile.
    m_listenRetry->start([this](quint16 *port, QString *reason) { return listenOnce(port, reason); },
        m_limits.listenRetryMs());
}

bool ResultsServer::listenOnce(quint16 *port, QString *reason)
{
    *port = configuredPort(c_serverService, QString());
    m_lastServerError.clear();
    if (!m_server->listen(QHostAddress::Any, *port)) {
        *reason = m_lastServerError;
        if (m_listenRetry->attempts() <= 1)
            D_LOG(critical) << "[ResultsServer] Failed to start server (error logged by DTcpServer); tried again every"
                            << m_limits.listenRetryMs() / 1000.0 << "s";
        emit sigListeningChanged(false, *port, *reason, m_limits.listenRetryMs());
        return false;
    }
    connect(m_server, &DTcpServer::newConnection, this, &ResultsServer::sltHandleNewConnection, Qt::UniqueConnection);
    // Said while it lasts, at every start: who else than its rightful peers can use the API.
    const QString warning = DConnectionManager::exposureWarning(
        DConnectionManager::instance()->serviceExposure(c_serverService), QStringLiteral("The API server"));
    if (!warning.isEmpty())
        D_LOG(warning) << "[ResultsServer]" << qUtf8Printable(warning);
    emit sigListeningChanged(true, *port, QString(), m_limits.listenRetryMs());
    if (!std::exchange(m_announcedReady, true))
        emit sigServerReady();
    return true;
}

void ResultsServer::sltCheckTargetIp(const QString &targetIp)
{
    if (targetIp.isEmpty())
        return;
    QTcpSocket socket;
    socket.connectToHost(targetIp, configuredPort(c_clientService, m_clientOverridePath), QIODevice::ReadWrite,
                         QAbstractSocket::AnyIPProtocol);
    const bool connected = socket.waitForConnected(c_reachabilityTimeoutMs);
    socket.abort();
    emit sigSendTargetStatus(connected);
}

void ResultsServer::sltStopServer()
{
    const bool listening = m_server && m_server->isListening();
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] sltStopServer() called";
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] m_server:" << m_server << "isListening:" << listening;
    // Stopped on purpose: a port that could not be opened is no longer tried.
    m_listenRetry->stop();
    if (!listening) {
        D_LOG(debug) << "[-- AI --]" << "[ResultsServer] Server not listening or null, cannot stop";
        return;
    }
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] Calling m_server->close()";
    // Connections already accepted finish their exchange.
    m_server->close();
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] Server closed, isListening:" << m_server->isListening();
}

void ResultsServer::sltRestartServer()
{
    const bool listening = m_server && m_server->isListening();
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] sltRestartServer() called";
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] m_server:" << m_server << "isListening:" << listening;
    // Read again: the services may have been configured on another port meanwhile.
    const quint16 port = m_server ? configuredPort(c_serverService, QString()) : 0;
    if (!m_server || (listening && m_server->serverPort() == port)) {
        D_LOG(debug) << "[-- AI --]" << "[ResultsServer] Server already listening or null, cannot restart";
        return;
    }
    const quint16 previousPort = listening ? m_server->serverPort() : 0;
    if (listening) {
        // A new port takes effect now; connections already accepted finish their exchange.
        D_LOG(debug) << "[ResultsServer] The API server moves from port" << previousPort << "to" << port;
        m_server->close();
    }
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] Calling m_server->listen()";
    m_listenRetry->stop();
    m_lastServerError.clear();
    if (!m_server->listen(QHostAddress::Any, port)) {
        D_LOG(critical) << "[ResultsServer] Failed to restart server on port" << port;
        D_LOG(debug) << "[-- AI --]" << "[ResultsServer] listen() failed";
        // A move that fails keeps the API where the plant reached it.
        if (previousPort != 0 && m_server->listen(QHostAddress::Any, previousPort)) {
            D_LOG(warning) << "[ResultsServer] The API server stays on port" << previousPort;
            return;
        }
        // Else the new port is tried again until it opens.
        m_listenRetry->retryLater([this](quint16 *tried, QString *reason) { return listenOnce(tried, reason); },
            m_limits.listenRetryMs());
        emit sigListeningChanged(false, port, m_lastServerError, m_limits.listenRetryMs());
        return;
    }
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] listen() succeeded";
    // A server whose first start failed has never been connected.
    connect(m_server, &DTcpServer::newConnection, this, &ResultsServer::sltHandleNewConnection, Qt::UniqueConnection);
    emit sigListeningChanged(true, port, QString(), m_limits.listenRetryMs());
}

void ResultsServer::sltSetClientOverridePath(const QString &overridePath)
{
    m_clientOverridePath = overridePath;
}

void ResultsServer::sltHandleNewConnection()
{
    if (!m_server) {
        D_LOG(critical) << "[ResultsServer] Server is null in sltHandleNewConnection";
        return;
    }
    takeConnections();
}

void ResultsServer::takeConnections()
{
    if (!m_server)
        return;
    while (m_server->hasPendingConnections()) {
        if (m_connections.size() >= m_limits.maxApiConnections())
            releaseEndedConnections();
        if (m_connections.size() >= m_limits.maxApiConnections() && !replaceOldestConnection())
            return;
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket) {
            D_LOG(critical) << "[ResultsServer] Failed to get pending connection";
            continue;
        }
        serveConnection(socket);
    }
}

void ResultsServer::releaseEndedConnections()
{
    // A copy: a flush or an abort may end more than the connection it is meant for.
    const QList<QObject *> served = m_connections;
    for (QObject *object : served) {
        auto *socket = qobject_cast<QTcpSocket *>(object);
        const Connection *record = connection(object);
        if (!socket || !record || !m_connections.contains(object))
            continue;
        // A reply the event loop has not written yet goes to the system now:
        // once all of it is there, the connection closes.
        if (record->answered && socket->state() == QAbstractSocket::ClosingState)
            socket->flush();
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            // Closed, its reply given: only its deletion is to come.
            m_connections.removeOne(object);
            continue;
        }
        // What the peer still may read of the reply goes out first; the
        // event loop ends that connection once it reads the peer's end.
        if (socket->bytesToWrite() > 0 || FileReplyStream::isSending(socket) || !peerHasClosed(socket))
            continue;
        // The peer went away before its request was whole, or after its
        // reply: nothing more can come of the connection.
        m_connections.removeOne(object);
        socket->abort();
    }
}

bool ResultsServer::replaceOldestConnection()
{
    // A request that waits unread is the worker's delay, not its peer's:
    // that connection is answered as soon as the worker reads it, and
    // leaves by itself.
    const auto it = std::find_if(m_connections.cbegin(), m_connections.cend(), [this](QObject *served) {
        const Connection *record = connection(served);
        const auto *socket = qobject_cast<QTcpSocket *>(served);
        return !socket || !record || record->answered || !requestWaitsUnread(socket);
    });
    if (it == m_connections.cend()) {
        // Every one has its request waiting: the newcomer waits for their replies.
        if (!m_replacementTimer->isActive())
            m_replacementTimer->start(m_limits.apiReplacementAgeMs());
        return false;
    }
    QObject *oldest = *it;
    const Connection *record = connection(oldest);
    const qint64 ageMs = m_clock.elapsed() - (record ? record->startMs : 0);
    if (ageMs < m_limits.apiReplacementAgeMs()) {
        // Every connection came lately: the newcomer waits until one may give way.
        if (!m_replacementTimer->isActive())
            m_replacementTimer->start(int(m_limits.apiReplacementAgeMs() - ageMs) + 1);
        return false;
    }
    auto *socket = qobject_cast<QTcpSocket *>(oldest);
    QString tail;
    if (mayWarn(socket, QStringLiteral("replaced"), &tail)) {
        D_LOG(warning) << "[ResultsServer] WARNING:" << m_connections.size() << "connections served, the limit: the one"
                       << "of" << ageMs << "ms gives its place:" << getSocketLink(socket) << qUtf8Printable(tail);
    }
    reportRefusal(socket, QStringLiteral("connection dropped for a new one at the connection limit"));
    forgetConnection(oldest);
    if (socket)
        socket->abort();
    return true;
}

void ResultsServer::forgetConnection(QObject *socket)
{
    m_connections.removeOne(socket);
    m_records.erase(socket);
    if (m_server && m_server->hasPendingConnections())
        QMetaObject::invokeMethod(this, &ResultsServer::takeConnections, Qt::QueuedConnection);
}

ResultsServer::Connection *ResultsServer::connection(const QObject *socket) const
{
    const auto it = m_records.find(socket);
    return it == m_records.end() ? nullptr : it->second.get();
}

int ResultsServer::uploadsBeingRead() const
{
    int uploads = 0;
    for (const auto &record : m_records)
        uploads += record.second->upload ? 1 : 0;
    return uploads;
}

void ResultsServer::serveConnection(QTcpSocket *socket)
{
    if (!socket)
        return;
    m_connections.append(socket);
    m_records[socket] = std::make_unique<Connection>(m_limits, m_clock.elapsed());
    // A file upload goes to disk as it arrives.
    m_records[socket]->reader.setBodyDeviceProvider(
        [this, socket](const HttpRequestReader &reader) { return spoolUpload(socket, reader); });
    // Only the pointer is used: the socket is no socket any more by then.
    connect(socket, &QObject::destroyed, this, [this](QObject *gone) { forgetConnection(gone); });
    // What waits in the socket unread stays bounded; the request's own bytes are bounded by its route.
    socket->setReadBufferSize(c_socketReadBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { sltHandleSocketReadyRead(socket); });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // The peer went away while the connection waited to be taken.
        socket->deleteLater();
        return;
    }
    watchConnection(socket);
    // Bytes that came before the connection was taken raised no readyRead() here.
    if (socket->bytesAvailable() > 0)
        sltHandleSocketReadyRead(socket);
}

void ResultsServer::watchConnection(QTcpSocket *socket)
{
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_limits.requestIdleTimeoutMs());
    connect(idle, &QTimer::timeout, socket, [this, socket] {
        QString tail;
        if (mayWarn(socket, QStringLiteral("idle"), &tail)) {
            D_LOG(critical) << "[ResultsServer] ERROR: Connection idle for" << m_limits.requestIdleTimeoutMs()
                            << "ms, dropped:" << getSocketLink(socket) << qUtf8Printable(tail);
        }
        reportRefusal(socket, QStringLiteral("connection dropped: silent for the idle time"));
        socket->abort();
    });
    // Any progress, a byte received or a byte of the reply taken, starts the silence again...
    connect(socket, &QTcpSocket::readyRead, idle, qOverload<>(&QTimer::start));
    connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
    idle->start();

    // ... but not the whole time: a peer sending a byte now and then holds its socket no longer.
    auto *whole = new QTimer(socket);
    whole->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a peer always gets its full time.
    whole->setTimerType(Qt::PreciseTimer);
    connect(whole, &QTimer::timeout, socket, [this, socket] {
        QString tail;
        if (mayWarn(socket, QStringLiteral("request time"), &tail)) {
            D_LOG(critical) << "[ResultsServer] ERROR: Request not done within" << m_limits.requestTimeoutMs()
                            << "ms, dropped:" << getSocketLink(socket) << qUtf8Printable(tail);
        }
        reportRefusal(socket, QStringLiteral("connection dropped: request not done within the request time"));
        socket->abort();
    });
    whole->start(m_limits.requestTimeoutMs());
}

void ResultsServer::reportRefusal(const QTcpSocket *socket, const QString &what)
{
    QHostAddress peer = socket ? socket->peerAddress() : QHostAddress();
    // An IPv4 peer of the server that listens on both families, as it is written elsewhere.
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    if (isIpv4)
        peer = QHostAddress(ipv4);
    const QString source = socket ? QStringLiteral("HTTP %1").arg(peer.toString()) : QStringLiteral("HTTP");
    securityLogBounded(c_securityLevel, c_refusalEvent, source, what);
}

bool ResultsServer::mayWarn(const QTcpSocket *socket, const QString &kind, QString *tail)
{
    return m_warnings->allow(kind, socket ? socket->peerAddress() : QHostAddress(), tail);
}
