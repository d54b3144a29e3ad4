#pragma once

#include <comm/d_comm_client.h>
#include <comm/d_tcp_client.h>

#include <QPointer>
#include <QSslConfiguration>

/*!
 * A DCommClient over DTcpClient, plain or over TLS.
 *
 * The adapter expects a security level and reports communicationEstablished()
 * only when the connection reaches it:
 * - without a TLS configuration it expects Connected and reports at the TCP
 *   connection;
 * - with one it reports at the end of the TLS handshake: Identified when the
 *   configuration carries a certificate of its own, Encrypted otherwise.
 *   A client that expects Identified without a certificate of its own stops
 *   at Encrypted and never reports the communication established.
 *
 * The TCP client's reconnections pass through the same states, so
 * communicationEstablished() comes again after each one. A failed attempt
 * leaves the adapter Disconnected with the TCP client's error text.
 *
 * The adapter and its TCP client live on the thread that created the
 * adapter. Its log lines hold the message alone.
 */
class COMMLIB_EXPORT DCommClientTcpAdapter : public DCommClient
{
    Q_OBJECT

public:
    explicit DCommClientTcpAdapter(QObject *parent = nullptr);
    ~DCommClientTcpAdapter() override;

    //! The peer of the next connectToHost(); nothing is checked here.
    void setConnectionParameters(const QString &host, quint16 port);

    /*!
     * Uses \a configuration for the following connections and sets the
     * expected level from it: Identified with a certificate of its own,
     * Encrypted without. A null configuration sets the expected level back
     * to Connected and is kept from the TCP client, which cannot switch TLS
     * off again once it was on.
     */
    void setSslConfiguration(const QSslConfiguration &configuration);
    QSslConfiguration sslConfiguration() const { return m_sslConfiguration; }

    //! Connected, Encrypted or Identified; any other level is refused with a warning.
    void setExpectedSecurityLevel(DCommClient::State level);
    DCommClient::State expectedSecurityLevel() const { return m_expectedLevel; }

    //! Handed to the TCP client unchanged (milliseconds).
    void setAutoReconnect(bool enabled, int maxRetries, int retryDelay);
    //! Handed to the TCP client unchanged (milliseconds; 0 switches one off).
    void setTimeout(int connectionTimeout, int readTimeout);

    //! Emits communicationEstablished() when the state is at or above the expected level.
    void checkCommunicationReady();

public slots:
    /*!
     * Connects to the configured peer. Refused with "Server address not
     * configured" without host or port; a connected client only warns.
     */
    void connectToHost() override;
    /*!
     * Ends the connection, or cancels an attempt under way (connecting,
     * handshaking, or a reconnection armed after a loss or a failure); the
     * cancel is final, nothing connects until the next connectToHost(). The
     * state follows the TCP client's. An idle client is not touched.
     */
    void disconnectFromHost() override;
    //! Writes \a data; "Not connected" or "Failed to send data" on failure.
    void sendData(const QByteArray &data) override;

private slots:
    void onTcpConnected();
    void onTcpDisconnected();
    void onTcpEncrypted();
    void onTcpDataReceived();
    void onTcpErrorOccurred(const QString &error);
    void onTcpStateChanged(DTcpClient::State tcpState);

private:
    void reachState(DCommClient::State level);

    QPointer<DTcpClient> m_tcpClient;
    State m_expectedLevel = Connected;
    QString m_host;
    quint16 m_port = 0;
    QSslConfiguration m_sslConfiguration;
};
