/*
 * Presents a DTcpClient as a DCommClient: the TCP client's signals become states and signals of
 * the base class, and requests are checked before they are passed down. When communication counts
 * as established depends on m_expectedLevel, which setSslConfiguration() derives and
 * setExpectedSecurityLevel() may override afterwards. Host, port and TLS settings have to be in
 * place before connectToHost(). From there reachState() climbs to Connected and, over TLS, on to
 * Encrypted or Identified.
 */
#include <comm/d_comm_client_tcp_adapter.h>

#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_clientMissing = QStringLiteral("Internal error: TCP client not initialized");

bool hasLocalCertificate(const QSslConfiguration &configuration)
{
    return !configuration.isNull() && !configuration.localCertificate().isNull();
}

} // namespace

DCommClientTcpAdapter::DCommClientTcpAdapter(QObject *parent)
    : DCommClient(parent)
    , m_tcpClient(new DTcpClient(this))
{
    connect(m_tcpClient, &DTcpClient::connected, this, &DCommClientTcpAdapter::onTcpConnected);
    connect(m_tcpClient, &DTcpClient::disconnected, this, &DCommClientTcpAdapter::onTcpDisconnected);
    connect(m_tcpClient, &DTcpClient::encrypted, this, &DCommClientTcpAdapter::onTcpEncrypted);
    connect(m_tcpClient, &DTcpClient::readyRead, this, &DCommClientTcpAdapter::onTcpDataReceived);
    connect(m_tcpClient, &DTcpClient::errorOccurred, this, &DCommClientTcpAdapter::onTcpErrorOccurred);
    connect(m_tcpClient, &DTcpClient::stateChanged, this, &DCommClientTcpAdapter::onTcpStateChanged);
}

DCommClientTcpAdapter::~DCommClientTcpAdapter()
{
    // The TCP client reports the end of its connection while it is
    // destroyed; the adapter is half gone by then and says nothing.
    if (m_tcpClient) {
        disconnect(m_tcpClient, nullptr, this, nullptr);
        // Deleting a child takes it out of its parent's list, so ~QObject() does not delete it a
        // second time.
        delete m_tcpClient;
    }
}

void DCommClientTcpAdapter::setConnectionParameters(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void DCommClientTcpAdapter::setSslConfiguration(const QSslConfiguration &configuration)
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot configure TLS - TCP client is null";
        return;
    }
    // Stored even when null, because onTcpEncrypted() looks here for a local certificate to tell
    // Identified from Encrypted.
    m_sslConfiguration = configuration;
    if (configuration.isNull()) {
        m_expectedLevel = Connected;
        return;
    }
    // A configuration with a certificate of its own raises the goal to Identified; one without it
    // stops at Encrypted.
    m_expectedLevel = hasLocalCertificate(configuration) ? Identified : Encrypted;
    m_tcpClient->setSslConfiguration(configuration);
}

// Replaces the level derived by setSslConfiguration(), so it has to be called after that method. A
// refused level leaves the previous one in force.
void DCommClientTcpAdapter::setExpectedSecurityLevel(DCommClient::State level)
{
    if (level != Connected && level != Encrypted && level != Identified) {
        D_PLAIN_LOG(warning).noquote() << "DCommClientTcpAdapter: Invalid expected state" << level
                                       << "- must be Connected, Encrypted, or Identified";
        return;
    }
    m_expectedLevel = level;
}

void DCommClientTcpAdapter::setAutoReconnect(bool enabled, int maxRetries, int retryDelay)
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot configure auto-reconnect - TCP client is null";
        return;
    }
    m_tcpClient->setAutoReconnect(enabled, maxRetries, retryDelay);
}

void DCommClientTcpAdapter::setTimeout(int connectionTimeout, int readTimeout)
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot configure timeout - TCP client is null";
        return;
    }
    m_tcpClient->setTimeout(connectionTimeout, readTimeout);
}

// Emits communicationEstablished() on every call while the level holds, whereas reachState()
// reports only the step that reaches it.
void DCommClientTcpAdapter::checkCommunicationReady()
{
    if (state() >= m_expectedLevel)
        emit communicationEstablished();
}

