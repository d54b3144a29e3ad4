#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

class DTcpClientPrivate;

/*!
 * One outgoing TCP connection to a host and port, plain or over TLS.
 *
 * Around the socket the client adds what a station needs towards a plant
 * system: a connect time-out, an idle-receive ("read") time-out, automatic
 * reconnection with a bounded number of attempts, periodic keep-alive frames,
 * argument checks with readable texts and a connection state of its own.
 * Every outcome is a signal; every error is an English text on
 * errorOccurred(), nothing is thrown.
 *
 * TLS is switched on by setSslConfiguration(): from the next connection on,
 * the client opens a QSslSocket with that configuration (CA list, own
 * certificate for mutual TLS, peer verification). The configuration alone
 * decides which peer errors the handshake tolerates; the client never ignores
 * one itself.
 *
 * \code
 * auto *client = new DTcpClient(this);
 * client->setTimeout(5000, 0);                 // 5 s to connect, no idle limit
 * client->setAutoReconnect(true, 5, 2000);     // up to 5 attempts, 2 s apart
 * connect(client, &DTcpClient::connected, this, [client] { client->write("hello\n"); });
 * connect(client, &DTcpClient::errorOccurred, this, [](const QString &error) { ... });
 * client->connectToHost(QStringLiteral("10.0.0.12"), 514);
 * \endcode
 *
 * Time-outs and reconnection:
 * - The connect time-out aborts an attempt whose socket is still connecting
 *   ("Connection timeout"); an attempt still looking up the host name is left
 *   to the resolver. Over TLS the attempt lasts until the handshake is
 *   complete: a peer that takes the connection and never completes the
 *   handshake is given up in the same way, with the same text and retry
 *   rules, after connected() and before disconnected().
 * - The read time-out runs from the connection and from each arrival of
 *   data; writing does not restart it. When it expires the connection is
 *   aborted ("Read timeout"). A client made directly has 30 s for both.
 * - With auto-reconnect on, a lost connection and an attempt that fails
 *   (refused, unreachable, host not found, connect time-out) each arm the
 *   next attempt after the fixed delay, until maxRetries attempts were made
 *   since the last established connection; then the client stays
 *   Disconnected and reports "Max reconnection attempts reached" (with no
 *   attempts allowed, a lost connection just ends). Over TLS a
 *   connection counts as established once its handshake is complete, so a
 *   peer that refuses every handshake does not keep the client retrying for
 *   ever. disconnectFromHost() and a peer certificate that fails
 *   verification (sslErrors()) switch auto-reconnect off until
 *   setAutoReconnect() switches it on again.
 *
 * Settings changed while a timer runs take effect at its next start.
 *
 * The client lives on the thread that created it and works through that
 * thread's event loop; it takes no lock.
 */
class COMMLIB_EXPORT DTcpClient : public QObject
{
    Q_OBJECT

public:
    //! The client's own connection state (not the socket's).
    enum State : qint32 {
        Disconnected = 0, //!< No connection; the initial state, and the state after a failed attempt.
        Connecting = 1, //!< A connection attempt was started.
        Connected = 2, //!< The TCP connection is up; over TLS encrypted() tells the end of the handshake.
        Reconnecting = 3, //!< A reconnection attempt is being started; Connecting follows at once.
    };
    Q_ENUM(State)

    /*!
     * Produces the keep-alive frame at each tick. It may be empty; an empty
     * generator, or one that returns no bytes, sends nothing.
     */
    using KeepAliveGenerator = std::function<QByteArray()>;

    /*!
     * Receives the outcome of testConnection(): whether the peer answered as
     * asked, and a text for the user. An empty callback is never called.
     */
    using TestCallback = std::function<void(bool success, const QString &text)>;

    explicit DTcpClient(QObject *parent = nullptr);
    //! Aborts the connection at once (no orderly close); disconnected() is still emitted for it.
    ~DTcpClient() override;

    /*!
     * Connects to \a host (a name or an address) on \a port, replacing any
     * current connection, whose end is reported first. Resets the count of
     * reconnection attempts. An empty host ("Host address is empty") or port 0
     * ("Port number is invalid (0)") is refused and changes nothing.
     */
    void connectToHost(const QString &host, quint16 port);

