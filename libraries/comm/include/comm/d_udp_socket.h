#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DUdpSocketPrivate;
class QUdpSocket;

/*!
 * The library's datagram socket: one QUdpSocket whose every failure becomes
 * a readable text on errorOccurred().
 *
 * The socket starts unbound. bind() binds it once (port 0 lets the system
 * choose); a second bind() is refused until close(). A first
 * writeDatagram() on an unbound socket binds it implicitly to any address
 * on a system-chosen port, as QUdpSocket does.
 *
 * When the socket itself reports a failure, errorOccurred() comes twice:
 * first with the socket's own text, then with the text of the operation
 * ("Failed to bind socket: …", "Failed to send datagram: …").
 *
 * The object and its socket live on the thread that created them and work
 * through its event loop. Its log lines are bare messages.
 */
class COMMLIB_EXPORT DUdpSocket : public QObject
{
    Q_OBJECT

public:
    /*!
     * What testBinding() reports: whether the port could be bound, and the
     * translated text that says so. An empty callback is never called.
     */
    using BindingCallback = std::function<void(bool ok, const QString &text)>;

    explicit DUdpSocket(QObject *parent = nullptr);
    ~DUdpSocket() override;

    /*!
     * Binds to \a address and \a port with the platform's default bind mode.
     * Refused with "Socket is already bound" while bound; a failure emits
     * "Failed to bind socket: <socket error>". Returns whether it bound.
     */
    bool bind(const QHostAddress &address, quint16 port);
    //! Closes the socket; it may be bound again afterwards.
    void close();

    //! The bound port, 0 when not bound.
    quint16 localPort() const;
    //! The bound address, a null address when not bound.
    QHostAddress localAddress() const;

    /*!
     * Sends \a data as one datagram to \a address and \a port. Refuses, in
     * this order, empty data ("Cannot send empty datagram"), a null address
     * ("Destination host address is invalid") and port 0 ("Destination port
     * is invalid (0)") with -1. Returns the bytes the system sent, which the
     * caller compares with the size of \a data, or the socket's negative
     * result after "Failed to send datagram: <socket error>".
     */
    qint64 writeDatagram(const QByteArray &data, const QHostAddress &address, quint16 port);

    /*!
     * Reads the next datagram into \a data (resized to it) and fills
     * \a address and \a port with its sender when they are not null.
     * Returns its size; -1 with \a data untouched when none waits.
     */
    qint64 readDatagram(QByteArray &data, QHostAddress *address = nullptr, quint16 *port = nullptr);
    bool hasPendingDatagrams() const;
    //! The size of the next datagram, -1 when none waits.
    qint64 pendingDatagramSize() const;

    /*!
     * Joins or leaves \a group on the default interface of a bound socket.
     * A null group is refused with "Multicast group address is invalid"; a
     * failure emits "Failed to join multicast group: <socket error>" (or
     * "Failed to leave …").
     */
    bool joinMulticastGroup(const QHostAddress &group);
    bool leaveMulticastGroup(const QHostAddress &group);

    /*!
     * Tells through \a callback, before it returns, whether the UDP \a port
     * (0: one the system chooses) can be bound on any address. The texts
     * are the translations of "UdpSocket_Configured_Port",
     * "UdpSocket_Configured_Auto_Port" and "UdpSocket_Binding_Failed",
     * their first argument being \a name and a space (nothing for an empty
     * name). The probe socket is a child of \a context; a null \a context
     * is reported as (false, "Internal error: null context").
     */
    static void testBinding(quint16 port, QObject *context, const BindingCallback &callback,
                            const QString &name = QString());

signals:
    //! Datagrams have arrived; read them while hasPendingDatagrams().
    void readyRead();
    void errorOccurred(const QString &error);

private:
    friend class DUdpSocketPrivate;

    bool changeMembership(const QHostAddress &group, const char *operation,
                          bool (QUdpSocket::*change)(const QHostAddress &), const QString &failure);

    QPointer<DUdpSocketPrivate> d;
};
