/*
 * Accepts ready sockets from a TCP server up to a connection maximum and gives each to a
 * DHttpConnection, which finds its handler in the route table kept here. listen() starts the flow:
 * a new connection leads to takeConnections(), which creates, registers and starts the connection
 * objects. When one finishes, its place is freed and another pass is queued on the event loop for
 * sockets still waiting. Request handlers can run inside these calls and may close or delete the
 * server, so the order of steps and the check after start() matter. The public methods guard the
 * private pointer, check their input and work on the shared state.
 */
#include <comm/d_http_server.h>

#include "d_http_connection.h"
#include "d_http_server_p.h"
#include <comm/d_tcp_server.h>
#include <utilities/logging/d_utilities_log.h>

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

#include <utility>

namespace {

const char c_serviceTag[] = "[-- Service --] :";
const QString c_nullImplementation = QStringLiteral("Internal error: null implementation");

} // namespace

// Every public operation starts with this check. The private part always
// exists after construction; the check keeps a broken object from crashing.
#define D_HTTP_SERVER_REQUIRE_D(operation, result)                                      \
    if (!d) {                                                                            \
        D_LOG(critical) << "[DHttpServer] Null implementation in " operation "()";       \
        return result;                                                                   \
    }

// The same check for operations that also report through errorOccurred(). An empty result
// argument, as in close(), leaves a plain return for functions without a value.
#define D_HTTP_SERVER_REQUIRE_D_OR_EMIT(operation, result)                              \
    if (!d) {                                                                            \
        D_LOG(critical) << "[DHttpServer] Null implementation in " operation "()";       \
        emit errorOccurred(c_nullImplementation);                                        \
        return result;                                                                   \
    }

// The TCP server is a child of this object, so it outlives the destructor's body and is still
// there while the connections are deleted.
DHttpServerPrivate::DHttpServerPrivate(DHttpServer *owner)
    : QObject(owner)
    , owner(owner)
    , tcpServer(new DTcpServer(this))
{
    connect(tcpServer, &DTcpServer::newConnection, this, &DHttpServerPrivate::onNewConnection);
}

DHttpServerPrivate::~DHttpServerPrivate()
{
    // Before the TCP server goes: a connection closes its socket as it is deleted.
    deleteConnections();
}

// "get" with "/status" gives "GET /status". The path keeps its case, so "/Status" is a different
// route.
QString DHttpServerPrivate::routeKey(const QString &method, const QString &path)
{
    return method.toUpper() + QLatin1Char(' ') + path;
}

// The default handler stands in only for a key that is not in the table; a route registered with
// an empty handler returns that empty handler. The result is a copy, so a later clearRoutes() does
// not touch what the caller holds.
DHttpServer::RequestHandler DHttpServerPrivate::findHandler(const QString &method, const QString &path) const
{
    const auto route = routes.constFind(routeKey(method, path));
    return route != routes.constEnd() ? route.value() : defaultHandler;
}

void DHttpServerPrivate::deleteConnections()
{
    // The list is emptied before the first deletion, so code reached from a connection's
    // destructor finds no pointers to objects already deleted.
    const QList<DHttpConnection *> taken = std::exchange(connections, {});
    qDeleteAll(taken);
}

void DHttpServerPrivate::onNewConnection()
{
    D_LOG(debug) << c_serviceTag << "[DHttpServer] onNewConnection received, hasPendingConnections:"
                 << tcpServer->hasPendingConnections();
    // A TLS connection raises newConnection() once when accepted, with
    // nothing ready yet, and once more when its handshake has completed.
    takeConnections();
}

