/*
 * Keeps one process-wide table of who listens under which bus id, so that a relay can post a
 * message straight to its receivers. Endpoints get what is sent to their id, to the broadcast id
 * or to the error id; watchers get only what is sent to the id they watch. Delivery is queued to
 * the receiver's thread. Registering and withdrawing take the lock for writing, delivering takes
 * it for reading. The table holds bare pointers, so a receiver must call removeEndpoint() before
 * it is destroyed.
 */
#include <plugins_management/bus/d_bus_routes.h>

#include <QMetaObject>
#include <QMultiHash>
#include <QObject>
#include <QVariant>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

const char *const c_routesProperty = "busRoutesEndpoints";

struct Endpoint
{
    QObject *object;
    IMessenger *messenger;
};

struct WatcherEntry
{
    QObject *object;
    DBusRoutes::Watcher handler;
};

struct Table
{
    QReadWriteLock lock;
    QMultiHash<QUuid, Endpoint> endpoints;
    QMultiHash<QUuid, WatcherEntry> watchers;
};

// Never destroyed: endpoints withdraw in their destructors, some of them at
// process exit after the function-level statics made later have gone.
Table &table()
{
    static auto *routes = new Table;
    return *routes;
}

//! Whether \a entries hold \a object under \a id.
template<typename Entries>
bool holds(const Entries &entries, const QUuid &id, const QObject *object)
{
    // Entries with equal keys lie next to each other in a QMultiHash, so the walk ends at the
    // first other key.
    for (auto it = entries.constFind(id); it != entries.cend() && it.key() == id; ++it) {
        if (it->object == object)
            return true;
    }
    return false;
}

// Scans the whole table because one object may be registered under several ids.
template<typename Entries>
void dropAll(Entries &entries, const QObject *object)
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->object == object)
            it = entries.erase(it);
        else
            ++it;
    }
}

void post(const Endpoint &endpoint, qulonglong msgId, const QUuid &src, const QUuid &dst,
          IMessenger::EnMessageType msgType, const QVariantMap &message)
{
    // Queued even on the relay's own thread: an endpoint takes a message
    // after the call that sent it has returned, as it always did.
    IMessenger *messenger = endpoint.messenger;
    // The endpoint is the call's context: Qt runs it in that object's thread and discards it if
    // the object is destroyed first.
    QMetaObject::invokeMethod(endpoint.object, [=] { messenger->sltReceiveMessage(msgId, src, dst, msgType, message); },
                              Qt::QueuedConnection);
}

} // namespace

namespace DBusRoutes {

void markRelayRoutes(QObject *relay)
{
    if (relay)
        relay->setProperty(c_routesProperty, true);
}

bool routesEndpoints(const QObject *relay)
{
    return relay && relay->property(c_routesProperty).toBool();
}

bool addEndpoint(const QUuid &id, QObject *endpoint)
{
    IMessenger *messenger = qobject_cast<IMessenger *>(endpoint);
    if (!messenger)
        return false;
    Table &routes = table();
    QWriteLocker lock(&routes.lock);
    // A second entry for the same pair would deliver each message twice.
    if (holds(routes.endpoints, id, endpoint))
        return false;
    routes.endpoints.insert(id, { endpoint, messenger });
    return true;
}

bool addWatcher(const QUuid &id, QObject *watcher, const Watcher &handler)
{
    if (!watcher || !handler)
        return false;
    Table &routes = table();
    QWriteLocker lock(&routes.lock);
    if (holds(routes.watchers, id, watcher))
        return false;
    routes.watchers.insert(id, { watcher, handler });
    return true;
}

void removeEndpoint(QObject *endpoint)
{
    Table &routes = table();
    QWriteLocker lock(&routes.lock);
    dropAll(routes.endpoints, endpoint);
    dropAll(routes.watchers, endpoint);
}

bool hasEndpoint(const QUuid &id)
{
    Table &routes = table();
    QReadLocker lock(&routes.lock);
    // A watcher alone is enough for true.
    return routes.endpoints.contains(id) || routes.watchers.contains(id);
}

int deliver(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
            const QVariantMap &message)
{
    Table &routes = table();
    // Held while posting: an endpoint that withdraws waits, so none is
    // handed a message while it is being destroyed.
    QReadLocker lock(&routes.lock);
    int handed = 0;
    if (dst == C_busBroadcastId || dst == C_busErrorId) {
        for (const Endpoint &endpoint : qAsConst(routes.endpoints)) {
            post(endpoint, msgId, src, dst, msgType, message);
            ++handed;
        }
        return handed;
    }
    for (auto it = routes.endpoints.constFind(dst); it != routes.endpoints.cend() && it.key() == dst; ++it) {
        post(*it, msgId, src, dst, msgType, message);
        ++handed;
    }
    for (auto it = routes.watchers.constFind(dst); it != routes.watchers.cend() && it.key() == dst; ++it) {
        // Copied so that the queued call does not depend on the table entry, which may be gone
        // when it runs.
        const Watcher handler = it->handler;
        QMetaObject::invokeMethod(it->object, [=] { handler(msgId, src, dst, msgType, message); }, Qt::QueuedConnection);
        ++handed;
    }
    // Counts calls queued, not messages handled: one endpoint and two watchers under dst give 3,
    // and 0 means nobody is registered there.
    return handed;
}

} // namespace DBusRoutes
