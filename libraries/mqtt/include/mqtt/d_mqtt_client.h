#pragma once

#include <mqtt/mqttlib_global.h>

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSslConfiguration;
class DMqttClientPrivate;
class DMqttWorker;

/*!
 * The station's MQTT client.
 *
 * Every operation returns at once: settings and requests are posted, in the
 * order they were made, to a worker on the thread "MqttWorkerThread", which
 * talks to the broker through libmosquitto. Outcomes come back as signals on
 * the thread of this object.
 *
 * \code
 * client->setConnectionConfig("broker.plant", 8883, "station-12", user, password);
 * client->setSslConfiguration(tls);            // CA, client certificate and key
 * client->setLastWillAndTestament("station-12/online", "0", 1, true);
 * client->connectToHost();                     // connected() once the broker accepted us
 * client->subscribe("station-12/commands", 1); // kept and renewed after each reconnection
 * \endcode
 *
 * A lost connection is retried after 1 s, then after twice the last wait,
 * at most 30 s; each new connection subscribes again to every topic
 * subscribed. disconnectFromHost() ends the connection cleanly (the broker
 * then keeps the last will to itself) and stops the retries.
 *
 * A received message meets the message screen first, when one is set: on
 * the worker's thread, it may answer the message at once or drop it, so
 * that what this object's thread need not see (a refusal, a message of no
 * interest) costs that thread nothing however many of them come.
 * The messages left wait for this object's thread, in the order received,
 * in a queue of at most incomingQueueCapacity() messages. A message that
 * finds it full is not
 * queued: the overflow responder, when one is set, may answer it at once
 * from the worker's thread, so that its sender learns of the refusal
 * however busy this object's thread is; refusedMessageCount() counts them.
 *
 * Destroying the client disconnects it cleanly, without its last will.
 * The password is kept only in the worker's memory and never logged.
 * The object must not be destroyed from "MqttWorkerThread": its destructor
 * stops that thread and waits for it.
 */
class MQTTLIB_EXPORT DMqttClient : public QObject
{
    Q_OBJECT

public:
    enum EnConnectionState {
        CeDisabled = 0, //!< the client is switched off
        CeDisconnected = 1, //!< not connected (the initial state)
        CeConnecting = 2, //!< a connection is being set up
        CeConnected = 3, //!< connected to the broker, subscriptions being renewed
        CeReady = 4, //!< connected and ready to publish
        CeReconnecting = 5, //!< waiting for the next reconnection attempt
    };
    Q_ENUM(EnConnectionState)

    /*!
     * Tells what to publish, with QoS 1 and not retained, in answer to a
     * message refused for a full queue: true with \a replyTopic and
     * \a replyPayload set, false to drop it unanswered. Called on the
     * worker's thread: it must only read its arguments and what it owns.
     */
    using OverflowResponder = std::function<bool(const QString &topic, const QByteArray &payload,
        QString *replyTopic, QByteArray *replyPayload)>;

    //! What the message screen makes of a received message.
    enum EnScreening {
        CeDeliver, //!< queued for this object's thread, and messageReceived() there
        CeAnswer, //!< answered at once from the worker's thread, with QoS 1 and not retained; not delivered
        CeDiscard, //!< neither delivered nor answered
    };
    /*!
     * Decides, on the worker's thread, what becomes of a received message:
     * for CeAnswer it sets \a replyTopic and \a replyPayload. It must only
     * read its arguments and what it owns (made thread-safe).
     */
    using MessageScreen = std::function<EnScreening(const QString &topic, const QByteArray &payload,
        QString *replyTopic, QByteArray *replyPayload)>;

    //! The incoming queue's capacity unless changed.
    static constexpr int c_defaultIncomingQueueCapacity = 100;

    explicit DMqttClient(QObject *parent = nullptr);
    ~DMqttClient() override;

    //! Whether a transport is built in: true, the client speaks MQTT 3.1.1 through libmosquitto.
    static bool isMqttAvailable();
    /*!
     * Test seam: from now on isMqttAvailable() answers \a available, so a
     * test can show what the station does in a build without transport.
     * clearMqttAvailableOverride() brings the real answer back.
     */
    static void overrideMqttAvailable(bool available);
    static void clearMqttAvailableOverride();

    //! The broker to reach and the identity to use; an empty user name sends none.
    void setConnectionConfig(
        const QString &host, quint16 port, const QString &clientId, const QString &userName, const QString &password);
    //! Keep-alive interval in seconds (15 by default).
    void setKeepAlive(int seconds);
    //! Whether the broker forgets the session when the connection ends (true by default).
    void setCleanSession(bool cleanSession);
    /*!
     * How long an attempt waits for the broker's answer to CONNECT before it
     * counts as failed (10000 ms by default), for the next attempts. A caller
     * with a limit of its own sets a longer one, so that its limit decides.
     */
    void setConnectTimeout(int milliseconds);
    /*!
     * TLS for the next connection: the configuration's CA certificates (the
     * system's when there are none), its local certificate and private key,
     * its peer verification mode and its lowest protocol. A null
     * configuration switches TLS off. The key is handed to OpenSSL in memory.
     */
    void setSslConfiguration(const QSslConfiguration &configuration);
    //! The message the broker publishes for us when our connection drops unannounced; an empty topic sends none.
    void setLastWillAndTestament(const QString &topic, const QByteArray &payload, int qos, bool retain);

    void connectToHost();
    void disconnectFromHost();
    /*!
     * Publishes with QoS 0, 1 or 2; errorOccurred() when not ready or
     * refused. The answer is the publication's token, which published()
     * carries once the broker has the message (QoS 1, 2: its
     * acknowledgement; QoS 0: sent). A publication refused, or whose
     * connection drops before that, is never told published: a sender that
     * must not lose it sends it again once connected().
     */
    quint64 publish(const QString &topic, const QByteArray &payload, int qos, bool retain);
    void subscribe(const QString &topic, int qos);
    void unsubscribe(const QString &topic);

    //! How many received messages may wait for this object's thread; values below 1 count as 1.
    void setIncomingQueueCapacity(int capacity);
    int incomingQueueCapacity() const;
    //! The answer to messages refused for a full queue; an empty one drops them unanswered.
    void setOverflowResponder(const OverflowResponder &responder);
    //! The screen of every message received from now on; an empty one delivers them all.
    void setMessageScreen(const MessageScreen &screen);
    //! The messages refused for a full queue since the client was made; safe from any thread.
    quint64 refusedMessageCount() const;

    //! The worker's state as last reported; safe from any thread.
    EnConnectionState connectionState() const;
    //! Whether the state is CeReady.
    bool isReady() const;

Q_SIGNALS:
    void connected();
    void disconnected();
    /*!
     * The broker answered CONNECT with the refusal \a returnCode (1 to 5:
     * protocol, identifier, unavailable, bad user name or password, not
     * authorised), without connected() before it. errorOccurred() follows
     * with the broker's reason, and the attempt is retried like any other.
     */
    void connectionRefused(int returnCode);
    void connectionStateChanged(DMqttClient::EnConnectionState state);
    void messageReceived(QString topic, QByteArray payload);
    void errorOccurred(QString errorMessage);
    //! The publication of \a token is done: the broker has it.
    void published(quint64 token);

private:
    void storeState(EnConnectionState state);

    std::unique_ptr<DMqttClientPrivate> d;
};

Q_DECLARE_METATYPE(DMqttClient::EnConnectionState)
