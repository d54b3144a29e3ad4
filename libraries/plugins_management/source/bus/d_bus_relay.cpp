#include <plugins_management/bus/d_bus_relay.h>

#include <plugins_management/bus/i_messenger.h>

#include <utilities/logging/d_utilities_log.h>

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>

namespace {

// Every thread that builds an endpoint asks for the relay, and the relay
// registers from its own thread, so the one reference is locked.
QMutex &relayMutex()
{
    // Never destroyed: the manager withdraws at process exit, after the
    // function-level statics made later than its static reference have gone.
    static auto *mutex = new QMutex;
    return *mutex;
}

QPointer<QObject> &relayReference()
{
    static auto *relay = new QPointer<QObject>;
    return *relay;
}

} // namespace

void setPluginsManagerToConnect(QObject *relay)
{
    QMutexLocker lock(&relayMutex());
    relayReference() = relay;
}

void withdrawPluginsManagerToConnect(QObject *relay)
{
    QMutexLocker lock(&relayMutex());
    if (relayReference() == relay)
        relayReference() = nullptr;
}

QObject *getPluginsManagerToConnect()
{
    QObject *relay = nullptr;
    {
        QMutexLocker lock(&relayMutex());
        relay = relayReference().data();
    }
    if (!relay) {
        D_STATIC_LOG(critical) << "ERROR: Failure to get the plugin manager interface";
        return nullptr;
    }
    if (!qobject_cast<IMessenger *>(relay)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to get the plugin manager instance";
        return nullptr;
    }
    return relay;
}
