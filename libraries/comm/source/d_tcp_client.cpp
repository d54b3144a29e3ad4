#include <comm/d_tcp_client.h>
#include "d_tcp_client_p.h"

#include <comm/d_ssl_errors.h>
#include "host_name_lookup_p.h"
#include <utilities/logging/d_utilities_log.h>

#include <QSslSocket>
#include <QTcpSocket>

namespace {

const QString c_nullImplementationError = QStringLiteral("Internal error: null implementation");
const QString c_connectTimeoutError = QStringLiteral("Connection timeout");

} // namespace

// ---------------------------------------------------------------------------
// DTcpClientPrivate

DTcpClientPrivate::DTcpClientPrivate(DTcpClient *owner)
    : QObject(owner)
    , q(owner)
    , reconnectTimer(this)
    , keepAliveTimer(this)
    , connectTimeoutTimer(this)
    , readTimeoutTimer(this)
{
    reconnectTimer.setSingleShot(true);
    keepAliveTimer.setSingleShot(false);
    connectTimeoutTimer.setSingleShot(true);
    readTimeoutTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: a peer always gets its full
    // time, and a retry never comes before its delay.
    reconnectTimer.setTimerType(Qt::PreciseTimer);
    connectTimeoutTimer.setTimerType(Qt::PreciseTimer);
    readTimeoutTimer.setTimerType(Qt::PreciseTimer);
    connect(&reconnectTimer, &QTimer::timeout, this, &DTcpClientPrivate::onReconnectTimeout);
    connect(&keepAliveTimer, &QTimer::timeout, this, &DTcpClientPrivate::onKeepAliveTimeout);
    connect(&connectTimeoutTimer, &QTimer::timeout, this, &DTcpClientPrivate::onConnectTimeout);
    connect(&readTimeoutTimer, &QTimer::timeout, this, &DTcpClientPrivate::onReadTimeout);
}

bool DTcpClientPrivate::hasPublic(const char *function) const
{
    if (q)
        return true;
    D_LOG(critical) << qUtf8Printable(
        QStringLiteral("DTcpClientPrivate::%1: null public pointer").arg(QLatin1String(function)));
    return false;
}

bool DTcpClientPrivate::hasSocket(const char *function) const
{
    if (socket)
        return true;
    D_LOG(critical) << qUtf8Printable(QStringLiteral("DTcpClient: socket is null in %1").arg(QLatin1String(function)));
    emit q->errorOccurred(QStringLiteral("Socket not initialized"));
    return false;
}

void DTcpClientPrivate::setState(DTcpClient::State newState)
{
    state = newState;
    emit q->stateChanged(newState);
}

void DTcpClientPrivate::releaseSocket()
{
    if (!socket)
        return;
    QAbstractSocket *old = socket;
    socket = nullptr;
    sslSocket = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->deleteLater();
}

void DTcpClientPrivate::setupSocket()
{
    if (!hasPublic("setupSocket"))
        return;

    if (socket) {
        // A connected socket reports its end through onDisconnected() here,
        // before the next one exists. An attempt still under way is dropped
        // without a report of its own: the next attempt replaces it.
        disconnect(socket, &QAbstractSocket::stateChanged, this, &DTcpClientPrivate::onStateChanged);
        droppingSocket = true;
        socket->abort();
        droppingSocket = false;
        releaseSocket();
    }
    established = false;

    if (useSsl) {
        sslSocket = new QSslSocket(this);
        socket = sslSocket;
        if (!sslConfiguration.isNull())
            sslSocket->setSslConfiguration(sslConfiguration);
        connect(sslSocket, &QSslSocket::encrypted, this, &DTcpClientPrivate::onEncrypted);
        connect(sslSocket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            &DTcpClientPrivate::onSslErrors);
    } else {
        socket = new QTcpSocket(this);
    }

    connect(socket, &QAbstractSocket::connected, this, &DTcpClientPrivate::onConnected);
    connect(socket, &QAbstractSocket::disconnected, this, &DTcpClientPrivate::onDisconnected);
    connect(socket, &QIODevice::readyRead, this, &DTcpClientPrivate::onReadyRead);
    connect(socket, &QIODevice::bytesWritten, this, &DTcpClientPrivate::onBytesWritten);
    connect(socket, &QAbstractSocket::stateChanged, this, &DTcpClientPrivate::onStateChanged);
    connect(socket, &QAbstractSocket::errorOccurred, this, &DTcpClientPrivate::onError);
}

