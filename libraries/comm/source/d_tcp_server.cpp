#include <comm/d_tcp_server.h>

#include <comm/d_ssl_errors.h>
#include "d_tcp_server_p.h"
#include "server_tls_policy_p.h"
#include <utilities/logging/d_utilities_log.h>

#include <QMetaType>
#include <QPointer>
#include <QSocketNotifier>
#include <QHostAddress>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char c_sslTag[] = "[-- SSL --] :";
constexpr int c_securityLevel = 4;
const char c_serviceTag[] = "[-- Service --] :";

QString nullImplementationError()
{
    return QStringLiteral("Internal error: null implementation");
}

// The tail of a connection line written after others of its kind were held
// back: "(N more not logged)"; nothing at all, not even a blank, for none.
struct HeldBack
{
    int count = 0;
};

QDebug operator<<(QDebug debug, HeldBack heldBack)
{
    if (heldBack.count > 0)
        debug << qPrintable(QStringLiteral("(%1 more not logged)").arg(heldBack.count));
    return debug;
}

} // namespace

// ---------------------------------------------------------------------------
// DTcpServerPrivate

DTcpServerPrivate::DTcpServerPrivate(DTcpServer *publicObject)
    : QTcpServer(publicObject)
    , q(publicObject)
    , handshakeTimeoutMs(DTcpServer::c_defaultHandshakeTimeoutMs)
    , maxHandshakeConnections(DTcpServer::c_defaultMaxHandshakeConnections)
    , handshakeReplacementAgeMs(DTcpServer::c_defaultHandshakeReplacementAgeMs)
    , acceptRetryTimer(new QTimer(this))
    , replacementTimer(new QTimer(this))
{
    qRegisterMetaType<QList<QSslError>>("QList<QSslError>");
    clock.start();

    acceptRetryTimer->setSingleShot(true);
    acceptRetryTimer->setInterval(DTcpServer::c_acceptRetryDelayMs);
    connect(acceptRetryTimer, &QTimer::timeout, this, &DTcpServerPrivate::resumeAfterAcceptError);
    replacementTimer->setSingleShot(true);
    connect(replacementTimer, &QTimer::timeout, this, &DTcpServerPrivate::updateAccepting);
    connect(this, &QTcpServer::acceptError, this, &DTcpServerPrivate::onAcceptError);
}

DTcpServerPrivate::~DTcpServerPrivate()
{
    // The handshakes die with the server: nothing of them may reach the
    // slots or the public object from here on.
    const QList<QSslSocket *> sockets = handshakeSockets;
    for (QSslSocket *socket : sockets) {
        endHandshake(socket);
        socket->abort();
        socket->deleteLater();
    }
}

void DTcpServerPrivate::incomingConnection(qintptr socketDescriptor)
{
    if (useSsl)
        acceptEncrypted(socketDescriptor);
    else
        acceptPlain(socketDescriptor);
}

void DTcpServerPrivate::acceptPlain(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        D_LOG(critical) << "[DTcpServer] Failed to set socket descriptor for TCP socket";
        // The descriptor was not adopted, so it is still ours to close.
        ::close(int(socketDescriptor));
        socket->deleteLater();
        return;
    }
    int heldBack = 0;
    if (allowConnectionLine("plain accepted", &heldBack)) {
        D_LOG(debug) << c_serviceTag << "[DTcpServer] Created QTcpSocket for descriptor:" << socketDescriptor
                     << HeldBack { heldBack };
    }
    addReadyConnection(socket);
}

