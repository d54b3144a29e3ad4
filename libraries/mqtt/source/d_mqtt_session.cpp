/*
 * Runs one libmosquitto client on a Qt event loop, without a thread of the library's own. Socket
 * notifiers and a one-second tick call pump(), which lets the library read, write and keep its
 * timers; the library's callbacks come out of that call and leave as signals. open() sets up a new
 * client, reconnect() uses it again with the same settings, and close() ends it in good order.
 * After calls that may change the socket or leave data to send, watchSocket() brings the notifiers
 * into line.
 */
#include "d_mqtt_session.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// How long an orderly close waits for the broker to acknowledge what was
// published last.
constexpr int c_acknowledgementWaitMs = 2000;

// The library's initialisation is global and not thread-safe; call_once makes sessions created at
// the same time wait until it is done.
void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

DMqttSession::DMqttSession(QObject *parent)
    : QObject(parent)
    , m_tick(new QTimer(this))
{
    initialiseLibraryOnce();
    // On a quiet connection no notifier fires; this tick still runs the loop, so that keep-alive
    // pings go out and a missing answer to them is noticed.
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &DMqttSession::pump);
}

DMqttSession::~DMqttSession()
{
    release();
}

// Frees everything tied to the current client and may be called repeatedly. The notifiers go
// before the library closes their socket, and the TLS context goes after the client that uses it.
void DMqttSession::release()
{
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_socket = -1;
    m_pendingSubscriptions.clear();
    m_unacknowledged.clear();
    m_tick->stop();
    if (m_mosquitto) {
        mosquitto_destroy(m_mosquitto);
        m_mosquitto = nullptr;
    }
    m_tls.reset();
}

// Drops any earlier client and starts a new one. True means only that the attempt is under way:
// its outcome comes later through established() or lost(). On false, error holds the reason and
// must therefore not be null.
bool DMqttSession::open(Settings settings, QString *error)
{
    release();
    m_closing = false;
    const QByteArray clientId = settings.clientId.toUtf8();
    // A null identifier makes the library choose one, which it accepts only with a clean session;
    // otherwise it fails with EINVAL. The last argument comes back as self in each callback.
    m_mosquitto = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), settings.cleanSession, this);
    if (!m_mosquitto) {
        *error = errno == EINVAL ? QStringLiteral("a client without identifier needs a clean session")
                                 : QStringLiteral("cannot create the client");
        return false;
    }
    mosquitto_int_option(m_mosquitto, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosquitto, &DMqttSession::onConnect);
    mosquitto_disconnect_callback_set(m_mosquitto, &DMqttSession::onDisconnect);
    mosquitto_message_callback_set(m_mosquitto, &DMqttSession::onMessage);
    mosquitto_subscribe_callback_set(m_mosquitto, &DMqttSession::onSubscribe);
    mosquitto_publish_callback_set(m_mosquitto, &DMqttSession::onPublish);
    mosquitto_log_callback_set(m_mosquitto, &DMqttSession::onLog);

    int rc = MOSQ_ERR_SUCCESS;
    if (!settings.userName.isEmpty()) {
        QByteArray password = settings.password.toUtf8();
        // A null password sends a user name alone, while an empty one is sent as an empty
        // password. The library keeps its own copy, so this one can be overwritten afterwards.
        rc = mosquitto_username_pw_set(m_mosquitto, settings.userName.toUtf8().constData(),
            settings.password.isNull() ? nullptr : password.constData());
        password.fill('\0');
    }
    if (rc == MOSQ_ERR_SUCCESS && !settings.willTopic.isEmpty()) {
        rc = mosquitto_will_set(m_mosquitto, settings.willTopic.toUtf8().constData(), settings.willPayload.size(),
            settings.willPayload.constData(), settings.willQos, settings.willRetain);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("last will refused: ") + describe(rc);
            release();
            return false;
        }
    }
    if (rc == MOSQ_ERR_SUCCESS && settings.tls) {
        m_tls = std::move(settings.tls);
        // The library adds no defaults of its own to the context, so certificates, verification
        // and protocol limits are those already set in it.
        mosquitto_int_option(m_mosquitto, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
        rc = mosquitto_void_option(m_mosquitto, MOSQ_OPT_SSL_CTX, m_tls.get());
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = describe(rc);
        release();
        return false;
    }

    // From here on a failure is one of the attempt, and the client stays
    // set up for the next one.
    rc = mosquitto_connect_async(m_mosquitto, settings.host.toUtf8().constData(), settings.port, settings.keepAlive);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = describe(rc);
        return false;
    }
    watchSocket();
    m_tick->start();
    return true;
}

