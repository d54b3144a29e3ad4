#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

struct mosquitto;
struct mosquitto_message;

namespace PlantBenchmark {

//! Nanoseconds on the monotonic clock that every figure of the benchmark shares.
qint64 monotonicNs();

/*!
 * A plant system's own MQTT client on Debian's libmosquitto, apart from
 * the station's: the network loop runs on libmosquitto's own thread, so a
 * message is stamped the moment it is read from the socket, whatever the
 * benchmark's thread is doing.
 *
 * The client keeps its session on the broker (no clean session) under its
 * client id: while it is away, across a broker restart too when the broker
 * keeps its sessions, the broker queues what its subscription matches and
 * hands it over on the next connection. It subscribes only when the broker
 * has no session for it, so that a reconnection does not bring the topics'
 * retained messages again. It reconnects by itself, every second at most.
 *
 * Signals are emitted on the thread the client was made on.
 */
class PlantMqttClient : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString topic;
        QByteArray payload;
        //! Sent because of a new subscription, not published while subscribed.
        bool retained = false;
        //! When it was read from the socket (monotonicNs()).
        qint64 receivedNs = 0;
    };

    /*!
     * A client \a clientId of the broker on 127.0.0.1:\a port that, once
     * connected, subscribes to \a topic at QoS 1; none when \a topic is empty.
     */
    PlantMqttClient(const QString &clientId, quint16 port, const QString &topic, QObject *parent = nullptr);
    ~PlantMqttClient() override;
    PlantMqttClient(const PlantMqttClient &) = delete;
    PlantMqttClient &operator=(const PlantMqttClient &) = delete;

    //! Starts the network thread and the first connection; false with errorString() when it could not.
    bool start();
    //! Whether the broker accepted the connection and the link is up.
    bool isConnected() const { return m_connected; }
    //! Whether the subscription was acknowledged once.
    bool isSubscribed() const { return m_subscribed; }
    //! Publishes \a payload on \a topic at QoS 1; false when the client could not take it.
    bool publish(const QString &topic, const QByteArray &payload);
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void connected(bool sessionPresent);
    void disconnected();
    void subscribed();
    void messageReceived(const PlantBenchmark::PlantMqttClient::Message &message);

private:
    static void onConnect(mosquitto *client, void *self, int returnCode, int flags);
    static void onDisconnect(mosquitto *client, void *self, int returnCode);
    static void onSubscribe(mosquitto *client, void *self, int messageId, int count, const int *grantedQos);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);

    mosquitto *m_client = nullptr;
    QByteArray m_clientId;
    quint16 m_port = 0;
    QByteArray m_topic;
    std::atomic<bool> m_connected { false };
    std::atomic<bool> m_subscribed { false };
    bool m_started = false;
    QString m_error;
};

} // namespace PlantBenchmark