void DTcpServerPrivate::acceptEncrypted(qintptr socketDescriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        D_LOG(critical) << "[DTcpServer] Failed to set socket descriptor for SSL socket";
        // The descriptor was not adopted, so it is still ours to close.
        ::close(int(socketDescriptor));
        socket->deleteLater();
        return;
    }
    socket->setSslConfiguration(sslConfiguration);
    int heldBack = 0;
    if (allowConnectionLine("tls accepted", &heldBack)) {
        D_LOG(debug) << c_sslTag << "[DTcpServer] Created QSslSocket for descriptor:" << socketDescriptor
                     << HeldBack { heldBack };
    }

    handshakeSockets.append(socket);
    Handshake &handshake = handshakes[socket];
    handshake.startMs = clock.elapsed();
    if (handshakeSockets.size() >= maxHandshakeConnections && allowConnectionLine("handshakes full", &heldBack)) {
        D_LOG(debug) << c_sslTag << "[DTcpServer] Handshake maximum of" << maxHandshakeConnections
                     << "reached, accepting paused until a handshake ends" << HeldBack { heldBack };
    }

    // Without a deadline a peer that connects and stays silent would hold
    // its socket for as long as it likes; a silent one has the hello
    // time-out first.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a deadline is never cut short.
    deadline->setTimerType(Qt::PreciseTimer);
    connect(deadline, &QTimer::timeout, this, [this, socket] { onHandshakeTimeout(socket); });
    handshake.deadline = deadline;
    deadline->start(helloTimeoutMs > 0 ? qMin(helloTimeoutMs, handshakeTimeoutMs) : handshakeTimeoutMs);

    connect(socket, &QSslSocket::readyRead, this, &DTcpServerPrivate::onFirstBytes);
    connect(socket, &QSslSocket::encrypted, this, &DTcpServerPrivate::onSslHandshakeComplete);
    connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            &DTcpServerPrivate::onSslErrors);
    connect(socket, &QSslSocket::disconnected, this, &DTcpServerPrivate::onSocketDisconnected);

    // Each handshake begun is written, as each that fails or gives its place.
    // The server's side begins with the peer's first bytes (onFirstBytes()).
    D_LOG(debug) << c_sslTag << "[DTcpServer] Starting SSL handshake for descriptor:" << socketDescriptor;
}

void DTcpServerPrivate::onFirstBytes()
{
    if (auto *socket = qobject_cast<QSslSocket *>(sender()))
        beginHandshake(socket);
}

void DTcpServerPrivate::beginHandshake(QSslSocket *socket)
{
    const auto it = handshakes.find(socket);
    disconnect(socket, &QSslSocket::readyRead, this, &DTcpServerPrivate::onFirstBytes);
    if (it == handshakes.end() || !it->silent)
        return;
    it->silent = false;
    // What is left of the handshake's time from its acceptance.
    const qint64 left = qMax<qint64>(1, handshakeTimeoutMs - handshakeAge(socket));
    it->deadline->start(int(left));
    // The bytes wait unread in the socket: the handshake takes them from there.
    socket->startServerEncryption();
}

bool DTcpServerPrivate::endHandshake(QSslSocket *socket)
{
    disconnect(socket, &QSslSocket::readyRead, this, &DTcpServerPrivate::onFirstBytes);
    disconnect(socket, &QSslSocket::encrypted, this, &DTcpServerPrivate::onSslHandshakeComplete);
    disconnect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
               &DTcpServerPrivate::onSslErrors);
    disconnect(socket, &QSslSocket::disconnected, this, &DTcpServerPrivate::onSocketDisconnected);
    const Handshake handshake = handshakes.take(socket);
    if (QTimer *deadline = handshake.deadline) {
        // This may run inside the deadline's own timeout.
        deadline->stop();
        deadline->deleteLater();
    }
    if (!handshakeSockets.removeOne(socket))
        return false;
    // A place for the next connection in the backlog.
    updateAccepting();
    return true;
}

void DTcpServerPrivate::dropHandshake(QSslSocket *socket)
{
    endHandshake(socket);
    socket->abort();
    socket->deleteLater();
}

