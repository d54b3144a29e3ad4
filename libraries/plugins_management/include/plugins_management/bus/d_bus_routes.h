#pragma once

#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/pluginframework_global.h>

#include <functional>

class QObject;

/*!
 * \file
 * Where the relay hands each message: the bus endpoints by their id.
 *
 * A relay that routes says so (markRelayRoutes()). A messenger that connects to such
 * a relay registers here under its own id instead of taking every message
 * the relay re-emits, and the relay hands each message to the endpoints of
 * its destination only: a message wakes the thread it is for, not every
 * plug-in thread. What is addressed to the broadcast id or to the error id
 * goes to every registered endpoint, as each of them reads those.
 *
 * The relay still re-emits every message on its signal, so observers and
 * taps that connect to it see the whole bus; the messages themselves are
 * unchanged.
 *
 * One table per process, as there is one relay; every function may be
 * called from any thread.
 */
namespace DBusRoutes {

//! Marks \a relay as one that hands every message it relays to deliver().
PLUGINFRAMEWORK_EXPORT void markRelayRoutes(QObject *relay);

//! Whether \a relay hands messages through this table (markRelayRoutes()).
PLUGINFRAMEWORK_EXPORT bool routesEndpoints(const QObject *relay);

/*!
 * Registers \a endpoint, a QObject that implements IMessenger, under \a id.
 * A second registration of the same pair is refused (false) and changes
 * nothing, as a second unique connection would be. The endpoint
 * takes its messages through queued calls of its sltReceiveMessage(), on
 * its own thread, in the order the relay handed them.
 */
PLUGINFRAMEWORK_EXPORT bool addEndpoint(const QUuid &id, QObject *endpoint);

//! Takes one message, as IMessenger::sltReceiveMessage() does.
using Watcher = std::function<void(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                   IMessenger::EnMessageType msgType, const QVariantMap &message)>;

/*!
 * Has \a watcher, which is no endpoint, take the messages addressed to
 * \a id (only those: broadcasts and errors go to the endpoints) through
 * queued calls of \a handler on its own thread, in the order the relay
 * handed them. False when \a watcher already watches \a id.
 */
PLUGINFRAMEWORK_EXPORT bool addWatcher(const QUuid &id, QObject *watcher, const Watcher &handler);

/*!
 * Withdraws \a endpoint, or a watcher, from every id. Call it before the endpoint is destroyed: once it
 * has returned nothing more is handed to it.
 */
PLUGINFRAMEWORK_EXPORT void removeEndpoint(QObject *endpoint);

//! Whether a messenger or a watcher is reached under \a id.
PLUGINFRAMEWORK_EXPORT bool hasEndpoint(const QUuid &id);

//! Hands one message to the endpoints it is for; returns how many.
PLUGINFRAMEWORK_EXPORT int deliver(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                   IMessenger::EnMessageType msgType, const QVariantMap &message);

} // namespace DBusRoutes
