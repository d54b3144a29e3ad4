/*
 * Wraps a QUdpSocket behind DUdpSocket, whose private part owns the socket and forwards its
 * signals as the public ones. The calls first check that the private part and the socket exist,
 * then validate their input, then act; failures come back as a return value, in most operations
 * joined by an errorOccurred text. Data arrives by readyRead, after which the owner fetches it
 * with readDatagram; reading needs a bound socket. testBinding stands apart: it tries a port with
 * a temporary socket of its own and touches none of this state.
 */
#include <comm/d_udp_socket.h>
#include "d_udp_socket_p.h"

#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_nullImplementation = QStringLiteral("Internal error: null implementation");
const QString c_socketNotInitialized = QStringLiteral("Socket not initialized");

// Takes the bare method name, as the parentheses are added here; nospace() keeps the name and its
// surroundings in one piece.
void logNullImplementation(const char *operation)
{
    D_PLAIN_LOG(critical).nospace() << "DUdpSocket: null implementation in " << operation << "()";
}

// An unbound socket has nothing to read; asking QUdpSocket would only warn.
bool hasDatagram(const QUdpSocket *socket)
{
    // The state is tested first, so the short circuit keeps the second call from ever reaching an
    // unbound socket.
    return socket->state() == QAbstractSocket::BoundState && socket->hasPendingDatagrams();
}

} // namespace

// The private part is a child of the public object and the socket a child of the private part, so
// all three move together when the public object changes threads.
DUdpSocketPrivate::DUdpSocketPrivate(DUdpSocket *owner)
    : QObject(owner)
    , q(owner)
    , socket(new QUdpSocket(this))
{
    connect(socket, &QUdpSocket::readyRead, this, &DUdpSocketPrivate::onReadyRead);
    connect(socket, &QUdpSocket::errorOccurred, this, &DUdpSocketPrivate::onError);
}

// Logs a missing socket under the name of the calling operation and returns the pointer as it is;
// the caller must still test for null and choose its own failure result.
QUdpSocket *DUdpSocketPrivate::checkedSocket(const char *operation) const
{
    if (!socket)
        D_PLAIN_LOG(warning).nospace() << "DUdpSocket: socket is null in " << operation;
    return socket;
}

void DUdpSocketPrivate::onReadyRead()
{
    if (!q) {
        D_PLAIN_LOG(critical) << "DUdpSocketPrivate::onReadyRead: null public pointer";
        return;
    }
    emit q->readyRead();
}

void DUdpSocketPrivate::onError(QAbstractSocket::SocketError)
{
    if (!q) {
        D_PLAIN_LOG(critical) << "DUdpSocketPrivate::onError: null public pointer";
        return;
    }
    if (!checkedSocket("onError")) {
        emit q->errorOccurred(c_socketNotInitialized);
        return;
    }
    // The error code is dropped: listeners get only the socket's text, read while the socket still
    // holds this error.
    emit q->errorOccurred(socket->errorString());
}

DUdpSocket::DUdpSocket(QObject *parent)
    : QObject(parent)
    , d(new DUdpSocketPrivate(this))
{
}

DUdpSocket::~DUdpSocket()
{
    // The socket goes with the private part; nothing it reports while it
    // closes reaches our signals.
    if (d && d->socket)
        d->socket->disconnect(d);
    // Deleting a child explicitly is fine, since it takes itself off its parent's list. It also
    // happens while this object is still a DUdpSocket, not later in the QObject destructor.
    delete d;
}

bool DUdpSocket::bind(const QHostAddress &address, quint16 port)
{
    if (!d) {
        logNullImplementation("bind");
        emit errorOccurred(c_nullImplementation);
        return false;
    }
    QUdpSocket *socket = d->checkedSocket("bind");
    if (!socket) {
        emit errorOccurred(c_socketNotInitialized);
        return false;
    }
    // A bound socket must be closed before it can be bound again; the refusal leaves the existing
    // binding working.
    if (socket->state() == QAbstractSocket::BoundState) {
        emit errorOccurred(QStringLiteral("Socket is already bound"));
        return false;
    }
    if (!socket->bind(address, port, QAbstractSocket::DefaultForPlatform)) {
        emit errorOccurred(QStringLiteral("Failed to bind socket: %1").arg(socket->errorString()));
        return false;
    }
    return true;
}