void DCommClientTcpAdapter::connectToHost()
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot connect - TCP client is null";
        emit errorOccurred(c_clientMissing);
        return;
    }
    // Being connected already is logged but is no error for the owner: the state stays and
    // errorOccurred() is not emitted.
    if (m_tcpClient->isConnected()) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Already connected";
        return;
    }
    if (m_host.isEmpty() || m_port == 0) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot connect - server address not configured";
        emit errorOccurred(QStringLiteral("Server address not configured"));
        return;
    }
    // Set before the call: a state reported from inside the client's connectToHost() would
    // otherwise be overwritten by Connecting.
    updateState(Connecting);
    m_tcpClient->connectToHost(m_host, m_port);
}

void DCommClientTcpAdapter::disconnectFromHost()
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot disconnect - TCP client is null";
        return;
    }
    // An attempt under way and an armed retry are cancelled too; an idle
    // client is left alone, so that its reconnection settings stay as set.
    if (m_tcpClient->isConnected() || m_tcpClient->state() != DTcpClient::Disconnected
        || m_tcpClient->isReconnectPending())
        m_tcpClient->disconnectFromHost();
}

void DCommClientTcpAdapter::sendData(const QByteArray &data)
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot send - TCP client is null";
        emit errorOccurred(c_clientMissing);
        return;
    }
    // Data offered without a connection is refused with an error and not kept for a later one.
    if (!m_tcpClient->isConnected()) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Cannot send - not connected";
        emit errorOccurred(QStringLiteral("Not connected"));
        return;
    }
    if (m_tcpClient->write(data) < 0) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: Failed to write data";
        emit errorOccurred(QStringLiteral("Failed to send data"));
    }
}

// Moves to \a level and reports the communication established when this is
// the step that reaches the expected level: over TLS with Connected expected
// the handshake's end does not report it a second time.
void DCommClientTcpAdapter::reachState(DCommClient::State level)
{
    // Taken before the update so that the rise can be seen. With Encrypted expected, the step to
    // Connected finds false before and after and stays silent, and the step to Encrypted emits.
    // With Connected expected, the first step emits and the second finds true here.
    const bool reachedBefore = state() >= m_expectedLevel;
    updateState(level);
    // The state is read afresh, since a slot on stateChanged() may already have ended the
    // connection.
    if (!reachedBefore && state() >= m_expectedLevel)
        emit communicationEstablished();
}

void DCommClientTcpAdapter::onTcpConnected()
{
    reachState(Connected);
}

void DCommClientTcpAdapter::onTcpEncrypted()
{
    // The same certificate test as in setSslConfiguration(), so the level reached here matches the
    // level derived there.
    reachState(hasLocalCertificate(m_sslConfiguration) ? Identified : Encrypted);
}

void DCommClientTcpAdapter::onTcpDisconnected()
{
    // The state goes first, so that a slot on disconnected() already finds Disconnected and can
    // connect anew.
    updateState(Disconnected);
    emit disconnected();
}

// The TCP client reports a failed attempt by its state alone, and starts
// its own reconnection attempts the same way.
void DCommClientTcpAdapter::onTcpStateChanged(DTcpClient::State tcpState)
{
    // The higher states are left to onTcpConnected() and onTcpEncrypted(), which also decide about
    // communicationEstablished(). Connecting is taken over only from Disconnected, so it cannot
    // lower a level already reached.
    if (tcpState == DTcpClient::Disconnected)
        updateState(Disconnected);
    else if (tcpState == DTcpClient::Connecting && state() == Disconnected)
        updateState(Connecting);
}

void DCommClientTcpAdapter::onTcpDataReceived()
{
    if (!m_tcpClient) {
        D_PLAIN_LOG(warning) << "DCommClientTcpAdapter: TCP client is null in onTcpDataReceived";
        return;
    }
    // TCP is a byte stream: one dataReceived() may carry part of a message or several, and the
    // receiver has to put them together.
    const QByteArray data = m_tcpClient->readAll();
    if (!data.isEmpty())
        emit dataReceived(data);
}

void DCommClientTcpAdapter::onTcpErrorOccurred(const QString &error)
{
    emit errorOccurred(error);
}