void DTcpServerPrivate::onSslHandshakeComplete()
{
    auto *socket = qobject_cast<QSslSocket *>(sender());
    if (!socket) {
        D_LOG(critical) << "[DTcpServer] onSslHandshakeComplete: sender is not QSslSocket";
        return;
    }
    // Each handshake's end is written, as its beginning is.
    D_LOG(debug) << c_sslTag << "[DTcpServer] SSL handshake completed successfully for descriptor:"
                 << socket->socketDescriptor();
    endHandshake(socket);

    int heldBack = 0;
    if (allowConnectionLine("handshaken pending", &heldBack))
        D_LOG(debug) << c_sslTag << "[DTcpServer] Adding socket to pending connections" << HeldBack { heldBack };
    addReadyConnection(socket);

    if (!q) {
        D_LOG(critical) << "[DTcpServer] Cannot emit newConnection: null public pointer";
        return;
    }
    if (allowConnectionLine("handshaken announced", &heldBack)) {
        D_LOG(debug) << c_sslTag << "[DTcpServer] Emitting newConnection signal from public API"
                     << HeldBack { heldBack };
    }
    Q_EMIT q->newConnection();
}

bool DTcpServerPrivate::acceptsTrustErrorsOnly(const QList<QSslError> &errors) const
{
    if (!ignoreTrustErrors)
        return false;
    for (const QSslError &error : errors) {
        if (error.error() != QSslError::HostNameMismatch && error.error() != QSslError::SelfSignedCertificateInChain)
            return false;
    }
    return true;
}

void DTcpServerPrivate::onSslErrors(const QList<QSslError> &errors)
{
    auto *socket = qobject_cast<QSslSocket *>(sender());
    if (!socket) {
        D_LOG(critical) << "[DTcpServer] onSslErrors: sender is not QSslSocket";
        return;
    }
    if (acceptsTrustErrorsOnly(errors)) {
        socket->ignoreSslErrors(errors);
        return;
    }
    const qintptr descriptor = socket->socketDescriptor();
    QStringList names;
    for (const QSslError &error : errors) {
        D_LOG(debug) << c_sslTag << "[DTcpServer] SSL error on descriptor:" << descriptor << "- Error:"
                     << qPrintable(sslErrorDescription(error));
        names.append(sslErrorName(error.error()));
    }
    // A peer whose certificate is refused is someone trying to get in.
    QHostAddress peer = socket->peerAddress();
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    if (isIpv4)
        peer = QHostAddress(ipv4);
    securityLogBounded(c_securityLevel, QStringLiteral("TLS_PEER_REFUSED"), QStringLiteral("TLS %1").arg(peer.toString()),
                       QStringLiteral("TLS handshake refused on port %1: %2")
                           .arg(QString::number(serverPort()), names.join(QStringLiteral(", "))));
    dropHandshake(socket);
}

void DTcpServerPrivate::onSocketDisconnected()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    D_LOG(debug) << c_serviceTag << "[DTcpServer] Socket disconnected during handshake, descriptor:"
                 << socket->socketDescriptor();
    if (auto *sslSocket = qobject_cast<QSslSocket *>(socket))
        endHandshake(sslSocket);
    socket->deleteLater();
}

void DTcpServerPrivate::onHandshakeTimeout(QSslSocket *socket)
{
    const auto it = handshakes.constFind(socket);
    if (it != handshakes.constEnd() && it->silent && !isSilent(socket)) {
        // Its first bytes came, and the event loop has not read them yet:
        // it spoke in time.
        beginHandshake(socket);
        return;
    }
    if (it != handshakes.constEnd() && it->silent && helloTimeoutMs > 0 && helloTimeoutMs < handshakeTimeoutMs) {
        // A peer that never began: as many as an attacker likes, so their lines are bounded.
        int heldBack = 0;
        if (allowConnectionLine("silent dropped", &heldBack)) {
            D_LOG(debug) << c_sslTag << "[DTcpServer] The peer of descriptor" << socket->socketDescriptor()
                         << "sent nothing within" << helloTimeoutMs << "ms and is dropped" << HeldBack { heldBack };
        }
    } else {
        D_LOG(debug) << c_sslTag << "[DTcpServer] SSL handshake timed out for descriptor:" << socket->socketDescriptor()
                     << "- after" << handshakeTimeoutMs << "ms";
    }
    dropHandshake(socket);
}

