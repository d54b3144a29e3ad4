#pragma once

#include <comm/d_comm_client.h>
#include <comm/d_udp_socket.h>

#include <QHostAddress>
#include <QPointer>

/*!
 * A DCommClient over DUdpSocket: every sendData() is one datagram to the
 * configured peer, every datagram received is one dataReceived().
 *
 * Connecting binds a local socket on a port the system chooses and resolves
 * the peer; the client is then Connected and reports
 * communicationEstablished() at once (there is no Connecting step and no
 * security level beyond Connected). "localhost" is the IPv4 loopback
 * address without a lookup; an address literal is taken as it is; any
 * other name is looked up, blocking the calling thread until the resolver
 * answers, and its first address is used.
 *
 * The adapter and its socket live on the thread that created the adapter.
 * Its log lines hold the message alone.
 */
class COMMLIB_EXPORT DCommClientUdpAdapter : public DCommClient
{
    Q_OBJECT

public:
    explicit DCommClientUdpAdapter(QObject *parent = nullptr);
    ~DCommClientUdpAdapter() override;

    //! The peer of the next connectToHost(); nothing is checked or resolved here.
    void setConnectionParameters(const QString &host, quint16 port);
    //! The peer's address found by connectToHost(); null before.
    QHostAddress peerAddress() const { return m_peerAddress; }

public slots:
    /*!
     * Binds and resolves the peer. Refused with "Server address not
     * configured" without host or port; "Failed to bind UDP socket" and
     * "Failed to resolve hostname: <host>" leave the client Disconnected.
     */
    void connectToHost() override;
    //! Closes the socket and emits disconnected(); nothing when already Disconnected.
    void disconnectFromHost() override;
    /*!
     * Sends \a data as one datagram; "Not connected", "Failed to send UDP
     * datagram" or "Partial UDP send" on failure.
     */
    void sendData(const QByteArray &data) override;

private slots:
    void onUdpDataReceived();
    void onUdpErrorOccurred(const QString &error);

private:
    bool resolvePeer();

    QPointer<DUdpSocket> m_socket;
    QString m_host;
    quint16 m_port = 0;
    QHostAddress m_peerAddress;
};
