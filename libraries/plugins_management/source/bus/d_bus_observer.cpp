/*
 * Watches the bus for Commands sent to one element and re-emits each as commandObserved, without
 * answering it. connectToBus() joins by one of two paths: a watcher entry in DBusRoutes when the
 * relay routes, or else a queued connection to the relay's signal. Both end in sltBusMessage(),
 * which does the filtering.
 */
#include <plugins_management/bus/d_bus_observer.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_bus_routes.h>
#include <utilities/logging/d_utilities_log.h>

DBusObserver::DBusObserver(const QUuid &observedId, QObject *parent)
    : QObject(parent)
    , m_observedId(observedId)
{
    setObjectName(QStringLiteral("DBusObserver"));
}

DBusObserver::~DBusObserver()
{
    // Withdrawn before the QObject base goes, because the route table holds a bare pointer. It
    // finds nothing to remove if the signal path was used.
    DBusRoutes::removeEndpoint(this);
}

bool DBusObserver::connectToBus()
{
    // A second connection would report every Command twice.
    if (m_connection || m_routed)
        return true;
    QObject *manager = getPluginsManagerToConnect();
    if (!manager) {
        D_PLAIN_LOG(warning) << "DBusObserver: cannot get DPluginsManager instance";
        return false;
    }
    // A queued connection copies its arguments by type name, so the enum must be registered under
    // the exact spelling used in the signature below.
    static const int messageType = qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    Q_UNUSED(messageType)
    // A routing relay hands over what is addressed to the observed id only,
    // instead of waking this thread for every message on the bus.
    if (DBusRoutes::routesEndpoints(manager)) {
        m_routed = DBusRoutes::addWatcher(m_observedId, this,
            [this](qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                   const QVariantMap &message) { sltBusMessage(msgId, src, dst, msgType, message); });
        if (!m_routed)
            D_PLAIN_LOG(warning) << "DBusObserver: failed to connect to bus";
        return m_routed;
    }
    m_connection = connect(manager,
        SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)), this,
        SLOT(sltBusMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)), Qt::QueuedConnection);
    if (!m_connection) {
        D_PLAIN_LOG(warning) << "DBusObserver: failed to connect to bus";
        return false;
    }
    return true;
}

void DBusObserver::sltBusMessage(
    qulonglong msgId, QUuid src, QUuid dst, IMessenger::EnMessageType msgType, QVariantMap message)
{
    Q_UNUSED(msgId)
    if (dst != m_observedId || msgType != IMessenger::Command)
        return;
    // A Command without a code is dropped, while one without data is still reported, with an empty
    // map.
    const QString code = message.value(QStringLiteral("code")).toString();
    if (code.isEmpty())
        return;
    emit commandObserved(src, code, message.value(QStringLiteral("data")).toMap());
}