bool DTcpServerPrivate::startListening(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
    // Qt listens with a backlog of its own; listening again sets ours.
    if (listenBacklog != DTcpServer::c_defaultListenBacklog
        && ::listen(int(socketDescriptor()), listenBacklog) != 0) {
        D_LOG(warning) << c_serviceTag << "[DTcpServer] The backlog of" << listenBacklog
                       << "connections could not be set:" << qt_error_string(errno);
    }
    pauseAccepting();
    acceptNotifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(acceptNotifier, &QSocketNotifier::activated, this, &DTcpServerPrivate::acceptWaitingConnections);
    updateAccepting();
    return true;
}

void DTcpServerPrivate::stopListening()
{
    acceptRetryTimer->stop();
    replacementTimer->stop();
    delete acceptNotifier;
    acceptNotifier = nullptr;
    QTcpServer::close();
    readyCount = 0;
}

void DTcpServerPrivate::connectionTaken()
{
    --readyCount;
    // Taking a connection makes QTcpServer accept again by itself.
    if (isListening())
        pauseAccepting();
    updateAccepting();
}

void DTcpServerPrivate::updateAccepting()
{
    if (!acceptNotifier)
        return;
    const bool paused = acceptRetryTimer->isActive();
    acceptNotifier->setEnabled(!paused && (hasRoomToAccept() || mayReplaceHandshake()));
    // Only the handshake maximum stands in the way: look again once a
    // handshake may give its place.
    const qint64 untilReplaceable = paused || hasRoomToAccept() ? -1 : msUntilReplaceable();
    if (untilReplaceable > 0) {
        if (!replacementTimer->isActive())
            replacementTimer->start(int(untilReplaceable));
    } else {
        replacementTimer->stop();
    }
}

bool DTcpServerPrivate::hasRoomToAccept() const
{
    return readyCount < maxPendingConnections() && handshakeSockets.size() < maxHandshakeConnections;
}

qint64 DTcpServerPrivate::handshakeAge(QSslSocket *socket) const
{
    const auto it = handshakes.constFind(socket);
    return it == handshakes.constEnd() ? 0 : clock.elapsed() - it->startMs;
}

bool DTcpServerPrivate::isSilent(QSslSocket *socket) const
{
    const auto it = handshakes.constFind(socket);
    if (it == handshakes.constEnd() || !it->silent || socket->bytesAvailable() > 0)
        return false;
    // Bytes the event loop has not read yet count as spoken.
    int waiting = 0;
    const qintptr descriptor = socket->socketDescriptor();
    return descriptor < 0 || ::ioctl(int(descriptor), FIONREAD, &waiting) != 0 || waiting == 0;
}

QSslSocket *DTcpServerPrivate::replaceableHandshake() const
{
    if (!useSsl || handshakeReplacementAgeMs <= 0 || readyCount >= maxPendingConnections())
        return nullptr;
    for (QSslSocket *socket : handshakeSockets) {
        if (handshakeAge(socket) < c_silentReplacementAgeMs)
            break; // the rest came later still
        if (isSilent(socket))
            return socket;
    }
    QSslSocket *oldest = handshakeSockets.isEmpty() ? nullptr : handshakeSockets.first();
    return oldest && handshakeAge(oldest) >= handshakeReplacementAgeMs ? oldest : nullptr;
}

qint64 DTcpServerPrivate::msUntilReplaceable() const
{
    if (!useSsl || handshakeReplacementAgeMs <= 0 || readyCount >= maxPendingConnections()
        || handshakeSockets.isEmpty())
        return -1;
    qint64 wait = handshakeReplacementAgeMs - handshakeAge(handshakeSockets.first());
    for (QSslSocket *socket : handshakeSockets) {
        if (handshakes.value(socket).silent) {
            wait = qMin(wait, c_silentReplacementAgeMs - handshakeAge(socket));
            break;
        }
    }
    // A silent one old enough that has bytes waiting is looked at again soon: it is about to speak.
    return qMax<qint64>(1, wait);
}