void DUdpSocket::close()
{
    if (!d) {
        logNullImplementation("close");
        emit errorOccurred(c_nullImplementation);
        return;
    }
    QUdpSocket *socket = d->checkedSocket("close");
    if (!socket) {
        emit errorOccurred(c_socketNotInitialized);
        return;
    }
    socket->close();
}

quint16 DUdpSocket::localPort() const
{
    if (!d) {
        logNullImplementation("localPort");
        return 0;
    }
    QUdpSocket *socket = d->checkedSocket("localPort");
    // Zero stands both for a missing socket and for one that has no local port yet, so callers
    // cannot tell the two apart by the value.
    return socket ? socket->localPort() : 0;
}

QHostAddress DUdpSocket::localAddress() const
{
    if (!d) {
        logNullImplementation("localAddress");
        return QHostAddress();
    }
    QUdpSocket *socket = d->checkedSocket("localAddress");
    return socket ? socket->localAddress() : QHostAddress();
}

// Returns the number of bytes sent, or -1. Empty data, a null address and port 0 are refused
// before the socket is asked, each with its own error text, so a result of 0 never means that an
// empty datagram was sent.
qint64 DUdpSocket::writeDatagram(const QByteArray &data, const QHostAddress &address, quint16 port)
{
    if (!d) {
        logNullImplementation("writeDatagram");
        emit errorOccurred(c_nullImplementation);
        return -1;
    }
    if (data.isEmpty()) {
        emit errorOccurred(QStringLiteral("Cannot send empty datagram"));
        return -1;
    }
    if (address.isNull()) {
        emit errorOccurred(QStringLiteral("Destination host address is invalid"));
        return -1;
    }
    if (port == 0) {
        emit errorOccurred(QStringLiteral("Destination port is invalid (0)"));
        return -1;
    }
    QUdpSocket *socket = d->checkedSocket("writeDatagram");
    if (!socket) {
        emit errorOccurred(c_socketNotInitialized);
        return -1;
    }
    const qint64 sent = socket->writeDatagram(data, address, port);
    if (sent < 0)
        emit errorOccurred(QStringLiteral("Failed to send datagram: %1").arg(socket->errorString()));
    return sent;
}

// Takes one datagram per call and sizes the buffer to fit it. With nothing waiting it returns -1
// and leaves data, address and port untouched, so a caller can loop until the result is negative.
qint64 DUdpSocket::readDatagram(QByteArray &data, QHostAddress *address, quint16 *port)
{
    if (!d) {
        logNullImplementation("readDatagram");
        return -1;
    }
    QUdpSocket *socket = d->checkedSocket("readDatagram");
    if (!socket || !hasDatagram(socket))
        return -1;
    const qint64 size = socket->pendingDatagramSize();
    // A waiting datagram of 512 bytes gives a buffer of 512. A negative size is raised to 0,
    // because resize() needs a length that is not below zero.
    data.resize(static_cast<int>(qMax<qint64>(size, 0)));
    return socket->readDatagram(data.data(), data.size(), address, port);
}

bool DUdpSocket::hasPendingDatagrams() const
{
    if (!d) {
        logNullImplementation("hasPendingDatagrams");
        return false;
    }
    QUdpSocket *socket = d->checkedSocket("hasPendingDatagrams");
    return socket && hasDatagram(socket);
}

