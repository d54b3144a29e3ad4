/*
 * Accepts TCP connections and answers them with a server-side TLS handshake, keeping the sockets
 * as its own children. A socket gets its configuration and its connections before encryption
 * starts; what happens to it later comes out as signals and in a shared list of encrypted sockets
 * and a buffer of received bytes.
 */
#include <test_support/tls/tls_test_server.h>

namespace StationTest {

TlsTestServer::TlsTestServer(const QSslConfiguration &configuration, QObject *parent)
    : QTcpServer(parent)
    , m_configuration(configuration)
{
}

TlsTestServer::~TlsTestServer()
{
    // The sockets report their disconnect while QObject deletes them, when
    // this object's own members are gone: silence and delete them first.
    const QList<QSslSocket *> sockets = findChildren<QSslSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QSslSocket *socket : sockets) {
        socket->disconnect();
        delete socket;
    }
}

void TlsTestServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(m_configuration);
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        m_encrypted.append(socket);
        emit socketEncrypted(socket);
    });
    connect(socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
            &TlsTestServer::handshakeFailed);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        const QByteArray bytes = socket->readAll();
        m_received += bytes;
        emit bytesReceived(bytes);
    });
    // The pointer leaves the list before the socket goes, so the list keeps no dangling entry.
    // Deletion is deferred because this runs inside the socket's own signal.
    connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
        m_encrypted.removeAll(socket);
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

} // namespace StationTest