void DTcpServerPrivate::addReadyConnection(QTcpSocket *socket)
{
    // Until it is taken, a connection's peer fills its own connection, not
    // the station's memory: a taker that leaves it waiting (at its own
    // limit) would otherwise hold whatever the peer sends meanwhile.
    socket->setReadBufferSize(DTcpServer::c_pendingReadBufferSize);
    addPendingConnection(socket);
    ++readyCount;
    updateAccepting();
}

void DTcpServerPrivate::acceptWaitingConnections()
{
    const QPointer<DTcpServerPrivate> alive(this);
    // A batch at a time: the first bytes of the connections just accepted
    // are read before more come, so that a real client is never taken for
    // a silent one.
    for (int batch = 0; acceptNotifier && batch < c_acceptBatch; ++batch) {
        // The place a connection waiting now would take, chosen before it is taken from the backlog.
        QSslSocket *replaced = hasRoomToAccept() ? nullptr : replaceableHandshake();
        if (!hasRoomToAccept() && !replaced)
            break;
        const int descriptor = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue; // interrupted, or a peer that gave up while waiting
            if (error != EAGAIN && error != EWOULDBLOCK)
                reportAcceptError(qt_error_string(error));
            // Nothing waits: a handshake at the maximum keeps its place.
            updateAccepting();
            return;
        }
        if (takesFromTheReserve(descriptor)) {
            // Closed at once, the peer hears it is refused rather than wait
            // in the backlog for a place that may never come.
            ::close(descriptor);
            reportAcceptError(QStringLiteral("Fewer than %1 descriptors would be left, the connection is refused")
                                  .arg(DTcpServer::c_descriptorReserve));
            return;
        }
        if (replaced && handshakes.contains(replaced)) {
            {
                int heldBack = 0;
                if (!handshakes.value(replaced).silent) {
                    D_LOG(debug) << c_sslTag << "[DTcpServer] Handshake maximum of" << maxHandshakeConnections
                                 << "reached: the handshake of descriptor" << replaced->socketDescriptor()
                                 << "gives its place after" << handshakeAge(replaced) << "ms";
                } else if (allowConnectionLine("silent replaced", &heldBack)) {
                    // Silent peers come as many as an attacker likes: their lines are bounded.
                    D_LOG(debug) << c_sslTag << "[DTcpServer] Handshake maximum of" << maxHandshakeConnections
                                 << "reached: the silent peer of descriptor" << replaced->socketDescriptor()
                                 << "gives its place after" << handshakeAge(replaced) << "ms" << HeldBack { heldBack };
                }
                dropHandshake(replaced);
            }
        }
        incomingConnection(descriptor);
        Q_EMIT newConnection();
        if (!alive)
            return;
    }
    updateAccepting();
}

bool DTcpServerPrivate::takesFromTheReserve(int descriptor)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    // A new descriptor is the lowest one free: every one below it is in
    // use, so at most limit - descriptor - 1 are left beside it.
    return rlim_t(descriptor) + DTcpServer::c_descriptorReserve >= limit.rlim_cur;
}

void DTcpServerPrivate::onAcceptError(QAbstractSocket::SocketError socketError)
{
    Q_UNUSED(socketError)
    reportAcceptError(errorString());
}

void DTcpServerPrivate::reportAcceptError(const QString &error)
{
    if (!q) {
        D_LOG(critical) << "DTcpServerPrivate::onAcceptError: null public pointer";
        return;
    }
    // The cause is often passing (out of descriptors, out of memory): pause,
    // so as not to spin on a listening socket that stays readable, and try
    // again shortly rather than stay deaf while still listening.
    D_LOG(warning) << c_serviceTag << "[DTcpServer] Accept error:" << qPrintable(error) << "- accepting again in"
                   << acceptRetryTimer->interval() << "ms";
    acceptRetryTimer->start();
    updateAccepting();
    Q_EMIT q->errorOccurred(error);
}

void DTcpServerPrivate::resumeAfterAcceptError()
{
    if (!acceptNotifier)
        return;
    D_LOG(debug) << c_serviceTag << "[DTcpServer] Accepting connections again on port" << serverPort();
    updateAccepting();
}

