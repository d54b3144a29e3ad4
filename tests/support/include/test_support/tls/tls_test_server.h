#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpServer>

namespace StationTest {

/*!
 * A TLS server peer for client tests: each accepted connection becomes a
 * server-side QSslSocket with configuration(), which starts its handshake
 * at once. Encrypted sockets stay children of the server; what they
 * receive is kept in received().
 */
class TlsTestServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit TlsTestServer(const QSslConfiguration &configuration, QObject *parent = nullptr);
    ~TlsTestServer() override;

    QSslConfiguration configuration() const { return m_configuration; }
    void setConfiguration(const QSslConfiguration &configuration) { m_configuration = configuration; }
    //! Every byte the encrypted sockets received, in order.
    QByteArray received() const { return m_received; }
    //! The sockets whose handshake completed, oldest first.
    QList<QSslSocket *> encryptedSockets() const { return m_encrypted; }

signals:
    void socketEncrypted(QSslSocket *socket);
    void handshakeFailed(const QList<QSslError> &errors);
    void bytesReceived(const QByteArray &bytes);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslConfiguration m_configuration;
    QByteArray m_received;
    QList<QSslSocket *> m_encrypted;
};

} // namespace StationTest
