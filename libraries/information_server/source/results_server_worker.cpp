#include "results_server_worker.h"

#include "d_connection_manager.h"
#include "d_http_client.h"
#include "d_tcp_server.h"
#include "d_utilities_log.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString c_serverService = QStringLiteral("api_server");
const QString c_clientService = QStringLiteral("api_client");
const quint16 c_defaultApiPort = 8080;
const int c_reachabilityTimeoutMs = 3000;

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
    , m_limits(InformationServerSettings::station())
{
    if (isEditorOnly)
        return;

    m_server = DConnectionManager::instance()->createTcpServer(c_serverService);
    if (!m_server) {
        D_LOG(critical) << "[ResultsServer] ERROR: The API server could not be created, the HTTP API is not served";
        return;
    }
    m_server->setParent(this);
    connect(m_server, &DTcpServer::errorOccurred, this,
            [this](const QString &message) { D_LOG(critical) << "[ResultsServer] DTcpServer error:" << message; });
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
    DHttpClient *client = DConnectionManager::instance()->createHttpClient(c_clientService, m_clientOverridePath);
    if (!client) {
        D_LOG(critical) << "[ResultsServer] createHttpClient failed, falling back to plain DHttpClient";
        client = new DHttpClient(this);
    }
    client->setParent(this);
    return client;
}

void ResultsServer::sltStartServer()
{
    if (!m_server)
        return;
    if (!m_server->listen(QHostAddress::Any, configuredPort(c_serverService, QString()))) {
        D_LOG(critical) << "[ResultsServer] Failed to start server (error logged by DTcpServer)";
        return;
    }
    connect(m_server, &DTcpServer::newConnection, this, &ResultsServer::sltHandleNewConnection, Qt::UniqueConnection);
    emit sigServerReady();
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
        D_LOG(info) << "[ResultsServer] The API server moves from port" << previousPort << "to" << port;
        m_server->close();
    }
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] Calling m_server->listen()";
    if (!m_server->listen(QHostAddress::Any, port)) {
        D_LOG(critical) << "[ResultsServer] Failed to restart server on port" << port;
        D_LOG(debug) << "[-- AI --]" << "[ResultsServer] listen() failed";
        // A move that fails keeps the API where the plant reached it.
        if (previousPort != 0 && m_server->listen(QHostAddress::Any, previousPort))
            D_LOG(warning) << "[ResultsServer] The API server stays on port" << previousPort;
        return;
    }
    D_LOG(debug) << "[-- AI --]" << "[ResultsServer] listen() succeeded";
    // A server whose first start failed has never been connected.
    connect(m_server, &DTcpServer::newConnection, this, &ResultsServer::sltHandleNewConnection, Qt::UniqueConnection);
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
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket) {
            D_LOG(critical) << "[ResultsServer] Failed to get pending connection";
            continue;
        }
        serveConnection(socket);
    }
}

void ResultsServer::serveConnection(QTcpSocket *socket)
{
    if (!socket)
        return;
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
        D_LOG(critical) << "[ResultsServer] ERROR: Connection idle for" << m_limits.requestIdleTimeoutMs()
                        << "ms, dropped:" << getSocketLink(socket);
        socket->abort();
    });
    // Any progress, a byte received or a byte of the reply taken, starts the time again.
    connect(socket, &QTcpSocket::readyRead, idle, qOverload<>(&QTimer::start));
    connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
    idle->start();
}
