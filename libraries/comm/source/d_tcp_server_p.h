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
 * A TLS connection is silent until its peer sends its first bytes: the
 * server starts its side of the handshake only then, so that a silent
 * peer costs no TLS work, and it can tell a silent peer (nothing sent,
 * nothing waiting in the system) from one whose handshake runs. At the
 * handshake maximum a silent peer gives its place first, once it has been
 * silent c_silentReplacementAgeMs.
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
    int helloTimeoutMs = 0;
    int maxHandshakeConnections;
    int handshakeReplacementAgeMs;
    int listenBacklog = DTcpServer::c_defaultListenBacklog;

    //! A TLS connection on its way to being ready.
    struct Handshake
    {
        //! When it was accepted, on clock.
        qint64 startMs = 0;
        //! Its time-out: the hello time-out while silent, then the rest of the handshake's; a child of its socket.
        QTimer *deadline = nullptr;
        //! Its peer has sent nothing yet, and the server's side of the handshake has not begun.
        bool silent = true;
    };
    //! In the order the connections were accepted: the first one has waited longest.
    QList<QSslSocket *> handshakeSockets;
    QHash<QSslSocket *, Handshake> handshakes;
    QElapsedTimer clock;
    /*!
     * How long a silent connection keeps its place for sure at the
     * handshake maximum: a real client's first bytes follow its connection
     * at once, and are seen even when the event loop has not read them yet.
     */
    static constexpr int c_silentReplacementAgeMs = 50;
    //! Connections accepted in one go before the event loop reads those accepted.
    static constexpr int c_acceptBatch = 16;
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
    //! Whether a waiting connection may take the place of a handshake now.
    bool mayReplaceHandshake() const { return replaceableHandshake() != nullptr; }
    /*!
     * The handshake a waiting connection may take the place of now: the
     * silent one accepted first, once silent c_silentReplacementAgeMs,
     * else the one that has run longest, once it has run
     * handshakeReplacementAgeMs; null when none may give its place yet.
     */
    QSslSocket *replaceableHandshake() const;
    //! In how many ms replaceableHandshake() may find one, when nothing else changes; -1 never.
    qint64 msUntilReplaceable() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private Q_SLOTS:
    void onFirstBytes();
    void onSslHandshakeComplete();
    void onSslErrors(const QList<QSslError> &errors);
    void onSocketDisconnected();
    void onAcceptError(QAbstractSocket::SocketError socketError);

private:
    void acceptPlain(qintptr socketDescriptor);
    void acceptEncrypted(qintptr socketDescriptor);
    void onHandshakeTimeout(QSslSocket *socket);
    //! The peer of \a socket has spoken: the server's side of its handshake begins, with the rest of its time.
    void beginHandshake(QSslSocket *socket);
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
    //! How long \a socket has been in its handshake, silent or not.
    qint64 handshakeAge(QSslSocket *socket) const;
    //! Whether \a socket's peer has sent nothing: neither read nor waiting in the system.
    bool isSilent(QSslSocket *socket) const;
};
