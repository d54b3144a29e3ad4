/*
 * Gives a UDP socket the connection-like behaviour of DCommClient. There is no handshake:
 * connectToHost() binds a local port, resolves the peer and goes straight to Connected, which does
 * not prove that the peer is there. After that sendData() addresses its datagrams to the resolved
 * peer, and incoming datagrams are passed on one by one.
 */
#include <comm/d_comm_client_udp_adapter.h>

#include <utilities/logging/d_utilities_log.h>

#include <QHostInfo>

namespace {

const QString c_socketMissing = QStringLiteral("Internal error: UDP socket not initialized");

} // namespace

DCommClientUdpAdapter::DCommClientUdpAdapter(QObject *parent)
    : DCommClient(parent)
    , m_socket(new DUdpSocket(this))
{
    connect(m_socket, &DUdpSocket::readyRead, this, &DCommClientUdpAdapter::onUdpDataReceived);
    connect(m_socket, &DUdpSocket::errorOccurred, this, &DCommClientUdpAdapter::onUdpErrorOccurred);
}

DCommClientUdpAdapter::~DCommClientUdpAdapter() = default;

// To be called while disconnected: the port is read from here at each send, but the host takes
// effect only when connectToHost() resolves it.
void DCommClientUdpAdapter::setConnectionParameters(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void DCommClientUdpAdapter::connectToHost()
{
    if (!m_socket) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Cannot connect - UDP socket is null";
        emit errorOccurred(c_socketMissing);
        return;
    }
    if (state() == Connected) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Already connected";
        return;
    }
    if (m_host.isEmpty() || m_port == 0) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Cannot connect - server address not configured";
        emit errorOccurred(QStringLiteral("Server address not configured"));
        return;
    }
    // Port 0 lets the system choose a free local port, to which the peer can send its answers.
    if (!m_socket->bind(QHostAddress::Any, 0)) {
        D_PLAIN_LOG(critical) << "DCommClientUdpAdapter: Failed to bind UDP socket";
        emit errorOccurred(QStringLiteral("Failed to bind UDP socket"));
        updateState(Disconnected);
        return;
    }
    if (!resolvePeer()) {
        emit errorOccurred(QStringLiteral("Failed to resolve hostname: ") + m_host);
        // The bind has succeeded by now, so the socket is closed again to let a later attempt bind
        // afresh.
        m_socket->close();
        updateState(Disconnected);
        return;
    }
    // The state goes first: a slot on communicationEstablished() may call sendData() at once,
    // which insists on Connected.
    updateState(Connected);
    emit communicationEstablished();
}

// "localhost" needs no resolver; an address literal neither.
bool DCommClientUdpAdapter::resolvePeer()
{
    if (m_host == QLatin1String("localhost")) {
        m_peerAddress = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    // Numeric IPv4 or IPv6 text parses here; a host name leaves the address null and goes on to
    // the resolver.
    const QHostAddress literal(m_host);
    if (!literal.isNull()) {
        m_peerAddress = literal;
        return true;
    }
    // This lookup blocks the calling thread until it ends, so a slow resolver holds up
    // connectToHost().
    const QHostInfo info = QHostInfo::fromName(m_host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        D_PLAIN_LOG(warning).noquote() << "DCommClientUdpAdapter: Failed to resolve hostname" << m_host << ":"
                                       << info.errorString();
        // Clears the address of an earlier host, so that it cannot be mistaken for this one's.
        m_peerAddress = QHostAddress();
        return false;
    }
    // The first address is taken for good; the others are not tried when the peer does not answer
    // there.
    m_peerAddress = info.addresses().constFirst();
    return true;
}

void DCommClientUdpAdapter::disconnectFromHost()
{
    if (!m_socket) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Cannot disconnect - UDP socket is null";
        return;
    }
    // A repeated call ends here, so disconnected() is emitted once for each connection.
    if (state() == Disconnected)
        return;
    m_socket->close();
    updateState(Disconnected);
    emit disconnected();
}

void DCommClientUdpAdapter::sendData(const QByteArray &data)
{
    if (!m_socket) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Cannot send - UDP socket is null";
        emit errorOccurred(c_socketMissing);
        return;
    }
    if (state() != Connected) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Cannot send - not connected";
        emit errorOccurred(QStringLiteral("Not connected"));
        return;
    }
    const qint64 sent = m_socket->writeDatagram(data, m_peerAddress, m_port);
    // A short count is an error too. The rest is not sent after it, since it would arrive as a
    // datagram of its own.
    if (sent < 0) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Failed to send UDP datagram, error code:" << sent;
        emit errorOccurred(QStringLiteral("Failed to send UDP datagram"));
    } else if (sent != data.size()) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: Partial UDP send:" << sent << "/" << data.size() << "bytes";
        emit errorOccurred(QStringLiteral("Partial UDP send"));
    }
}

void DCommClientUdpAdapter::onUdpDataReceived()
{
    if (!m_socket) {
        D_PLAIN_LOG(warning) << "DCommClientUdpAdapter: UDP socket is null in onUdpDataReceived";
        return;
    }
    // One readyRead() may stand for several datagrams, so the queue is emptied before returning.
    while (m_socket->hasPendingDatagrams()) {
        QByteArray data;
        const qint64 size = m_socket->readDatagram(data);
        // A failed read may leave its datagram pending, and going on could then loop without end.
        if (size < 0)
            break;
        // An empty datagram is legal in UDP but carries nothing to report; the loop goes on to the
        // next.
        if (size > 0)
            emit dataReceived(data);
    }
}

void DCommClientUdpAdapter::onUdpErrorOccurred(const QString &error)
{
    emit errorOccurred(error);
}