void DHttpServerPrivate::takeConnections()
{
    // Cleared first, so that a place freed while this pass runs can queue another one.
    takeScheduled = false;
    // A pass queued before close() can still arrive after it.
    if (!tcpServer->isListening()) {
        // A TLS handshake still running at close() completes on the TCP
        // server all the same: nobody serves it any more, let it go at once
        // rather than leave its peer waiting for an answer.
        if (tcpServer->hasPendingConnections())
            tcpServer->close();
        return;
    }
    // A socket that waited may bring its whole request: its handler then runs
    // from start() below, and may close or delete the server.
    const QPointer<DHttpServerPrivate> alive(this);
    // Both conditions are read anew on each turn, because start() may end a connection or close
    // the server. With a maximum of 2, one connection served and three sockets waiting, one socket
    // is taken and two stay with the TCP server.
    while (connections.size() < maxConnections && tcpServer->hasPendingConnections()) {
        QTcpSocket *socket = tcpServer->nextPendingConnection();
        if (!socket) {
            D_LOG(critical) << "[DHttpServer] Failed to retrieve socket from DTcpServer";
            continue;
        }
        D_LOG(debug) << c_serviceTag << "[DHttpServer] Retrieved ready socket:" << socket << "type:"
                     << (qobject_cast<QSslSocket *>(socket) ? "QSslSocket" : "QTcpSocket")
                     << "state:" << socket->state();

        auto *connection = new DHttpConnection(socket, this);
        // Listed and connected to its signal before start(): a connection that finishes within
        // start() must already be in the list for onConnectionFinished() to remove it.
        connections.append(connection);
        D_LOG(debug) << c_serviceTag << "[DHttpServer] DHttpConnection created, active connections:"
                     << connections.size();

        connect(connection, &DHttpConnection::finished, this, &DHttpServerPrivate::onConnectionFinished);
        D_LOG(debug) << c_serviceTag << "[DHttpServer] Starting connection handling";
        connection->start();
        // Once a handler has deleted the server, no member may be touched, not even for the loop's
        // condition.
        if (!alive)
            return;
    }
    // Reported only; the waiting sockets stay queued in the TCP server until
    // onConnectionFinished() or setMaxConnections() schedules a pass.
    if (connections.size() >= maxConnections && tcpServer->hasPendingConnections()) {
        D_LOG(debug) << c_serviceTag << "[DHttpServer] Connection maximum of" << maxConnections
                     << "reached, further connections wait until one ends";
    }
}

void DHttpServerPrivate::scheduleTakeConnections()
{
    // Two connections ending in the same turn of the event loop queue one pass, which fills both
    // places.
    if (takeScheduled)
        return;
    // Qt drops the queued call if this object is deleted before it is delivered.
    takeScheduled = true;
    // Not from within the call that freed the place: that is a connection's
    // own slot, and the next connection may run a handler that deletes the server.
    QMetaObject::invokeMethod(this, &DHttpServerPrivate::takeConnections, Qt::QueuedConnection);
}

void DHttpServerPrivate::onConnectionFinished()
{
    // sender() is set only while a signal is being delivered, so a plain call of this slot does
    // nothing.
    auto *connection = qobject_cast<DHttpConnection *>(sender());
    if (!connection)
        return;
    // Taken out at once, although the object lives on until the event loop deletes it: the place
    // is free for the next socket, and deleteConnections() cannot delete it a second time.
    connections.removeOne(connection);
    // The signal comes from inside the connection's own slot.
    connection->deleteLater();
    // A socket that waited for this place is served next.
    if (tcpServer->hasPendingConnections())
        scheduleTakeConnections();
}

DHttpServer::DHttpServer(QObject *parent)
    : QObject(parent)
    , d(new DHttpServerPrivate(this))
{
}

DHttpServer::~DHttpServer()
{
    // Deleted here and not left to QObject's child clean-up, which runs only after the DHttpServer
    // part is gone; the connections reach the server through the private part while they are torn
    // down.
    delete d;
    d = nullptr;
}

bool DHttpServer::listen(const QHostAddress &address, quint16 port)
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("listen", false)
    if (d->tcpServer->isListening()) {
        emit errorOccurred(QStringLiteral("Server is already listening"));
        return false;
    }
    // setSslConfiguration() only stores its value; it reaches the TCP server here, before the
    // first connection can arrive. A change made while listening therefore waits for the next
    // listen().
    if (d->sslConfigurationSet)
        d->tcpServer->setSslConfiguration(d->sslConfiguration);
    if (!d->tcpServer->listen(address, port)) {
        emit errorOccurred(QStringLiteral("Failed to start server"));
        return false;
    }
    // The port is read back from the TCP server instead of repeating the argument, which matters
    // when the system chooses it.
    emit serverStarted(d->tcpServer->serverPort());
    return true;
}