qint64 DUdpSocket::pendingDatagramSize() const
{
    if (!d) {
        logNullImplementation("pendingDatagramSize");
        return -1;
    }
    QUdpSocket *socket = d->checkedSocket("pendingDatagramSize");
    // The && binds tighter than the ?:, so -1 covers both a missing socket and an empty queue,
    // while 0 means that a datagram without payload is waiting.
    return socket && hasDatagram(socket) ? socket->pendingDatagramSize() : -1;
}

bool DUdpSocket::joinMulticastGroup(const QHostAddress &group)
{
    return changeMembership(group, "joinMulticastGroup", &QUdpSocket::joinMulticastGroup,
                            QStringLiteral("Failed to join multicast group: %1"));
}

bool DUdpSocket::leaveMulticastGroup(const QHostAddress &group)
{
    return changeMembership(group, "leaveMulticastGroup", &QUdpSocket::leaveMulticastGroup,
                            QStringLiteral("Failed to leave multicast group: %1"));
}

// Shared body of joining and leaving: the caller passes the QUdpSocket method to run, the name for
// the log and an error text whose %1 receives the socket's own message.
bool DUdpSocket::changeMembership(const QHostAddress &group, const char *operation,
                                  bool (QUdpSocket::*change)(const QHostAddress &), const QString &failure)
{
    if (!d) {
        logNullImplementation(operation);
        emit errorOccurred(c_nullImplementation);
        return false;
    }
    if (group.isNull()) {
        emit errorOccurred(QStringLiteral("Multicast group address is invalid"));
        return false;
    }
    QUdpSocket *socket = d->checkedSocket(operation);
    if (!socket) {
        emit errorOccurred(c_socketNotInitialized);
        return false;
    }
    // Calls the chosen member function on the socket; the outer parentheses are needed because the
    // call would otherwise bind before ->*.
    if (!(socket->*change)(group)) {
        emit errorOccurred(failure.arg(socket->errorString()));
        return false;
    }
    return true;
}

// Reports through the callback before returning, exactly once when a callback is given; without
// one it only logs. The context becomes the parent of the probe, which is why a null one is
// refused before any socket is made.
void DUdpSocket::testBinding(quint16 port, QObject *context, const BindingCallback &callback, const QString &name)
{
    if (!context) {
        D_PLAIN_LOG(warning) << "DUdpSocket::testBinding: null context, cannot manage socket lifecycle";
        if (callback)
            callback(false, QStringLiteral("Internal error: null context"));
        return;
    }
    if (!callback) {
        D_PLAIN_LOG(warning) << "DUdpSocket::testBinding: no callback provided";
        return;
    }

    // The callback may delete the context, and the probe with it.
    QPointer<QUdpSocket> probe = new QUdpSocket(context);
    // The name brings its own trailing space: "Data" becomes "Data ", and an empty name leaves no
    // gap at the start of the message.
    const QString prefix = name.isEmpty() ? QString() : name + QLatin1Char(' ');
    // The probe stays bound while the callback runs, so the port is released only after the
    // callback has returned or has deleted the context.
    if (probe->bind(QHostAddress::Any, port, QAbstractSocket::DefaultForPlatform)) {
        if (port != 0) {
            //% "%1UDP port %3 can be bound on %2"
            callback(true, qtTrId("UdpSocket_Configured_Port")
                               .arg(prefix, QHostAddress(QHostAddress::Any).toString(), QString::number(port)));
        } else {
            //% "%1UDP port %2 chosen by the system can be bound"
            callback(true, qtTrId("UdpSocket_Configured_Auto_Port").arg(prefix, QString::number(probe->localPort())));
        }
    } else {
        //% "%1UDP port %2 cannot be bound: %3"
        callback(false, qtTrId("UdpSocket_Binding_Failed").arg(prefix, QString::number(port), probe->errorString()));
    }
    // The QPointer turns null if the callback deleted the probe along with its context. Otherwise
    // close() frees the port at once, while the object itself waits for the event loop.
    if (probe) {
        probe->close();
        probe->deleteLater();
    }
}
