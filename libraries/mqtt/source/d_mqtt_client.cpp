/*
 * Posts connection settings and requests to a worker on a thread of its own, and brings the
 * worker's signals back to the client's thread through queued connections. Received messages take
 * a longer way: the worker's thread screens them, counts them into a bounded queue and only then
 * posts them. The two threads share the callbacks and the last reported state under one mutex, and
 * the counters as atomics. The worker's thread must end before this shared data goes, which the
 * destructor sees to.
 */
#include <mqtt/d_mqtt_client.h>

#include <mqtt/d_mqtt_worker.h>

#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QThread>

#include <atomic>

class DMqttClientPrivate
{
public:
    explicit DMqttClientPrivate(DMqttClient *client)
        : m_client(client)
    {
    }

    //! On the worker's thread: screens \a payload, then queues it for the client's thread, or refuses it when the queue is full.
    void receive(const QString &topic, const QByteArray &payload);

    DMqttClient *m_client;
    QThread m_thread;
    DMqttWorker *m_worker = nullptr;
    // Guards m_connectionState, m_overflowResponder and m_screen. It is not recursive, so it is
    // released before a callback or a slot runs.
    mutable QMutex m_mutex;
    DMqttClient::EnConnectionState m_connectionState = DMqttClient::CeDisconnected;
    //! The token of the last publication; tokens start at 1.
    std::atomic<quint64> m_lastToken { 0 };
    DMqttClient::OverflowResponder m_overflowResponder;
    DMqttClient::MessageScreen m_screen;
    // Messages posted to the client's thread and not yet taken there: raised on the worker's
    // thread, lowered on the client's.
    std::atomic<int> m_queued { 0 };
    std::atomic<int> m_capacity { DMqttClient::c_defaultIncomingQueueCapacity };
    std::atomic<quint64> m_refused { 0 };
};

void DMqttClientPrivate::receive(const QString &topic, const QByteArray &payload)
{
    DMqttClient::MessageScreen screen;
    {
        QMutexLocker locker(&m_mutex);
        // Copied under the lock and called without it: a slow screen then holds up no caller of
        // connectionState(), and a screen that calls back into the client cannot deadlock.
        screen = m_screen;
    }
    if (screen) {
        QString replyTopic;
        QByteArray replyPayload;
        switch (screen(topic, payload, &replyTopic, &replyPayload)) {
        case DMqttClient::CeDeliver:
            break;
        case DMqttClient::CeAnswer:
            // Called directly, since this already runs on the worker's thread. The token stays 0,
            // so published() does not report the answer.
            m_worker->doPublish(replyTopic, replyPayload, 1, false);
            return;
        case DMqttClient::CeDiscard:
            return;
        }
    }
    // The check and the increment need no common lock: only this thread raises the count, so it
    // can only have fallen in between. With a capacity of 2, a third message is refused while two
    // wait.
    if (m_queued.load() < m_capacity.load()) {
        ++m_queued;
        DMqttClient *client = m_client;
        QMetaObject::invokeMethod(
            client,
            [this, client, topic, payload] {
                // Lowered before the signal, so that a message being handled no longer takes up a
                // place in the queue.
                --m_queued;
                Q_EMIT client->messageReceived(topic, payload);
            },
            Qt::QueuedConnection);
        return;
    }
    // Counted whether or not the responder answers it; messages the screen answered or discarded
    // never get here.
    ++m_refused;
    DMqttClient::OverflowResponder responder;
    {
        QMutexLocker locker(&m_mutex);
        responder = m_overflowResponder;
    }
    QString replyTopic;
    QByteArray replyPayload;
    if (responder && responder(topic, payload, &replyTopic, &replyPayload))
        m_worker->doPublish(replyTopic, replyPayload, 1, false);
}

namespace {

// Registered as the library loads, so that the state crosses threads in
// queued connections before any client exists.
const int c_stateTypeId = qRegisterMetaType<DMqttClient::EnConnectionState>("DMqttClient::EnConnectionState");

} // namespace

DMqttClient::DMqttClient(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<DMqttClientPrivate>(this))
{
    Q_UNUSED(c_stateTypeId)
    d->m_worker = new DMqttWorker;
    // The worker is created without a parent because an object that has one cannot be moved to
    // another thread.
    d->m_worker->moveToThread(&d->m_thread);

    // Deletes the worker on its own thread as that thread ends, which its timers and socket
    // notifiers require.
    connect(&d->m_thread, &QThread::finished, d->m_worker, &QObject::deleteLater);
    connect(d->m_worker, &DMqttWorker::connected, this, &DMqttClient::connected, Qt::QueuedConnection);
    connect(d->m_worker, &DMqttWorker::disconnected, this, &DMqttClient::disconnected, Qt::QueuedConnection);
    connect(d->m_worker, &DMqttWorker::connectionRefused, this, &DMqttClient::connectionRefused,
        Qt::QueuedConnection);
    // Counted into the queue on the worker's thread, where a full queue is noticed at once.
    DMqttClientPrivate *data = d.get();
    // A direct connection runs receive() inside the worker's emit; a queued one would let messages
    // pile up uncounted before the capacity is looked at.
    connect(d->m_worker, &DMqttWorker::messageReceived, d->m_worker,
        [data](const QString &topic, const QByteArray &payload) { data->receive(topic, payload); },
        Qt::DirectConnection);
    connect(d->m_worker, &DMqttWorker::errorOccurred, this, &DMqttClient::errorOccurred, Qt::QueuedConnection);
    connect(d->m_worker, &DMqttWorker::published, this, &DMqttClient::published, Qt::QueuedConnection);
    connect(d->m_worker, &DMqttWorker::stateChanged, this, &DMqttClient::storeState, Qt::QueuedConnection);

    d->m_thread.setObjectName(QStringLiteral("MqttWorkerThread"));
    d->m_thread.start(QThread::InheritPriority);
}

