/*
 * Wraps a libmosquitto client in a QObject. start() creates the client, sets its callbacks and
 * starts the library's network thread; the callbacks run there, update the atomic flags and post
 * lambdas that emit the signals on the object's own thread. The flags can therefore change before
 * the matching signal arrives. The destructor ends the network thread before it frees the client.
 */
#include "plant_mqtt_client.h"

#include <mosquitto.h>

#include <QMetaObject>

#include <mutex>
#include <time.h>

namespace PlantBenchmark {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds and the rest in one number: 12 s and 345 ns give 12000000345.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

constexpr int c_keepAliveSeconds = 10;

void initialiseLibrary()
{
    // The library has to be initialised before its first use, and a process may make several
    // clients.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

PlantMqttClient::PlantMqttClient(const QString &clientId, quint16 port, const QString &topic, QObject *parent)
    : QObject(parent)
    , m_clientId(clientId.toUtf8())
    , m_port(port)
    , m_topic(topic.toUtf8())
{
}

PlantMqttClient::~PlantMqttClient()
{
    if (!m_client)
        return;
    if (m_started) {
        // The order matters: without force, mosquitto_loop_stop() waits for the thread to end,
        // which takes a disconnect first. Once it has ended, no callback can reach this object.
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
}

bool PlantMqttClient::start()
{
    initialiseLibrary();
    // Passing this makes it the self argument of the callbacks; false asks for a session that
    // outlives the connection.
    m_client = mosquitto_new(m_clientId.constData(), false, this);
    if (!m_client) {
        m_error = QStringLiteral("mosquitto_new failed");
        return false;
    }
    // MQTT 3.1.1 is the version that brought the session-present flag onConnect() reads.
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_with_flags_callback_set(m_client, &PlantMqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_client, &PlantMqttClient::onDisconnect);
    mosquitto_subscribe_callback_set(m_client, &PlantMqttClient::onSubscribe);
    mosquitto_message_callback_set(m_client, &PlantMqttClient::onMessage);
    // A broker that restarts is asked again every second: its absence is what is measured.
    mosquitto_reconnect_delay_set(m_client, 1, 1, false);
    // Success means that the network thread runs, not that the broker answered; isConnected()
    // tells that.
    int rc = mosquitto_connect_async(m_client, "127.0.0.1", m_port, c_keepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_loop_start(m_client);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    m_started = true;
    return true;
}

bool PlantMqttClient::publish(const QString &topic, const QByteArray &payload)
{
    if (!m_client)
        return false;
    const int rc = mosquitto_publish(
        m_client, nullptr, topic.toUtf8().constData(), payload.size(), payload.constData(), 1, false);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    return true;
}

// The callbacks run on libmosquitto's thread: they hand over to the client's.

void PlantMqttClient::onConnect(mosquitto *client, void *self, int returnCode, int flags)
{
    auto *that = static_cast<PlantMqttClient *>(self);
    if (returnCode != 0)
        return;
    // Bit 0 of the flags: the broker still holds this client's session, subscription included.
    const bool sessionPresent = (flags & 1) != 0;
    if (!that->m_topic.isEmpty() && !sessionPresent)
        mosquitto_subscribe(client, nullptr, that->m_topic.constData(), 1);
    that->m_connected = true;
    QMetaObject::invokeMethod(that, [that, sessionPresent] { emit that->connected(sessionPresent); }, Qt::QueuedConnection);
}

void PlantMqttClient::onDisconnect(mosquitto *, void *self, int)
{
    auto *that = static_cast<PlantMqttClient *>(self);
    that->m_connected = false;
    QMetaObject::invokeMethod(that, [that] { emit that->disconnected(); }, Qt::QueuedConnection);
}

void PlantMqttClient::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    auto *that = static_cast<PlantMqttClient *>(self);
    that->m_subscribed = true;
    QMetaObject::invokeMethod(that, [that] { emit that->subscribed(); }, Qt::QueuedConnection);
}

void PlantMqttClient::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *that = static_cast<PlantMqttClient *>(self);
    Message received;
    // Stamped first, so the copying below does not count as latency.
    received.receivedNs = monotonicNs();
    received.topic = QString::fromUtf8(message->topic);
    // A deep copy, because the library frees the message after the callback returns.
    received.payload = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
    received.retained = message->retain;
    QMetaObject::invokeMethod(
        that, [that, received] { emit that->messageReceived(received); }, Qt::QueuedConnection);
}

} // namespace PlantBenchmark
