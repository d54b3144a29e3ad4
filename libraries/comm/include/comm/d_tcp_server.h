#pragma once

#include <comm/commlib_global.h>

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QSslConfiguration;
class QTcpSocket;
class DTcpServerPrivate;

/*!
 * A listening TCP socket that hands out connections only once they are
 * ready for application data.
 *
 * A plain connection is ready as soon as it is accepted. Once a TLS
 * configuration is set, every connection accepted from then on is a
 * QSslSocket that runs the server side of the handshake first and becomes
 * pending only when the handshake has completed; a connection whose
 * handshake reports TLS errors the server does not accept, whose peer goes
 * away, or whose handshake does not complete within handshakeTimeout(), is
 * dropped without ever being handed out.
 *
 * \code
 * auto *server = new DTcpServer(this);
 * server->setSslConfiguration(configuration);    // optional: TLS, mutual TLS with VerifyPeer
 * connect(server, &DTcpServer::newConnection, this, [=] {
 *     while (server->hasPendingConnections())
 *         serve(server->nextPendingConnection());
 * });
 * server->listen(QHostAddress::Any, 8080);
 * \endcode
 *
 * newConnection() asks the taker to look at the pending list; it may come
 * with nothing to take (for a TLS connection it comes once when the
 * connection is accepted and once more when its handshake has completed),
 * so take connections while hasPendingConnections() is true.
 *
 * A ready connection reads at most c_pendingReadBufferSize bytes of its
 * peer while it waits to be taken; what the peer sends beyond waits in the
 * system's buffers. Taken, it has Qt's default read buffer (no bound),
 * which the taker sets as it likes.
 *
 * A taken socket is connected and emits readyRead() and disconnected(). It
 * stays a child of the server, and is destroyed with it, unless the taker
 * gives it another parent.
 *
 * Two maxima keep a flood of peers from exhausting the station: at most
 * maxPendingConnections() ready connections wait to be taken, and at most
 * maxHandshakeConnections() TLS connections are in their handshake at a
 * time. While either is reached the server accepts nothing more; further
 * connections wait in the system's backlog (where the system may refuse
 * them once the backlog is full) and are accepted as soon as a connection
 * is taken or a handshake ends, however it ends.
 *
 * The server's side of a handshake begins with the peer's first bytes: a
 * peer that connects and says nothing costs no TLS work, and with
 * setHelloTimeout() it is dropped once it has been silent that long,
 * however long a handshake may take. Handshakes run side by side: none
 * waits for another to end.
 *
 * At the handshake maximum a connection waiting in the backlog takes a
 * place at once: that of the silent peer accepted first, once it has been
 * silent 50 ms (a real client's first bytes follow its connection at once,
 * and count even when the server has not read them yet), else that of the
 * handshake that has run for handshakeReplacementAge(). Peers that connect
 * and stay silent, or hold their handshake, thus cost a real client no
 * more than that, rather than the whole handshake time-out. A real
 * handshake is over in a few milliseconds.
 *
 * Peers never take the process's last descriptors: a connection whose
 * descriptor would leave fewer than c_descriptorReserve under the process's
 * limit is closed as soon as it is accepted, so that the program's own
 * files, databases and screens can still open theirs while peers hold every
 * connection they can. That counts as an accept error.
 *
 * When accepting fails (for instance when the process has run out of file
 * descriptors, or down to its reserve), errorOccurred() reports it and the
 * server tries again c_acceptRetryDelayMs later; it keeps listening
 * meanwhile and new connections wait in the system's backlog.
 *
 * Whatever configuration it is given, a server offers TLS 1.2 or later and
 * only authenticated cipher suites with forward secrecy (TLS 1.3's, and
 * ECDHE with AES-GCM or ChaCha20-Poly1305 in TLS 1.2): no PSK and no CBC
 * suites. A server that asks for client certificates names the CAs it
 * trusts in its request.
 *
 * The server and every socket it makes live on the thread that created the
 * server, or the thread it was moved to afterwards with its parent, and
 * work through that thread's event loop.
 */
class COMMLIB_EXPORT DTcpServer : public QObject
{
    Q_OBJECT

public:
    /*!
     * Receives the outcome of testBinding(): whether the port can be
     * listened on, and a text for the user. Bind a member function with a
     * lambda or std::bind; an empty callback is never called.
     */
    using BindingCallback = std::function<void(bool success, const QString &text)>;

    //! How long a TLS handshake may take before the connection is dropped.
    static constexpr int c_defaultHandshakeTimeoutMs = 30000;
    //! How many TLS connections may be in their handshake at a time unless changed.
    static constexpr int c_defaultMaxHandshakeConnections = 30;
    //! How long accepting pauses after an accept error before it is tried again.
    static constexpr int c_acceptRetryDelayMs = 1000;
    //! The descriptors under the process's limit that no accepted connection may take.
    static constexpr int c_descriptorReserve = 32;
    //! The age from which a handshake gives its place at the maximum, unless changed.
    static constexpr int c_defaultHandshakeReplacementAgeMs = 500;
    //! The connections the system queues for accepting unless changed: Qt's own.
    static constexpr int c_defaultListenBacklog = 50;
    //! What a ready connection reads of its peer at most until it is taken.
    static constexpr qint64 c_pendingReadBufferSize = 64 * 1024;

    explicit DTcpServer(QObject *parent = nullptr);
    //! Stops listening and destroys every socket the server still owns, handed out or not.
    ~DTcpServer() override;