    /*!
     * Switches auto-reconnect off, stops every timer and ends the connection:
     * the cancel is final, nothing connects afterwards until the next
     * connectToHost(). An attempt under way is aborted: one still connecting
     * ends in Disconnected at once, without disconnected() or an error; one
     * whose TLS handshake is under way reports disconnected() as a
     * connection does. A retry that was armed does not come. A connected
     * socket is closed in order; on an encrypted connection this waits up
     * to one second for the close.
     */
    void disconnectFromHost();

    //! Whether a socket exists and is connected.
    bool isConnected() const;
    State state() const;
    /*!
     * Whether a reconnection attempt is armed: the client reads Disconnected
     * and starts its next attempt when the delay is over, unless
     * disconnectFromHost() or connectToHost() comes first.
     */
    bool isReconnectPending() const;

    /*!
     * Uses \a configuration for every following connection, which is then
     * made over TLS; the current connection is not touched. A null
     * configuration is refused ("Invalid SSL configuration") and changes
     * nothing. Once set, TLS stays on for the life of the client.
     */
    void setSslConfiguration(const QSslConfiguration &configuration);

    //! Whether the current connection is TLS and its handshake is complete.
    bool isEncrypted() const;

    /*!
     * Writes \a data and flushes the socket. Returns the number of bytes
     * accepted, or -1 (and errorOccurred()) for empty data, no socket, a
     * socket that is not connected, or a failed write.
     */
    qint64 write(const QByteArray &data);

    //! Everything received and not read yet; empty without a socket.
    QByteArray readAll();
    //! The number of bytes received and not read yet; 0 without a socket.
    qint64 bytesAvailable() const;

    /*!
     * Reconnection settings: when \a enabled, up to \a maxRetries attempts,
     * each \a delayMs after the loss or failure before it. Negative values
     * are refused while enabling ("Auto-reconnect: maxRetries cannot be
     * negative", "Auto-reconnect: delay cannot be negative"). Off by default;
     * the defaults are 3 attempts and 2000 ms.
     */
    void setAutoReconnect(bool enabled, int maxRetries, int delayMs);

    /*!
     * Sends \a frame every \a intervalMs while connected, the first one an
     * interval after the connection (or after this call on a connected
     * client). An interval of 0 or less is refused while enabling ("Keep-alive
     * interval must be positive"). An empty frame sends nothing.
     */
    void setKeepAlive(bool enabled, int intervalMs, const QByteArray &frame);

    /*!
     * Like the fixed-frame form, with the frame asked from \a generator at
     * each tick. Enabling with an empty generator is refused ("Keep-alive
     * generator callback cannot be empty when enabled").
     */
    void setKeepAlive(bool enabled, int intervalMs, const KeepAliveGenerator &generator);

    /*!
     * The generator form bound to \a object and its member function \a method.
     * When \a object is a QObject the binding follows its lifetime: once the
     * object is destroyed, no frame is sent.
     */
    template<typename T, typename Method, typename = std::enable_if_t<std::is_member_function_pointer<Method>::value>>
    void setKeepAlive(bool enabled, int intervalMs, T *object, Method method)
    {
        setKeepAlive(enabled, intervalMs, bindMember<KeepAliveGenerator>(object, method));
    }

    /*!
     * Connect and read time-outs in milliseconds; 0 switches the one concerned
     * off. A negative value is refused ("Connect timeout cannot be negative",
     * "Read timeout cannot be negative") and neither is stored.
     */
    void setTimeout(int connectTimeoutMs, int readTimeoutMs);