bool DTcpServerPrivate::allowConnectionLine(const char *kind, int *heldBack)
{
    // Without debug lines nothing is written, and nothing is counted either.
    if (!DLogGate::debug())
        return false;
    return connectionLines.allow(QLatin1String(kind), heldBack);
}

// ---------------------------------------------------------------------------
// DTcpServer

DTcpServer::DTcpServer(QObject *parent)
    : QObject(parent)
    , d(new DTcpServerPrivate(this))
{
    connect(d, &QTcpServer::newConnection, this, &DTcpServer::newConnection);
}

DTcpServer::~DTcpServer()
{
    delete d;
    d = nullptr;
}

void DTcpServer::setSslConfiguration(const QSslConfiguration &configuration)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setSslConfiguration()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (configuration.isNull()) {
        D_LOG(critical) << "DTcpServer: Cannot set null SSL configuration";
        Q_EMIT errorOccurred(QStringLiteral("Invalid SSL configuration"));
        return;
    }
    // Whoever built it, a station's server offers only what it uses.
    d->sslConfiguration = ServerTlsPolicy::restricted(configuration);
    d->useSsl = true;
    if (configuration.peerVerifyMode() != QSslSocket::VerifyNone)
        ServerTlsPolicy::nameTrustedAuthorities();
    D_LOG(debug) << c_sslTag << "DTcpServer: SSL configuration set successfully";
}

void DTcpServer::setIgnoreTrustErrors(bool ignore)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setIgnoreTrustErrors()";
        return;
    }
    d->ignoreTrustErrors = ignore;
}

bool DTcpServer::ignoreTrustErrors() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in ignoreTrustErrors()";
        return false;
    }
    return d->ignoreTrustErrors;
}

void DTcpServer::setHandshakeTimeout(int milliseconds)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setHandshakeTimeout()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (milliseconds <= 0) {
        Q_EMIT errorOccurred(QStringLiteral("Handshake timeout must be positive"));
        return;
    }
    d->handshakeTimeoutMs = milliseconds;
}

void DTcpServer::setHelloTimeout(int milliseconds)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setHelloTimeout()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (milliseconds < 0) {
        Q_EMIT errorOccurred(QStringLiteral("Hello timeout cannot be negative"));
        return;
    }
    d->helloTimeoutMs = milliseconds;
}

int DTcpServer::helloTimeout() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in helloTimeout()";
        return 0;
    }
    return d->helloTimeoutMs;
}

int DTcpServer::handshakeTimeout() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in handshakeTimeout()";
        return 0;
    }
    return d->handshakeTimeoutMs;
}

bool DTcpServer::listen(const QHostAddress &address, quint16 port)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in listen()";
        Q_EMIT errorOccurred(nullImplementationError());
        return false;
    }
    if (d->isListening()) {
        Q_EMIT errorOccurred(QStringLiteral("Server is already listening"));
        return false;
    }
    if (!d->startListening(address, port)) {
        Q_EMIT errorOccurred(QStringLiteral("Failed to start server: %1").arg(d->errorString()));
        return false;
    }
    return true;
}

void DTcpServer::close()
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in close()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    d->stopListening();
}

bool DTcpServer::isListening() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in isListening()";
        return false;
    }
    return d->isListening();
}

quint16 DTcpServer::serverPort() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in serverPort()";
        return 0;
    }
    return d->serverPort();
}

QHostAddress DTcpServer::serverAddress() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in serverAddress()";
        return QHostAddress();
    }
    return d->serverAddress();
}

void DTcpServer::setMaxPendingConnections(int maximum)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setMaxPendingConnections()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (maximum <= 0) {
        Q_EMIT errorOccurred(QStringLiteral("Max pending connections must be positive"));
        return;
    }
    d->setMaxPendingConnections(maximum);
    d->updateAccepting();
}

int DTcpServer::maxPendingConnections() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in maxPendingConnections()";
        return 0;
    }
    return d->maxPendingConnections();
}