    /*!
     * Turns TLS on for the connections accepted from now on, each getting a
     * copy of \a configuration restricted to the server's protocols and
     * suites (above). A null configuration is refused with
     * errorOccurred("Invalid SSL configuration") and changes nothing. TLS
     * cannot be turned off again on this server; a new configuration (new
     * material) applies to the connections accepted after it.
     */
    void setSslConfiguration(const QSslConfiguration &configuration);

    /*!
     * Whether a handshake that reports only HostNameMismatch and
     * SelfSignedCertificateInChain goes on. Off by default: any TLS error
     * drops the connection. A self-signed peer certificate
     * (SelfSignedCertificate) is never accepted. Read when the errors are
     * reported, so a change applies to running handshakes too.
     */
    void setIgnoreTrustErrors(bool ignore);
    bool ignoreTrustErrors() const;

    /*!
     * The time a TLS connection has, from its acceptance, to complete its
     * handshake; a peer that is silent or too slow is dropped like one
     * whose handshake failed. Applies to connections accepted from now on.
     * A value of 0 or less is refused with
     * errorOccurred("Handshake timeout must be positive").
     */
    void setHandshakeTimeout(int milliseconds);
    int handshakeTimeout() const;

    /*!
     * The time a TLS peer has, from its acceptance, to send the first bytes
     * of its handshake (its hello); one that stays silent that long is
     * dropped, its line written at most three a second. 0, the default,
     * gives a silent peer the whole handshakeTimeout(). Applies to
     * connections accepted from now on. A negative value is refused with
     * errorOccurred("Hello timeout cannot be negative").
     */
    void setHelloTimeout(int milliseconds);
    int helloTimeout() const;

    /*!
     * Listens on \a address and \a port (0: a port the system chooses, see
     * serverPort()). Fails with errorOccurred("Server is already listening")
     * while listening, or with "Failed to start server: <reason>".
     */
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);

    /*!
     * Stops listening and deletes the pending connections not yet taken.
     * Handshakes already running go on: one that completes still becomes
     * pending and raises newConnection(), unless it runs out of time.
     */
    void close();

    bool isListening() const;
    //! The port listened on; 0 when not listening.
    quint16 serverPort() const;
    //! The address listened on; a null address when not listening.
    QHostAddress serverAddress() const;

    /*!
     * The number of ready connections that may wait to be taken (30 unless
     * changed); while it is reached, the server accepts nothing more.
     * Connections in their handshake do not count. A value of 0 or less is
     * refused with errorOccurred("Max pending connections must be positive").
     */
    void setMaxPendingConnections(int maximum);
    int maxPendingConnections() const;

    /*!
     * The number of TLS connections that may be in their handshake at a
     * time (c_defaultMaxHandshakeConnections unless changed); while it is
     * reached, the server accepts nothing more. Each of them is bounded in
     * time by handshakeTimeout(), so a peer that stays silent holds its
     * place no longer than that. A lower value leaves running handshakes
     * alone and only holds back accepting. A value of 0 or less is refused
     * with errorOccurred("Max handshake connections must be positive").
     */
    void setMaxHandshakeConnections(int maximum);
    int maxHandshakeConnections() const;
    //! The number of TLS connections now in their handshake.
    int handshakeConnectionCount() const;

    /*!
     * How long a handshake keeps its place for sure once the handshake
     * maximum is reached (c_defaultHandshakeReplacementAgeMs unless
     * changed): after that, a connection waiting in the backlog takes the
     * place of the handshake that has run longest, which is dropped; a
     * silent peer gives its place sooner (see above). 0 turns the
     * replacement off, a silent peer's too: the waiting connection then
     * waits until a handshake ends by itself. A negative value is refused with
     * errorOccurred("Handshake replacement age cannot be negative").
     */
    void setHandshakeReplacementAge(int milliseconds);
    int handshakeReplacementAge() const;

    /*!
     * The connections the system completes and queues for accepting while
     * the server accepts nothing (c_defaultListenBacklog unless changed;
     * the system may hold it lower). A burst of peers larger than it makes
     * the system drop connection attempts, which their peers only repeat
     * after a second or more: a server that must answer within a second
     * under a burst sets it above the burst. Applies from the next
     * listen(); a value of 0 or less is refused with
     * errorOccurred("Listen backlog must be positive").
     */
    void setListenBacklog(int connections);
    int listenBacklog() const;

    bool hasPendingConnections() const;

    /*!
     * The oldest ready connection, removed from the pending list, or null
     * when there is none. A TLS connection is its encrypted QSslSocket.
     */
    QTcpSocket *nextPendingConnection();

    /*!
     * Tells whether TCP port \a port can be listened on (on every local
     * address) by trying it, and reports through \a callback before it
     * returns: (true, "TcpServer_Port_Available") or (false,
     * "TcpServer_Cannot_Listen"), both translated, \a name being the
     * subject of the text ("port" when empty). Port 0 gives (false, "Port
     * cannot be zero"), a null \a context (false, "Internal error: null
     * context"). The short-lived probe server is a child of \a context
     * and has given the port back before \a callback runs, so the callback
     * may listen on the port, or delete \a context.
     */
    static void testBinding(quint16 port, QObject *context, const BindingCallback &callback,
                            const QString &name = QString());

Q_SIGNALS:
    //! Look at the pending list: something may be ready to take.
    void newConnection();
    /*!
     * A refused setting, a failed listen() or an accept error of the
     * listening socket. TLS errors of single connections are only logged.
     */
    void errorOccurred(const QString &error);

private:
    friend class DTcpServerPrivate;
    DTcpServerPrivate *d;
};
