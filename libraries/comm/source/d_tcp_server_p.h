#pragma once

#include <comm/d_tcp_server.h>
#include <utilities/logging/d_log_rate_limiter.h>

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QTcpServer>
#include <QTimer>

class DTcpServer;
class QSocketNotifier;
class QSslSocket;

/*!
 * The listening socket behind DTcpServer. Ready connections go to the
 * pending list QTcpServer keeps itself; TLS connections wait in
 * handshakeSockets until their handshake completes, fails, is given up by
 * the peer or runs out of time. Accepting pauses while either list is at
 * its maximum, and every change to either list looks again.
 *
 * Connections are accepted here rather than by QTcpServer: its socket
 * engine keeps the first error it ever met, and the first one is the
 * "nothing more to accept" that ends every batch, so a later real failure
 * (out of descriptors) reads as that passing condition. QTcpServer then
 * neither reports nor pauses, and spins on the listening socket for as long
 * as the failure lasts. QTcpServer still listens and keeps the pending list;
 * its own accepting stays paused.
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
    int maxHandshakeConnections;
    int handshakeReplacementAgeMs;
    int listenBacklog = DTcpServer::c_defaultListenBacklog;
    //! In the order the handshakes began: the first one has run longest.
    QList<QSslSocket *> handshakeSockets;
    //! The deadline of each socket in handshakeSockets; a child of its socket.
    QHash<QSslSocket *, QTimer *> handshakeDeadlines;
    //! When each handshake began, on clock.
    QHash<QSslSocket *, qint64> handshakeStarts;
    QElapsedTimer clock;
    /*!
     * Bounds the debug lines every connection writes on its way to the
     * taker (accepted, pending, handed over), per kind of line: a flood of
     * connections would otherwise write them for as long as it lasts. The
     * first line after held-back ones says how many. Each TLS handshake's
     * beginning and end (completed, failed, timed out, replaced) is written
     * every time: those tell of the peers that attack the server.
     */
    DLogRateLimiter connectionLines { c_connectionLineBurst, c_connectionLineWindowMs };
    static constexpr int c_connectionLineBurst = 3;
    static constexpr int c_connectionLineWindowMs = 1000;
    //! Whether a connection line of \a kind may be written now; \a heldBack gets the count held back before it.
    bool allowConnectionLine(const char *kind, int *heldBack);
    /*!
     * Brings accepting back after an accept error paused it. A child, so
     * that it moves with the server when the server's owner moves to a
     * thread of its own: a timer left behind could never be started again.
     */
    QTimer *acceptRetryTimer;
    //! Looks again once the oldest handshake is old enough to give its place.
    QTimer *replacementTimer;
    //! Tells when connections wait to be accepted; exists while listening.
    QSocketNotifier *acceptNotifier = nullptr;
    //! Connections in the pending list; accepting stops at maxPendingConnections().
    int readyCount = 0;

    bool startListening(const QHostAddress &address, quint16 port);
    void stopListening();
    //! A ready connection was taken from the pending list.
    void connectionTaken();
    //! Accepting goes on while hasRoomToAccept() and no error pause runs.
    void updateAccepting();
    //! Whether one more connection fits: below both the pending and the handshake maximum.
    bool hasRoomToAccept() const;
    //! Whether a waiting connection may take the place of the oldest handshake now.
    bool mayReplaceHandshake() const;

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
    void acceptWaitingConnections();
    //! Whether keeping the accepted \a descriptor leaves fewer than c_descriptorReserve to the process.
    static bool takesFromTheReserve(int descriptor);
    void reportAcceptError(const QString &error);
    void resumeAfterAcceptError();
    void addReadyConnection(QTcpSocket *socket);
    bool acceptsTrustErrorsOnly(const QList<QSslError> &errors) const;
    //! Takes \a socket out of the handshake (list, deadline and signals); false when it was not in it.
    bool endHandshake(QSslSocket *socket);
    //! Ends the handshake of \a socket and drops the connection.
    void dropHandshake(QSslSocket *socket);
    //! How long the oldest handshake has run; -1 without one.
    qint64 oldestHandshakeAge() const;
};
