#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace StationTest {

/*!
 * An MQTT 3.1.1 broker of the test's own on 127.0.0.1, for what Debian's
 * mosquitto cannot be made to do: it accepts a client (CONNACK), grants its
 * subscriptions (SUBACK) and answers its pings, records what it publishes,
 * and acknowledges QoS 1 publications (PUBACK) after a delay the test sets,
 * or never: a broker that hangs in the middle of a link.
 *
 * It lives on the test's thread and answers from its event loop.
 */
class ScriptedMqttBroker : public QObject
{
    Q_OBJECT

public:
    struct Publication
    {
        QString topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
        bool acknowledged = false;
    };

    explicit ScriptedMqttBroker(QObject *parent = nullptr);
    ~ScriptedMqttBroker() override;

    //! Listens on a free port of 127.0.0.1.
    bool start();
    quint16 port() const;

    //! How long a QoS 1 publication waits for its PUBACK, in ms; negative: it never gets one. 0 by default.
    void setAcknowledgementDelay(int milliseconds) { m_acknowledgementDelayMs = milliseconds; }

    QList<Publication> publications() const { return m_publications; }
    //! Whether a client is connected (its CONNECT accepted and its socket open).
    bool hasClient() const;
    //! Whether the client ended its link in order (DISCONNECT).
    bool sawDisconnect() const { return m_sawDisconnect; }

signals:
    void published(const QString &topic, const QByteArray &payload);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handlePacket(QTcpSocket *socket, quint8 header, const QByteArray &body);

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_client = nullptr;
    QByteArray m_buffer;
    QList<Publication> m_publications;
    int m_acknowledgementDelayMs = 0;
    bool m_connected = false;
    bool m_sawDisconnect = false;
};

} // namespace StationTest