// Needs a client set up by an earlier open(), whose host, credentials, will and TLS context it
// uses again.
bool DMqttSession::reconnect(QString *error)
{
    if (!m_mosquitto) {
        *error = QStringLiteral("no client set up");
        return false;
    }
    m_closing = false;
    m_lastLibraryError.clear();
    // Answers to subscriptions of the old connection will not come any more, and their ids must
    // not be matched with new ones.
    m_pendingSubscriptions.clear();
    const int rc = mosquitto_reconnect_async(m_mosquitto);
    // Called even on failure, because the library has closed the old socket and its notifiers must
    // go.
    watchSocket();
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = describe(rc);
        return false;
    }
    m_tick->start();
    return true;
}

void DMqttSession::close()
{
    if (!m_mosquitto)
        return;
    // From here on, neither onDisconnect() nor pump() reports the end of the connection as a loss.
    m_closing = true;
    // The broker's acknowledgements of the last publications would
    // otherwise come to a socket closed with them unread, which the system
    // ends with a reset: the broker may then drop our DISCONNECT with the
    // connection and publish the last will after all.
    QElapsedTimer waited;
    waited.start();
    // Blocks this thread for about 2 s at most, in rounds of up to 50 ms. With ids 7 and 8
    // outstanding, onPublish() removes each as its acknowledgement is read, and the wait ends with
    // the second. QoS 0 messages are never in the set.
    while (!m_unacknowledged.isEmpty() && mosquitto_socket(m_mosquitto) >= 0
        && waited.elapsed() < c_acknowledgementWaitMs) {
        if (mosquitto_loop(m_mosquitto, 50, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    if (mosquitto_disconnect(m_mosquitto) == MOSQ_ERR_SUCCESS) {
        // Runs the loop until the library has sent DISCONNECT and closed
        // the socket; it reports that through onDisconnect, ignored now.
        pump();
    }
    release();
}

int DMqttSession::publish(const QString &topic, const QByteArray &payload, int qos, bool retain, int *messageId)
{
    if (!m_mosquitto)
        return MOSQ_ERR_NO_CONN;
    int id = 0;
    m_publishing = true;
    const int rc = mosquitto_publish(
        m_mosquitto, &id, topic.toUtf8().constData(), payload.size(), payload.constData(), qos, retain);
    m_publishing = false;
    // The acknowledgement cannot come before this insertion, as it is read only by
    // mosquitto_loop(), later on this same thread.
    if (rc == MOSQ_ERR_SUCCESS && qos > 0)
        m_unacknowledged.insert(id);
    if (messageId)
        *messageId = id;
    // What the socket did not take at once is left with the library; this turns the write notifier
    // on to send the rest.
    watchSocket();
    return rc;
}

int DMqttSession::subscribe(const QString &topic, int qos)
{
    if (!m_mosquitto)
        return MOSQ_ERR_NO_CONN;
    int messageId = 0;
    // Success means only that the request was accepted for sending; the broker's answer comes to
    // onSubscribe(), which finds the topic by this id.
    const int rc = mosquitto_subscribe(m_mosquitto, &messageId, topic.toUtf8().constData(), qos);
    if (rc == MOSQ_ERR_SUCCESS)
        m_pendingSubscriptions.insert(messageId, topic);
    watchSocket();
    return rc;
}

int DMqttSession::unsubscribe(const QString &topic)
{
    if (!m_mosquitto)
        return MOSQ_ERR_NO_CONN;
    const int rc = mosquitto_unsubscribe(m_mosquitto, nullptr, topic.toUtf8().constData());
    watchSocket();
    return rc;
}

QString DMqttSession::describe(int returnCode)
{
    // This code says only that a system call failed; errno tells which error it was.
    if (returnCode == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(returnCode));
}

// CONNACK codes are numbered apart from the library's errors: 5 is "not authorised" here but a
// refused connection in describe().
QString DMqttSession::describeRefusal(int connackCode)
{
    return QString::fromUtf8(mosquitto_connack_string(connackCode));
}

void DMqttSession::pump()
{
    if (!m_mosquitto)
        return;
    const bool wasOpen = mosquitto_socket(m_mosquitto) >= 0;
    // Set again by reportLost() if the loop below runs onDisconnect(), so that one loss is not
    // reported twice.
    m_lostReported = false;
    // A zero time-out: the notifiers said the socket is ready, so the
    // library's own select() never waits here.
    const int rc = mosquitto_loop(m_mosquitto, 0, 1);
    const bool isOpen = mosquitto_socket(m_mosquitto) >= 0;
    // A failed TLS handshake closes the socket without the disconnect
    // callback: report it here, so that no attempt ends unnoticed.
    if (wasOpen && !isOpen && !m_lostReported && !m_closing)
        reportLost(rc);
    // Without a socket there is nothing to keep alive; open() and reconnect() start the tick
    // again.
    if (!isOpen)
        m_tick->stop();
    watchSocket();
}

void DMqttSession::watchSocket()
{
    const int socket = m_mosquitto ? mosquitto_socket(m_mosquitto) : -1;
    // Notifiers are bound to one descriptor, so they are replaced only when it changes; -1 leaves
    // none.
    if (socket != m_socket) {
        delete m_readNotifier;
        m_readNotifier = nullptr;
        delete m_writeNotifier;
        m_writeNotifier = nullptr;
        m_socket = socket;
        if (socket >= 0) {
            m_readNotifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
            connect(m_readNotifier, &QSocketNotifier::activated, this, &DMqttSession::pump);
            m_writeNotifier = new QSocketNotifier(socket, QSocketNotifier::Write, this);
            connect(m_writeNotifier, &QSocketNotifier::activated, this, &DMqttSession::pump);
        }
    }
    // A socket is writable nearly all the time, so a notifier left on with nothing to send would
    // call pump() without pause.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_mosquitto));
}

void DMqttSession::onConnect(mosquitto *, void *self, int returnCode)
{
    auto *session = static_cast<DMqttSession *>(self);
    // 0 means accepted and other values a refusal; both are passed on, and the receiver tells them
    // apart.
    Q_EMIT session->established(returnCode);
}

void DMqttSession::onDisconnect(mosquitto *, void *self, int returnCode)
{
    auto *session = static_cast<DMqttSession *>(self);
    if (session->m_closing)
        return;
    session->reportLost(returnCode);
}

void DMqttSession::reportLost(int returnCode)
{
    QString reason = describe(returnCode);
    // The last logged error often says more than the code, as with a failed TLS handshake. It is
    // cleared after use so that it does not explain a later loss.
    if (!m_lastLibraryError.isEmpty())
        reason += QStringLiteral(" (") + m_lastLibraryError + QStringLiteral(")");
    m_lastLibraryError.clear();
    m_lostReported = true;
    Q_EMIT lost(returnCode, reason);
}

void DMqttSession::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *session = static_cast<DMqttSession *>(self);
    // Topic and payload are copied because the library frees the message after the callback.
    Q_EMIT session->message(QString::fromUtf8(message->topic),
        QByteArray(static_cast<const char *>(message->payload), message->payloadlen));
}

void DMqttSession::onSubscribe(mosquitto *, void *self, int messageId, int count, const int *grantedQos)
{
    auto *session = static_cast<DMqttSession *>(self);
    // Taken out whatever the answer. An unknown id yields a null topic and is ignored; a granted
    // QoS such as 1 emits nothing.
    const QString topic = session->m_pendingSubscriptions.take(messageId);
    // One topic per SUBSCRIBE: 0x80 instead of a granted QoS is the
    // broker's refusal (an access rule, most often).
    if (!topic.isNull() && count >= 1 && grantedQos[0] == 0x80)
        Q_EMIT session->subscriptionRefused(topic);
}

void DMqttSession::onPublish(mosquitto *, void *self, int messageId)
{
    auto *session = static_cast<DMqttSession *>(self);
    session->m_unacknowledged.remove(messageId);
    // A QoS 0 message may go out inside mosquitto_publish(), before its
    // caller knows the id: it is told on the next turn.
    if (session->m_publishing) {
        // With the session as context, the posted signal is dropped if the session is deleted
        // first.
        QMetaObject::invokeMethod(
            session, [session, messageId] { Q_EMIT session->acknowledged(messageId); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT session->acknowledged(messageId);
}

void DMqttSession::onLog(mosquitto *, void *self, int level, const char *text)
{
    // Only the latest error is kept, for reportLost() to add to its reason.
    if (level == MOSQ_LOG_ERR)
        static_cast<DMqttSession *>(self)->m_lastLibraryError = QString::fromUtf8(text);
}