void DTcpServer::setListenBacklog(int connections)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setListenBacklog()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (connections <= 0) {
        Q_EMIT errorOccurred(QStringLiteral("Listen backlog must be positive"));
        return;
    }
    d->listenBacklog = connections;
}

int DTcpServer::listenBacklog() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in listenBacklog()";
        return 0;
    }
    return d->listenBacklog;
}

void DTcpServer::setMaxHandshakeConnections(int maximum)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setMaxHandshakeConnections()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (maximum <= 0) {
        Q_EMIT errorOccurred(QStringLiteral("Max handshake connections must be positive"));
        return;
    }
    d->maxHandshakeConnections = maximum;
    d->updateAccepting();
}

int DTcpServer::maxHandshakeConnections() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in maxHandshakeConnections()";
        return 0;
    }
    return d->maxHandshakeConnections;
}

void DTcpServer::setHandshakeReplacementAge(int milliseconds)
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in setHandshakeReplacementAge()";
        Q_EMIT errorOccurred(nullImplementationError());
        return;
    }
    if (milliseconds < 0) {
        Q_EMIT errorOccurred(QStringLiteral("Handshake replacement age cannot be negative"));
        return;
    }
    d->handshakeReplacementAgeMs = milliseconds;
    d->updateAccepting();
}

int DTcpServer::handshakeReplacementAge() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in handshakeReplacementAge()";
        return 0;
    }
    return d->handshakeReplacementAgeMs;
}

int DTcpServer::handshakeConnectionCount() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in handshakeConnectionCount()";
        return 0;
    }
    return d->handshakeSockets.size();
}

bool DTcpServer::hasPendingConnections() const
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in hasPendingConnections()";
        return false;
    }
    return d->hasPendingConnections();
}

QTcpSocket *DTcpServer::nextPendingConnection()
{
    if (!d) {
        D_LOG(critical) << "DTcpServer: null implementation in nextPendingConnection()";
        return nullptr;
    }
    QTcpSocket *socket = d->nextPendingConnection();
    int heldBack = 0;
    if (socket) {
        // The taker bounds what it reads as it likes; Qt's default is no bound.
        socket->setReadBufferSize(0);
        d->connectionTaken();
        if (d->allowConnectionLine("handed over", &heldBack)) {
            D_LOG(debug) << c_serviceTag << "[DTcpServer] Returning ready socket:" << "type:"
                         << (qobject_cast<QSslSocket *>(socket) ? "QSslSocket" : "QTcpSocket") << "state:"
                         << socket->state() << HeldBack { heldBack };
        }
    }
    return socket;
}

void DTcpServer::testBinding(quint16 port, QObject *context, const BindingCallback &callback, const QString &name)
{
    if (port == 0) {
        if (callback)
            callback(false, QStringLiteral("Port cannot be zero"));
        return;
    }
    if (!context) {
        D_STATIC_LOG(critical) << "DTcpServer::testBinding: null context, cannot manage server lifecycle";
        if (callback)
            callback(false, QStringLiteral("Internal error: null context"));
        return;
    }
    if (!callback) {
        D_STATIC_LOG(critical) << "DTcpServer::testBinding: no callback provided";
        return;
    }

    const QString subject = name.isEmpty() ? QStringLiteral("port") : name;
    auto *probe = new QTcpServer(context);
    const bool available = probe->listen(QHostAddress::Any, port);
    const QString reason = available ? QString() : probe->errorString();
    // The probe is done before the caller hears the answer: a caller told
    // that the port is free may listen on it at once, and one done with
    // the probe may delete the context, and the probe with it.
    probe->close();
    probe->deleteLater();

    if (available) {
        const QString capitalised = subject.left(1).toUpper() + subject.mid(1);
        //% "%1 %2 is free"
        callback(true, qtTrId("TcpServer_Port_Available").arg(capitalised, QString::number(port)));
    } else {
        //% "Cannot listen on %1 %2: %3"
        callback(false, qtTrId("TcpServer_Cannot_Listen").arg(subject, QString::number(port), reason));
    }
}