// Once wait() returns, the worker has been deleted and no longer calls receive(), so the private
// data it reaches through a raw pointer can be freed.
DMqttClient::~DMqttClient()
{
    d->m_thread.quit();
    d->m_thread.wait();
}

namespace {
// -1: no override; 0 or 1: the answer a test asked for.
std::atomic<int> s_availableOverride { -1 };
} // namespace

bool DMqttClient::isMqttAvailable()
{
    // With -1 the real answer, true, is given; 0 gives false and 1 gives true.
    const int forced = s_availableOverride.load();
    return forced < 0 ? true : forced == 1;
}

void DMqttClient::overrideMqttAvailable(bool available)
{
    s_availableOverride.store(available ? 1 : 0);
}

void DMqttClient::clearMqttAvailableOverride()
{
    s_availableOverride.store(-1);
}

void DMqttClient::setConnectionConfig(
    const QString &host, quint16 port, const QString &clientId, const QString &userName, const QString &password)
{
    DMqttWorker *worker = d->m_worker;
    // The lambda holds copies of the arguments, as the caller's may be gone when it runs. Queued
    // calls from one thread run in the order posted, so settings made before connectToHost() are
    // in place when doConnect() runs. The other setters work the same way.
    QMetaObject::invokeMethod(
        worker, [=] { worker->setConnectionConfig(host, port, clientId, userName, password); }, Qt::QueuedConnection);
}

void DMqttClient::setKeepAlive(int seconds)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->setKeepAlive(seconds); }, Qt::QueuedConnection);
}

void DMqttClient::setCleanSession(bool cleanSession)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->setCleanSession(cleanSession); }, Qt::QueuedConnection);
}

void DMqttClient::setConnectTimeout(int milliseconds)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->setConnectTimeout(milliseconds); }, Qt::QueuedConnection);
}

void DMqttClient::setSslConfiguration(const QSslConfiguration &configuration)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->setSslConfiguration(configuration); }, Qt::QueuedConnection);
}

void DMqttClient::setLastWillAndTestament(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->setLastWillAndTestament(topic, payload, qos, retain); }, Qt::QueuedConnection);
}

void DMqttClient::connectToHost()
{
    QMetaObject::invokeMethod(d->m_worker, &DMqttWorker::doConnect, Qt::QueuedConnection);
}

void DMqttClient::disconnectFromHost()
{
    QMetaObject::invokeMethod(d->m_worker, &DMqttWorker::doDisconnect, Qt::QueuedConnection);
}

quint64 DMqttClient::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    DMqttWorker *worker = d->m_worker;
    // Incremented first, so the first token is 1 and 0 keeps meaning that no token is wanted.
    // Being atomic, it gives different tokens to threads that publish at once.
    const quint64 token = ++d->m_lastToken;
    QMetaObject::invokeMethod(
        worker, [=] { worker->doPublish(topic, payload, qos, retain, token); }, Qt::QueuedConnection);
    return token;
}

void DMqttClient::subscribe(const QString &topic, int qos)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->doSubscribe(topic, qos); }, Qt::QueuedConnection);
}

void DMqttClient::unsubscribe(const QString &topic)
{
    DMqttWorker *worker = d->m_worker;
    QMetaObject::invokeMethod(
        worker, [=] { worker->doUnsubscribe(topic); }, Qt::QueuedConnection);
}

void DMqttClient::setIncomingQueueCapacity(int capacity)
{
    // Both 0 and -5 become 1. Messages already queued stay when the capacity shrinks: with 50
    // waiting and a new capacity of 10, others are refused until only 9 wait.
    d->m_capacity.store(qMax(1, capacity));
}

int DMqttClient::incomingQueueCapacity() const
{
    return d->m_capacity.load();
}

void DMqttClient::setOverflowResponder(const OverflowResponder &responder)
{
    QMutexLocker locker(&d->m_mutex);
    d->m_overflowResponder = responder;
}

void DMqttClient::setMessageScreen(const MessageScreen &screen)
{
    // A message being screened at this moment may still use the replaced screen, since receive()
    // runs a copy.
    QMutexLocker locker(&d->m_mutex);
    d->m_screen = screen;
}

quint64 DMqttClient::refusedMessageCount() const
{
    return d->m_refused.load();
}

DMqttClient::EnConnectionState DMqttClient::connectionState() const
{
    QMutexLocker locker(&d->m_mutex);
    return d->m_connectionState;
}

bool DMqttClient::isReady() const
{
    // The state comes through a queued signal and may lag behind the worker, so a publication made
    // after true can still be refused.
    return connectionState() == CeReady;
}

void DMqttClient::storeState(EnConnectionState state)
{
    {
        // Unlocked before the signal, so that a slot may call connectionState() or isReady().
        QMutexLocker locker(&d->m_mutex);
        d->m_connectionState = state;
    }
    Q_EMIT connectionStateChanged(state);
}
