#pragma once

#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QTcpServer>
#include <QTimer>

class DTcpServer;
class QSslSocket;

/*!
 * The listening socket behind DTcpServer. Ready connections go to the
 * pending list QTcpServer keeps itself; TLS connections wait in
 * handshakeSockets until their handshake completes, fails, is given up by
 * the peer or runs out of time.
 */
class DTcpServerPrivate : public QTcpServer
{
    Q_OBJECT

public:
    explicit DTcpServerPrivate(DTcpServer *publicObject);
    ~DTcpServerPrivate() override;

    DTcpServer *q;
    QSslConfiguration sslConfiguration;
    bool useSsl = false;
    bool ignoreTrustErrors = false;
    int handshakeTimeoutMs;
    QList<QSslSocket *> handshakeSockets;
    //! The deadline of each socket in handshakeSockets; a child of its socket.
    QHash<QSslSocket *, QTimer *> handshakeDeadlines;
    //! Brings accepting back after an accept error paused it.
    QTimer acceptRetryTimer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private Q_SLOTS:
    void onSslHandshakeComplete();
    void onSslErrors(const QList<QSslError> &errors);
    void onSocketDisconnected();
    void onAcceptError(QAbstractSocket::SocketError socketError);

private:
    void acceptPlain(qintptr socketDescriptor);
    void acceptEncrypted(qintptr socketDescriptor);
    void onHandshakeTimeout(QSslSocket *socket);
    bool acceptsTrustErrorsOnly(const QList<QSslError> &errors) const;
    //! Takes \a socket out of the handshake (list, deadline and signals); false when it was not in it.
    bool endHandshake(QSslSocket *socket);
    //! Ends the handshake of \a socket and drops the connection.
    void dropHandshake(QSslSocket *socket);
};