void DHttpServer::close()
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("close", )
    d->tcpServer->close();
    // After the TCP server has stopped, so the freed places are not filled again. Requests still
    // running are dropped without an answer.
    d->deleteConnections();
    emit serverStopped();
}

bool DHttpServer::isListening() const
{
    D_HTTP_SERVER_REQUIRE_D("isListening", false)
    return d->tcpServer->isListening();
}

quint16 DHttpServer::serverPort() const
{
    D_HTTP_SERVER_REQUIRE_D("serverPort", 0)
    return d->tcpServer->serverPort();
}

QHostAddress DHttpServer::serverAddress() const
{
    D_HTTP_SERVER_REQUIRE_D("serverAddress", QHostAddress())
    return d->tcpServer->serverAddress();
}

void DHttpServer::setSslConfiguration(const QSslConfiguration &configuration)
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("setSslConfiguration", )
    d->sslConfiguration = configuration;
    // A null configuration counts as none, and listen() then passes nothing on.
    d->sslConfigurationSet = !configuration.isNull();
}

void DHttpServer::setIgnoreTrustErrors(bool ignore)
{
    D_HTTP_SERVER_REQUIRE_D("setIgnoreTrustErrors", )
    d->tcpServer->setIgnoreTrustErrors(ignore);
}

// Registering the same method and path again replaces the earlier handler.
void DHttpServer::registerRoute(const QString &method, const QString &path, const RequestHandler &handler)
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("registerRoute", )
    d->routes.insert(DHttpServerPrivate::routeKey(method, path), handler);
}

void DHttpServer::clearRoutes()
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("clearRoutes", )
    d->routes.clear();
    // The default handler goes too, so findHandler() returns an empty handler for every path until
    // something is registered again.
    d->defaultHandler = RequestHandler();
}

void DHttpServer::setDefaultHandler(const RequestHandler &handler)
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("setDefaultHandler", )
    d->defaultHandler = handler;
}

void DHttpServer::setRequestTimeout(int milliseconds)
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("setRequestTimeout", )
    d->requestTimeout = milliseconds;
}

int DHttpServer::requestTimeout() const
{
    D_HTTP_SERVER_REQUIRE_D("requestTimeout", 0)
    return d->requestTimeout;
}

void DHttpServer::setMaxBodySize(qint64 bytes)
{
    // Zero is accepted; a negative size is reported and the former bound stays.
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("setMaxBodySize", )
    if (bytes < 0) {
        emit errorOccurred(QStringLiteral("Max body size cannot be negative"));
        return;
    }
    d->maxBodySize = bytes;
}

qint64 DHttpServer::maxBodySize() const
{
    D_HTTP_SERVER_REQUIRE_D("maxBodySize", 0)
    return d->maxBodySize;
}

void DHttpServer::setMaxConnections(int maximum)
{
    D_HTTP_SERVER_REQUIRE_D_OR_EMIT("setMaxConnections", )
    if (maximum <= 0) {
        emit errorOccurred(QStringLiteral("Max connections must be positive"));
        return;
    }
    // Lowering the maximum ends no running connection. With 5 served and a new maximum of 3, the
    // next socket is taken once three of them have ended. Raising it lets waiting sockets in
    // through the event loop.
    d->maxConnections = maximum;
    if (d->tcpServer->hasPendingConnections())
        d->scheduleTakeConnections();
}

int DHttpServer::maxConnections() const
{
    D_HTTP_SERVER_REQUIRE_D("maxConnections", 0)
    return d->maxConnections;
}

int DHttpServer::connectionCount() const
{
    D_HTTP_SERVER_REQUIRE_D("connectionCount", 0)
    return d->connections.size();
}

qint64 DHttpServer::totalRequests() const
{
    D_HTTP_SERVER_REQUIRE_D("totalRequests", 0)
    return d->totalRequests;
}

qint64 DHttpServer::totalErrors() const
{
    D_HTTP_SERVER_REQUIRE_D("totalErrors", 0)
    return d->totalErrors;
}
