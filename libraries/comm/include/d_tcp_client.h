#pragma once

#include "commlib_global.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <functional>
#include <type_traits>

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
        setKeepAlive(enabled, intervalMs, bindGenerator(object, method));
    }

    /*!
     * Connect and read time-outs in milliseconds; 0 switches the one concerned
     * off. A negative value is refused ("Connect timeout cannot be negative",
     * "Read timeout cannot be negative") and neither is stored.
     */
    void setTimeout(int connectTimeoutMs, int readTimeoutMs);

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

    template<typename T, typename Method>
    static KeepAliveGenerator bindGenerator(T *object, Method method)
    {
        if (!object || !method)
            return KeepAliveGenerator();
        if constexpr (std::is_base_of<QObject, T>::value) {
            QPointer<T> guard(object);
            return [guard, method]() -> QByteArray { return guard ? (guard.data()->*method)() : QByteArray(); };
        } else {
            return [object, method]() -> QByteArray { return (object->*method)(); };
        }
    }

    DTcpClientPrivate *d = nullptr;
};