void DTcpClientPrivate::doConnect()
{
    if (!hasPublic("doConnect"))
        return;

    setupSocket();
    if (!hasSocket("doConnect"))
        return;
    // This attempt supersedes a retry still armed after an earlier loss;
    // left armed, it would replace this connection when it fires.
    reconnectTimer.stop();

    const QPointer<QAbstractSocket> attempt(socket);
    setState(DTcpClient::Connecting);
    // A slot on stateChanged() may have cancelled the attempt already.
    if (!attempt || attempt != socket)
        return;
    untriedAddresses.clear();
    if (QHostAddress(host).isNull()) {
        // A name is looked up where the program's exit does not wait for it.
        const QPointer<QAbstractSocket> lookingUp(socket);
        HostNameLookup::lookUp(host, this, [this, lookingUp](const QList<QHostAddress> &addresses) {
            onHostLookedUp(lookingUp, addresses);
        });
    } else {
        connectSocket(host);
    }
    if (connectTimeout > 0)
        connectTimeoutTimer.start(connectTimeout);
}

void DTcpClientPrivate::connectSocket(const QString &address)
{
    // Over TLS the certificate still has to name the host itself.
    if (sslSocket)
        sslSocket->connectToHostEncrypted(address, port, host, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    else
        socket->connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void DTcpClientPrivate::onHostLookedUp(QAbstractSocket *attempt, const QList<QHostAddress> &addresses)
{
    // An attempt cancelled or replaced since has nothing left to do.
    if (!attempt || attempt != socket || state != DTcpClient::Connecting
        || socket->state() != QAbstractSocket::UnconnectedState)
        return;
    if (addresses.isEmpty()) {
        emit q->errorOccurred(QStringLiteral("Host not found: %1").arg(host));
        if (attempt == socket && state == DTcpClient::Connecting)
            handleFailedAttempt();
        return;
    }
    untriedAddresses = addresses;
    connectSocket(untriedAddresses.takeFirst().toString());
}

void DTcpClientPrivate::handleReconnect()
{
    if (!hasPublic("handleReconnect"))
        return;

    if (retryCount < maxRetries) {
        state = DTcpClient::Reconnecting;
        ++retryCount;
        emit q->stateChanged(DTcpClient::Reconnecting);
        // A slot on stateChanged() may have cancelled the reconnection.
        if (state != DTcpClient::Reconnecting)
            return;
        doConnect();
    } else {
        setState(DTcpClient::Disconnected);
        emit q->errorOccurred(QStringLiteral("Max reconnection attempts reached"));
    }
}

void DTcpClientPrivate::handleFailedAttempt()
{
    connectTimeoutTimer.stop();
    setState(DTcpClient::Disconnected);
    armNextAttempt();
}

void DTcpClientPrivate::armNextAttempt()
{
    if (!autoReconnect || droppingSocket)
        return;
    if (retryCount < maxRetries)
        reconnectTimer.start(reconnectDelay);
    else
        emit q->errorOccurred(QStringLiteral("Max reconnection attempts reached"));
}

bool DTcpClientPrivate::isHandshaking() const
{
    return sslSocket && sslSocket->state() == QAbstractSocket::ConnectedState && !sslSocket->isEncrypted();
}

bool DTcpClientPrivate::cancelAttempt()
{
    if (isHandshaking()) {
        // connected() was announced: the abort reports the end through onDisconnected().
        socket->abort();
        return true;
    }
    if (state != DTcpClient::Connecting && state != DTcpClient::Reconnecting)
        return false;
    untriedAddresses.clear();
    // The attempt never connected: its socket goes without a word, so that
    // no late signal of it can still connect or fail.
    if (QAbstractSocket *attempt = socket) {
        releaseSocket();
        attempt->abort();
    }
    setState(DTcpClient::Disconnected);
    return true;
}

void DTcpClientPrivate::startKeepAliveTimer()
{
    if (keepAliveInterval > 0)
        keepAliveTimer.start(keepAliveInterval);
}

void DTcpClientPrivate::shutDown()
{
    autoReconnect = false;
    if (socket) {
        socket->abort();
        releaseSocket();
    }
    reconnectTimer.stop();
    keepAliveTimer.stop();
    connectTimeoutTimer.stop();
    readTimeoutTimer.stop();
}

void DTcpClientPrivate::onConnected()
{
    if (!hasPublic("onConnected"))
        return;

    // Over TLS the connection is established only by its handshake
    // (onEncrypted): the connect time-out runs on until then, so that a peer
    // that takes the connection and never answers the handshake cannot hold
    // the client, and a peer that drops every handshake uses up the attempts.
    untriedAddresses.clear();
    if (!sslSocket) {
        connectTimeoutTimer.stop();
        retryCount = 0;
        established = true;
    }
    if (readTimeout > 0)
        readTimeoutTimer.start(readTimeout);
    setState(DTcpClient::Connected);
    emit q->connected();
    startKeepAliveTimer();
}

void DTcpClientPrivate::onDisconnected()
{
    if (!hasPublic("onDisconnected"))
        return;

    keepAliveTimer.stop();
    connectTimeoutTimer.stop();
    if (state == DTcpClient::Disconnected)
        return;
    const bool wasEstablished = established;
    established = false;
    setState(DTcpClient::Disconnected);
    emit q->disconnected();
    // A lost connection is retried while attempts are left, and silently not
    // when none are (maxRetries 0); a TLS connection whose handshake never
    // completed was a failed attempt and reports the end of the series.
    if (!wasEstablished)
        armNextAttempt();
    else if (autoReconnect && !droppingSocket && retryCount < maxRetries)
        reconnectTimer.start(reconnectDelay);
}

void DTcpClientPrivate::onReadyRead()
{
    if (!hasPublic("onReadyRead"))
        return;

    if (readTimeout > 0)
        readTimeoutTimer.start(readTimeout);
    emit q->readyRead();
}

void DTcpClientPrivate::onBytesWritten(qlonglong bytes)
{
    if (!hasPublic("onBytesWritten"))
        return;
    emit q->bytesWritten(bytes);
}

void DTcpClientPrivate::onError()
{
    if (!hasPublic("onError"))
        return;
    if (!hasSocket("onError"))
        return;

    // An address of the host that refused or failed leaves its place to the
    // next one (onStateChanged() goes on with it), as a socket given the
    // name itself goes through them.
    if (state == DTcpClient::Connecting && socket->state() == QAbstractSocket::UnconnectedState
        && !untriedAddresses.isEmpty())
        return;
    QPointer<QAbstractSocket> current(socket);
    emit q->errorOccurred(socket->errorString());
    // A socket that never connected reports its failure only here; the
    // client must not stay Connecting with no attempt under way.
    if (current && current == socket && state == DTcpClient::Connecting
        && socket->state() == QAbstractSocket::UnconnectedState)
        handleFailedAttempt();
}

void DTcpClientPrivate::onStateChanged(QAbstractSocket::SocketState socketState)
{
    if (!hasPublic("onStateChanged"))
        return;
    if (socketState != QAbstractSocket::UnconnectedState || state != DTcpClient::Connecting || sender() != socket)
        return;
    // A failed attempt is handled by onError(), which the socket runs right
    // after this change; should no error come, the attempt still ends.
    QPointer<QAbstractSocket> failed(socket);
    QMetaObject::invokeMethod(
        this,
        [this, failed] {
            if (!failed || failed != socket || state != DTcpClient::Connecting
                || failed->state() != QAbstractSocket::UnconnectedState)
                return;
            if (untriedAddresses.isEmpty())
                handleFailedAttempt();
            else
                connectSocket(untriedAddresses.takeFirst().toString());
        },
        Qt::QueuedConnection);
}

void DTcpClientPrivate::onEncrypted()
{
    if (!hasPublic("onEncrypted"))
        return;
    connectTimeoutTimer.stop();
    retryCount = 0;
    established = true;
    emit q->encrypted();
}

void DTcpClientPrivate::onSslErrors(const QList<QSslError> &errors)
{
    if (!hasPublic("onSslErrors"))
        return;

    emit q->errorOccurred(QStringLiteral("SSL Error:\n") + sslErrorDescriptions(errors));
    autoReconnect = false;
    emit q->sslErrors(errors);
}

void DTcpClientPrivate::onKeepAliveTimeout()
{
    if (!hasPublic("onKeepAliveTimeout"))
        return;
    if (!hasSocket("onKeepAliveTimeout"))
        return;
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;

    const QByteArray frame = keepAliveGenerator ? keepAliveGenerator() : keepAliveData;
    if (frame.isEmpty() || !socket)
        return;
    if (socket->write(frame) == -1) {
        D_LOG(critical) << "DTcpClient: failed to send keep-alive data";
        emit q->errorOccurred(QStringLiteral("Failed to send keep-alive"));
        return;
    }
    socket->flush();
}

void DTcpClientPrivate::onConnectTimeout()
{
    if (!hasPublic("onConnectTimeout"))
        return;
    if (!hasSocket("onConnectTimeout"))
        return;
    const QPointer<QAbstractSocket> attempt(socket);
    // The handshake's peer took the connection, which connected() announced:
    // the cause is reported first, as for an attempt that never connected,
    // then the abort reports the end through onDisconnected(), which arms
    // the next attempt. A slot on errorOccurred() may have ended it already.
    if (isHandshaking()) {
        emit q->errorOccurred(c_connectTimeoutError);
        if (attempt && attempt == socket && isHandshaking())
            socket->abort();
        return;
    }
    // A host-name lookup is bounded by the resolver; only a socket waiting
    // for the peer's answer is given up.
    if (socket->state() != QAbstractSocket::ConnectingState)
        return;

    // The time-out bounds the whole attempt, whatever addresses are left.
    untriedAddresses.clear();
    disconnect(socket, &QAbstractSocket::stateChanged, this, &DTcpClientPrivate::onStateChanged);
    socket->abort();
    connect(socket, &QAbstractSocket::stateChanged, this, &DTcpClientPrivate::onStateChanged);
    emit q->errorOccurred(c_connectTimeoutError);
    if (attempt && attempt == socket && state == DTcpClient::Connecting)
        handleFailedAttempt();
}

void DTcpClientPrivate::onReadTimeout()
{
    if (!hasPublic("onReadTimeout"))
        return;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;

    D_LOG(critical) << "DTcpClient: read timeout occurred";
    socket->abort();
    emit q->errorOccurred(QStringLiteral("Read timeout"));
}

void DTcpClientPrivate::onReconnectTimeout()
{
    if (!hasPublic("onReconnectTimeout"))
        return;
    handleReconnect();
}

// ---------------------------------------------------------------------------
// DTcpClient

DTcpClient::DTcpClient(QObject *parent)
    : QObject(parent)
    , d(new DTcpClientPrivate(this))
{
    static const int registered = [] {
        qRegisterMetaType<DTcpClient::State>("DTcpClient::State");
        qRegisterMetaType<QList<QSslError>>("QList<QSslError>");
        return 0;
    }();
    Q_UNUSED(registered)
}

DTcpClient::~DTcpClient()
{
    if (!d)
        return;
    // The abort still reports the end of a connection while the client is whole.
    d->shutDown();
    DTcpClientPrivate *p = d;
    d = nullptr;
    delete p;
}

bool DTcpClient::hasImplementation(const char *operation, bool reportError) const
{
    if (d)
        return true;
    D_LOG(critical) << qUtf8Printable(
        QStringLiteral("DTcpClient: null implementation in %1()").arg(QLatin1String(operation)));
    if (reportError)
        emit const_cast<DTcpClient *>(this)->errorOccurred(c_nullImplementationError);
    return false;
}

void DTcpClient::connectToHost(const QString &host, quint16 port)
{
    if (!hasImplementation("connectToHost", true))
        return;
    if (host.isEmpty()) {
        emit errorOccurred(QStringLiteral("Host address is empty"));
        return;
    }
    if (port == 0) {
        emit errorOccurred(QStringLiteral("Port number is invalid (0)"));
        return;
    }
    d->host = host;
    d->port = port;
    d->retryCount = 0;
    d->doConnect();
}

void DTcpClient::disconnectFromHost()
{
    if (!hasImplementation("disconnectFromHost", true))
        return;

    d->autoReconnect = false;
    d->keepAliveTimer.stop();
    d->connectTimeoutTimer.stop();
    d->readTimeoutTimer.stop();
    d->reconnectTimer.stop();
    if (d->cancelAttempt())
        return;

    QAbstractSocket *socket = d->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QPointer<QSslSocket> sslSocket(d->sslSocket);
    socket->disconnectFromHost();
    // An encrypted socket first sends its close notification; give it a
    // moment so that the peer sees an orderly end.
    if (d->useSsl && sslSocket && sslSocket->isEncrypted() && sslSocket->state() != QAbstractSocket::UnconnectedState)
        sslSocket->waitForDisconnected(1000);
}

bool DTcpClient::isConnected() const
{
    if (!hasImplementation("isConnected", false))
        return false;
    return d->socket && d->socket->state() == QAbstractSocket::ConnectedState;
}

DTcpClient::State DTcpClient::state() const
{
    if (!hasImplementation("state", false))
        return Disconnected;
    return d->state;
}

bool DTcpClient::isReconnectPending() const
{
    if (!hasImplementation("isReconnectPending", false))
        return false;
    return d->reconnectTimer.isActive();
}

void DTcpClient::setSslConfiguration(const QSslConfiguration &configuration)
{
    if (!hasImplementation("setSslConfiguration", true))
        return;
    if (configuration.isNull()) {
        D_LOG(critical) << "DTcpClient: Cannot set null SSL configuration";
        emit errorOccurred(QStringLiteral("Invalid SSL configuration"));
        return;
    }
    d->sslConfiguration = configuration;
    d->useSsl = true;
    D_LOG(debug) << "[-- SSL --] : DTcpClient: SSL configuration set successfully";
}

bool DTcpClient::isEncrypted() const
{
    if (!hasImplementation("isEncrypted", false))
        return false;
    return d->sslSocket && d->sslSocket->isEncrypted();
}

qint64 DTcpClient::write(const QByteArray &data)
{
    if (!hasImplementation("write", true))
        return -1;
    if (data.isEmpty()) {
        emit errorOccurred(QStringLiteral("Cannot write empty data"));
        return -1;
    }
    if (!d->socket) {
        emit errorOccurred(QStringLiteral("Cannot write: socket not initialized"));
        return -1;
    }
    if (d->socket->state() != QAbstractSocket::ConnectedState) {
        emit errorOccurred(QStringLiteral("Cannot write: not connected"));
        return -1;
    }

    const qint64 written = d->socket->write(data);
    if (written < 0) {
        emit errorOccurred(QStringLiteral("Write failed: %1").arg(d->socket->errorString()));
        return written;
    }
    if (!d->socket->flush())
        D_LOG(critical) << "DTcpClient: flush() failed, data may be buffered";
    return written;
}

QByteArray DTcpClient::readAll()
{
    if (!hasImplementation("readAll", false))
        return QByteArray();
    return d->socket ? d->socket->readAll() : QByteArray();
}

qint64 DTcpClient::bytesAvailable() const
{
    if (!hasImplementation("bytesAvailable", false))
        return 0;
    return d->socket ? d->socket->bytesAvailable() : 0;
}

void DTcpClient::setAutoReconnect(bool enabled, int maxRetries, int delayMs)
{
    if (!hasImplementation("setAutoReconnect", true))
        return;
    if (enabled && maxRetries < 0) {
        emit errorOccurred(QStringLiteral("Auto-reconnect: maxRetries cannot be negative"));
        return;
    }
    if (enabled && delayMs < 0) {
        emit errorOccurred(QStringLiteral("Auto-reconnect: delay cannot be negative"));
        return;
    }
    d->autoReconnect = enabled;
    d->maxRetries = maxRetries;
    d->reconnectDelay = delayMs;
}

void DTcpClient::setKeepAlive(bool enabled, int intervalMs, const QByteArray &frame)
{
    if (!hasImplementation("setKeepAlive", true))
        return;
    if (enabled && intervalMs <= 0) {
        emit errorOccurred(QStringLiteral("Keep-alive interval must be positive"));
        return;
    }
    d->keepAliveInterval = enabled ? intervalMs : 0;
    d->keepAliveData = frame;
    d->keepAliveGenerator = KeepAliveGenerator();
    if (enabled && isConnected())
        d->startKeepAliveTimer();
    else
        d->keepAliveTimer.stop();
}

void DTcpClient::setKeepAlive(bool enabled, int intervalMs, const KeepAliveGenerator &generator)
{
    if (!hasImplementation("setKeepAlive", true))
        return;
    if (enabled && intervalMs <= 0) {
        emit errorOccurred(QStringLiteral("Keep-alive interval must be positive"));
        return;
    }
    if (enabled && !generator) {
        emit errorOccurred(QStringLiteral("Keep-alive generator callback cannot be empty when enabled"));
        return;
    }
    d->keepAliveInterval = enabled ? intervalMs : 0;
    d->keepAliveGenerator = generator;
    d->keepAliveData.clear();
    if (enabled && isConnected())
        d->startKeepAliveTimer();
    else
        d->keepAliveTimer.stop();
}

void DTcpClient::setTimeout(int connectTimeoutMs, int readTimeoutMs)
{
    if (!hasImplementation("setTimeout", true))
        return;
    if (connectTimeoutMs < 0) {
        emit errorOccurred(QStringLiteral("Connect timeout cannot be negative"));
        return;
    }
    if (readTimeoutMs < 0) {
        emit errorOccurred(QStringLiteral("Read timeout cannot be negative"));
        return;
    }
    d->connectTimeout = connectTimeoutMs;
    d->readTimeout = readTimeoutMs;
}
