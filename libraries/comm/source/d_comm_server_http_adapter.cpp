/*
 * Runs a DHttpServer behind the DCommServer interface. Address and TLS settings are stored first
 * and used when startServer() listens. Success moves the state to Listening and emits
 * serverReady(); a refusal leaves the state as it was.
 */
#include <comm/d_comm_server_http_adapter.h>

#include <comm/d_http_server.h>

DCommServerHttpAdapter::DCommServerHttpAdapter(QObject *parent)
    : DCommServer(parent)
    , m_httpServer(new DHttpServer(this))
{
    // The HTTP server's own refusals reach the owner as the adapter's.
    connect(m_httpServer, &DHttpServer::errorOccurred, this, &DCommServer::errorOccurred);
}

DCommServerHttpAdapter::~DCommServerHttpAdapter() = default;

void DCommServerHttpAdapter::setListenAddress(const QHostAddress &address, quint16 port)
{
    m_address = address;
    m_port = port;
}

quint16 DCommServerHttpAdapter::serverPort() const
{
    // While listening, the port comes from the server itself and not from m_port; 0 means that it
    // is not listening.
    return m_httpServer->isListening() ? m_httpServer->serverPort() : quint16(0);
}

void DCommServerHttpAdapter::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
    m_httpServer->setSslConfiguration(configuration);
    m_httpServer->setIgnoreTrustErrors(false);
}

void DCommServerHttpAdapter::startServer()
{
    // A refusal is reported by the HTTP server's errorOccurred().
    if (!m_httpServer->listen(m_address, m_port))
        return;
    updateState(Listening);
    emit serverReady();
}

void DCommServerHttpAdapter::stopServer()
{
    m_httpServer->close();
    updateState(Stopped);
    // Unlike stateChanged(), this is emitted on each call, even when the server was stopped
    // already.
    emit stopped();
}

void DCommServerHttpAdapter::updateState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
