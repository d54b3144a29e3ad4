#pragma once

#include <comm/d_comm_server.h>

#include <QHostAddress>
#include <QSslConfiguration>

class DHttpServer;

/*!
 * A DCommServer that serves HTTP: a DHttpServer on a configured address and
 * port, plain or over TLS, with its routes registered by the owner.
 *
 * \code
 * DCommServer *server = DConnectionManager::getInstance()->createServer(QStringLiteral("api_server"));
 * auto *http = qobject_cast<DCommServerHttpAdapter *>(server);
 * http->httpServer()->registerRoute("GET", "/status", handler);
 * connect(server, &DCommServer::serverReady, …);
 * server->startServer();
 * \endcode
 *
 * startServer() listens and reports Listening and serverReady(), or
 * errorOccurred() with the reason ("Server is already listening", "Failed
 * to start server") and stays Stopped. stopServer() closes the server and
 * every open connection, then reports Stopped and stopped(); stopped() comes
 * also when the server was not listening, as the HTTP server's own close
 * does. stateChanged() comes once per real change.
 *
 * The adapter and its server live on the thread that created the adapter.
 */
class COMMLIB_EXPORT DCommServerHttpAdapter : public DCommServer
{
    Q_OBJECT

public:
    explicit DCommServerHttpAdapter(QObject *parent = nullptr);
    ~DCommServerHttpAdapter() override;

    State state() const override { return m_state; }

    //! Where the next startServer() listens; any address on port 0 (a port the system picks) unless set.
    void setListenAddress(const QHostAddress &address, quint16 port);
    QHostAddress listenAddress() const { return m_address; }
    quint16 listenPort() const { return m_port; }
    //! The port listened on; 0 while stopped.
    quint16 serverPort() const;

    /*!
     * Serves HTTPS with \a configuration from the next startServer() on; a
     * client certificate is verified as the configuration asks, and trust
     * errors are never waived.
     */
    void setSslConfiguration(const QSslConfiguration &configuration);
    QSslConfiguration sslConfiguration() const { return m_sslConfiguration; }

    //! The HTTP server, for its routes, limits and counters; owned by the adapter.
    DHttpServer *httpServer() const { return m_httpServer; }

public slots:
    void startServer() override;
    void stopServer() override;

private:
    void updateState(State state);

    DHttpServer *m_httpServer = nullptr;
    State m_state = Stopped;
    QHostAddress m_address { QHostAddress::Any };
    quint16 m_port = 0;
    QSslConfiguration m_sslConfiguration;
};
