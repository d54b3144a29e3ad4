#pragma once

#include <comm/d_tcp_client.h>

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QTimer>

class QSslSocket;

/*!
 * The state of a DTcpClient: its socket, its four timers and its settings.
 * It receives the socket's and the timers' signals and emits the client's
 * signals through the public pointer.
 */
class DTcpClientPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DTcpClientPrivate(DTcpClient *owner);

    //! Replaces the socket and starts an attempt to host and port.
    void doConnect();
    //! Starts the next reconnection attempt, or reports that none is left.
    void handleReconnect();
    //! Aborts and drops the current socket, then makes the next one.
    void setupSocket();
    //! Aborts the socket and stops the timers; the client is being destroyed.
    void shutDown();

    //! Sets the state and emits stateChanged() for it.
    void setState(DTcpClient::State newState);
    //! Whether the public pointer is there; logs its absence for \a function.
    bool hasPublic(const char *function) const;
    //! Whether there is a socket; reports its absence for \a function.
    bool hasSocket(const char *function) const;
    //! Drops the socket after an abort, so that none of its late signals reaches us.
    void releaseSocket();
    //! An attempt ended without a connection: Disconnected, then the next attempt or the final report.
    void handleFailedAttempt();
    //! After a lost connection or a failed attempt: arms the next attempt, or reports that none is left.
    void armNextAttempt();
    //! Whether the TLS socket is connected and its handshake not complete yet.
    bool isHandshaking() const;
    //! Ends an attempt under way (connecting or handshaking) in Disconnected; false when there is none.
    bool cancelAttempt();
    void startKeepAliveTimer();
    //! Connects the socket of the attempt to \a address, or to the host itself when it is no name.
    void connectSocket(const QString &address);
    //! The lookup of the host's name for the attempt \a attempt ended with \a addresses.
    void onHostLookedUp(QAbstractSocket *attempt, const QList<QHostAddress> &addresses);

    DTcpClient *q = nullptr;
    QAbstractSocket *socket = nullptr;
    QSslSocket *sslSocket = nullptr;
    QTimer reconnectTimer;
    QTimer keepAliveTimer;
    QTimer connectTimeoutTimer;
    QTimer readTimeoutTimer;
    QString host;
    quint16 port = 0;
    //! The host's addresses the attempt has not tried yet, in the resolver's order.
    QList<QHostAddress> untriedAddresses;
    DTcpClient::State state = DTcpClient::Disconnected;
    QSslConfiguration sslConfiguration;
    QByteArray keepAliveData;
    DTcpClient::KeepAliveGenerator keepAliveGenerator;
    bool useSsl = false;
    //! Set while a socket is dropped for the next attempt: its end arms no retry.
    bool droppingSocket = false;
    //! The current socket's connection was established (over TLS: its handshake completed).
    bool established = false;
    bool autoReconnect = false;
    int maxRetries = 3;
    int retryCount = 0;
    int reconnectDelay = 2000;
    int keepAliveInterval = 0;
    int connectTimeout = 30000;
    int readTimeout = 30000;

private slots:
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void onBytesWritten(qlonglong bytes);
    void onError();
    void onStateChanged(QAbstractSocket::SocketState socketState);
    void onEncrypted();
    void onSslErrors(const QList<QSslError> &errors);
    void onKeepAliveTimeout();
    void onConnectTimeout();
    void onReadTimeout();
    void onReconnectTimeout();
};