    /*!
     * Tells whether the peer at \a host and \a port answers, over plain TCP,
     * over TLS (\a useTls) or over mutual TLS (\a mutualTls), and reports
     * once through \a callback, on the thread of \a context. Returns at once.
     *
     * The texts are user texts: the translations (qtTrId) of the
     * "TcpClient_…" identifiers, filled with %1 \a label followed by a blank
     * (empty when there is no label), %2 the host, %3 the port and, where
     * one is named, %4 a detail:
     * - "TcpClient_TCP_Success", "TcpClient_TLS_Success": reached. With
     *   mutual TLS the connection must still stand three seconds after the
     *   handshake, and the text of "TcpClient_mTLS_Validated" follows;
     *   otherwise "TcpClient_mTLS_Rejected".
     * - "TcpClient_Connection_Failed", "TcpClient_TLS_Connection_Failed":
     *   the socket's error text as %4.
     * - "TcpClient_TLS_Cert_Failed": the peer's certificate failed
     *   verification; %4 holds one line "<description> (<error name>)" per error.
     * - "Timeout connexion au %1%2:%3 (%4 ms)" and "Timeout connexion TLS au
     *   %1%2:%3 (%4 ms)": not connected, or the handshake not complete,
     *   within \a timeoutMs (%4); the attempt is given up.
     *
     * These are reported before the call returns: an empty host ("Host
     * address cannot be empty"), port 0 ("Port cannot be zero"), a null
     * context ("Internal error: null context"), mutual TLS without a package
     * ("TcpClient_mTLS_P12_Missing", also without \a useTls), a package that
     * does not open ("TcpClient_mTLS_Config_Error", its error text as %1)
     * and a TLS configuration that cannot be built
     * ("TcpClient_TLS_Config_Error").
     *
     * The TLS configuration comes from
     * DCertificateManager::buildSslConfiguration(): the station's when no
     * \a p12FilePath is given, otherwise one made of that package and the CA
     * files of \a certificatesPath. \a p12Password is the stored,
     * scrambled form (DPasswordCrypto); a password in clear is accepted too.
     *
     * The probe is a child of \a context: deleting \a context ends the test
     * without a report. The callback may delete \a context.
     */
    static void testConnection(const QString &host, quint16 port, int timeoutMs, QObject *context,
                               const TestCallback &callback, const QString &label = QString(),
                               bool useTls = false, const QString &certificatesPath = QString(),
                               const QString &p12FilePath = QString(), const QString &p12Password = QString(),
                               bool mutualTls = false);

    /*!
     * The same, reporting to \a object's member function \a method. When
     * \a object is a QObject the binding follows its lifetime: once the
     * object is destroyed, nothing is reported to it.
     */
    template<typename T, typename Method, typename = std::enable_if_t<std::is_member_function_pointer<Method>::value>>
    static void testConnection(const QString &host, quint16 port, int timeoutMs, QObject *context, T *object,
                               Method method, const QString &label = QString(), bool useTls = false,
                               const QString &certificatesPath = QString(), const QString &p12FilePath = QString(),
                               const QString &p12Password = QString(), bool mutualTls = false)
    {
        testConnection(host, port, timeoutMs, context, bindMember<TestCallback>(object, method), label, useTls,
                       certificatesPath, p12FilePath, p12Password, mutualTls);
    }

signals:
    //! The TCP connection is up (over TLS: before the handshake).
    void connected();
    //! A connection that connected() announced has ended. An attempt that never connected only changes the state.
    void disconnected();
    void stateChanged(DTcpClient::State state);
    void readyRead();
    void bytesWritten(qlonglong bytes);
    void errorOccurred(const QString &error);
    //! The TLS handshake is complete.
    void encrypted();
    //! The peer's certificate chain failed verification; auto-reconnect is switched off.
    void sslErrors(const QList<QSslError> &errors);

private:
    friend class DTcpClientPrivate;

    bool hasImplementation(const char *operation, bool reportError) const;

    /*!
     * \a method of \a object as a \a Function (KeepAliveGenerator,
     * TestCallback); empty without an object or a method. A QObject is
     * followed through its lifetime: once it is destroyed, the call does
     * nothing and gives an empty value.
     */
    template<typename Function, typename T, typename Method>
    static Function bindMember(T *object, Method method)
    {
        using Result = typename Function::result_type;
        if (!object || !method)
            return Function();
        if constexpr (std::is_base_of<QObject, T>::value) {
            QPointer<T> guard(object);
            return [guard, method](auto &&...arguments) -> Result {
                if (!guard)
                    return Result();
                return (guard.data()->*method)(std::forward<decltype(arguments)>(arguments)...);
            };
        } else {
            return [object, method](auto &&...arguments) -> Result {
                return (object->*method)(std::forward<decltype(arguments)>(arguments)...);
            };
        }
    }

    DTcpClientPrivate *d = nullptr;
};
