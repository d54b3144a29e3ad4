#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QVariantMap>

#include <functional>

class DHttpServerPrivate;

/*!
 * A small HTTP/1.1 server: one request per connection, answered by a handler
 * picked from a route table, then "Connection: close".
 *
 * The server listens through a DTcpServer, which accepts plain TCP or, once
 * a TLS configuration is set, TLS connections whose handshake it completes
 * (under its trust-error policy) before a socket reaches this server. Each
 * socket is served by its own connection object: it reads the request line,
 * the header lines and the body that "Content-Length" declares, calls the
 * handler, writes the response and disconnects.
 *
 * Routes are matched exactly on the method in upper case and the path as
 * received: "get" and "GET" are the same route, "/test" and "/Test" are not,
 * and "/test?x=1" is a route of its own (the query is part of the path and
 * nothing is decoded). A request without a route goes to the default
 * handler; without one, or when its route was registered with an empty
 * handler, it is answered 404.
 *
 * A handler's result map becomes the indented JSON object of its entries,
 * except for three reserved keys:
 * - "_statusCode": the status code (200 when absent; a value that is not a
 *   number gives 0, sent as "0 Unknown");
 * - "_contentType": the Content-Type value ("application/json" when absent);
 * - "_rawBody": when present, the body is exactly these bytes and nothing
 *   else of the map is sent.
 *
 * The connection answers on its own:
 * - 400 "Bad Request" to a request line of fewer than two fields, and to a
 *   header block longer than maxHeaderBlockSize();
 * - 404 "Not Found" to a request without a handler;
 * - 408 "Request Timeout" to a request that is not complete (header block
 *   and body) within requestTimeout() from its start;
 * - 413 "Payload Too Large", right after the header block and without
 *   reading the body, to a declared "Content-Length" above maxBodySize().
 * Each of them has the JSON body {"error": <reason>, "statusCode": <code>}.
 *
 * At most maxConnections() connections are open at a time. At the maximum
 * the server takes no further socket from its TCP server: ready sockets wait
 * there, and once its own pending maximum is reached further connections
 * wait in the system's backlog; each is served in turn as an open
 * connection ends. Nothing is dropped for the limit, and since every open
 * connection is bounded by requestTimeout(), a peer holds its place no
 * longer than that (plus the time its answer takes to leave). A peer that
 * gives up while it waits is let go without its request being handled.
 *
 * Only a header block ended by CR LF CR LF is understood; a chunked body is
 * not read (without "Content-Length" the body is empty), and no interim
 * "100 Continue" is ever sent.
 *
 * The server, its connections and every handler call live on the thread
 * that created the server. Handlers are called synchronously from the
 * connection's read handling: while one runs, no other connection is
 * served. A handler may close or delete the server.
 */
class COMMLIB_EXPORT DHttpServer : public QObject
{
    Q_OBJECT

public:
    /*!
     * The handler of a route: gets the method in upper case, the path as
     * received, the header lines (name in lower case, trimmed value; of two
     * lines with one name the later wins) and the declared body, and returns
     * the result map described above. May be empty.
     */
    using RequestHandler = std::function<QVariantMap(const QString &method, const QString &path,
        const QVariantMap &headers, const QByteArray &body)>;

    //! The longest header block a request may have, in bytes (64 KiB).
    static constexpr int maxHeaderBlockSize() { return 64 * 1024; }
    //! The default of maxBodySize(), in bytes (16 MiB).
    static constexpr qint64 defaultMaxBodySize() { return 16 * 1024 * 1024; }
    //! The default of requestTimeout(), in milliseconds.
    static constexpr int defaultRequestTimeout() { return 30000; }
    //! The default of maxConnections().
    static constexpr int defaultMaxConnections() { return 64; }

    explicit DHttpServer(QObject *parent = nullptr);
    //! Deletes every open connection at once (its client sees the close); emits nothing.
    ~DHttpServer() override;

    /*!
     * Starts listening on \a address and \a port (0: the system chooses) and
     * emits serverStarted() with the port bound. Refused with
     * "Server is already listening" while listening; a port that cannot be
     * bound gives "Failed to start server". The TLS configuration given last
     * to setSslConfiguration() takes effect here.
     */
    bool listen(const QHostAddress &address, quint16 port);
    /*!
     * Stops listening, deletes every open connection at once and emits
     * serverStopped(), also when the server was not listening. Routes,
     * settings and counters stay for the next listen().
     */
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;

    /*!
     * The TLS configuration for the next listen(). A null configuration is
     * kept but never handed on: the TCP server then keeps the TLS setting it
     * already has (once TLS, always TLS for this server).
     */
    void setSslConfiguration(const QSslConfiguration &configuration);
    //! Passed at once to the TCP server, whose handshake policy reads it.
    void setIgnoreTrustErrors(bool ignore);

    //! Stores \a handler under the route (\a method, \a path), replacing an earlier one.
    void registerRoute(const QString &method, const QString &path, const RequestHandler &handler);
    //! Removes every route and the default handler.
    void clearRoutes();
    //! The handler of requests whose route is not registered; may be empty.
    void setDefaultHandler(const RequestHandler &handler);

    //! The time a connection gives its request; only connections accepted afterwards use a new value.
    void setRequestTimeout(int milliseconds);
    int requestTimeout() const;

    /*!
     * The largest body a request may declare (default 16 MiB); larger ones
     * are answered 413. A negative value is refused with errorOccurred().
     * Like the time-out, a new value applies to connections accepted afterwards.
     */
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const;

    /*!
     * The number of connections served at a time (default 64); further
     * connections wait their turn as described above. A lower value leaves
     * open connections alone and only holds back new ones. A value of 0 or
     * less is refused with errorOccurred("Max connections must be positive").
     */
    void setMaxConnections(int maximum);
    int maxConnections() const;
    //! The number of connections now open: taken from the TCP server and not yet ended.
    int connectionCount() const;

    /*!
     * Requests read completely and dispatched, 404 answers included; neither
     * 400, 408 and 413 answers nor connections closed early count.
     */
    qint64 totalRequests() const;
    //! Requests ended by the request time-out (408 answers).
    qint64 totalErrors() const;

signals:
    //! A complete request is about to be handled; \a clientAddress is the peer's address.
    void requestReceived(const QString &method, const QString &path, const QString &clientAddress);
    //! A dispatched request was answered with \a statusCode (404 for no handler).
    void requestCompleted(const QString &method, const QString &path, int statusCode);
    void errorOccurred(const QString &error);
    void serverStarted(ushort port);
    void serverStopped();

private:
    friend class DHttpServerPrivate;
    DHttpServerPrivate *d;
};
