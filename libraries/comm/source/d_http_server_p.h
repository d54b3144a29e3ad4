#pragma once

// Internal to the communication library: the state behind DHttpServer.

#include <comm/d_http_server.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

class DHttpConnection;
class DTcpServer;

/*!
 * The route table, the settings and the counters of an HTTP server, and the
 * connections it serves. Each connection is a child of this object from its
 * socket's hand-over until it has finished, and reaches the route table,
 * the settings, the counters and the server's signals through it.
 */
class DHttpServerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DHttpServerPrivate(DHttpServer *owner);
    ~DHttpServerPrivate() override;

    //! The key of a route: the method in upper case, a space, the path unchanged.
    static QString routeKey(const QString &method, const QString &path);
    //! The handler of a route, the default handler when it is not registered; may be empty.
    DHttpServer::RequestHandler findHandler(const QString &method, const QString &path) const;

    //! Deletes every connection at once, leaving the list empty.
    void deleteConnections();
    //! Takes ready sockets from the TCP server while there is room for them.
    void takeConnections();
    //! Runs takeConnections() from the event loop, once however often it is asked for.
    void scheduleTakeConnections();

    DHttpServer *const owner;
    DTcpServer *const tcpServer;
    QSslConfiguration sslConfiguration;
    bool sslConfigurationSet = false;
    QMap<QString, DHttpServer::RequestHandler> routes;
    DHttpServer::RequestHandler defaultHandler;
    int requestTimeout = DHttpServer::defaultRequestTimeout();
    qint64 maxBodySize = DHttpServer::defaultMaxBodySize();
    int maxConnections = DHttpServer::defaultMaxConnections();
    qint64 totalRequests = 0;
    qint64 totalErrors = 0;
    QList<DHttpConnection *> connections;
    bool takeScheduled = false;

private slots:
    void onNewConnection();
    void onConnectionFinished();
};
