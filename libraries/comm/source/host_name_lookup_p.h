#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

/*!
 * Looks a host name up on a thread of its own, which the program never
 * waits for. Qt's own lookups (QHostInfo, a socket given a name) run in a
 * pool that the program waits for at its very end: a name server that never
 * answers would hold the exit of a station that is long done for the
 * resolver's whole time, once per pending name.
 *
 * The answer comes on \a context's thread as a call of \a done with the
 * name's addresses in the resolver's order, none when it did not resolve.
 * Nothing comes once \a context is gone.
 */
namespace HostNameLookup {

void lookUp(const QString &hostName, QObject *context, std::function<void(const QList<QHostAddress> &)> done);

} // namespace HostNameLookup
