#include "d_bus_observer.h"

#include "d_bus_relay.h"
#include "d_utilities_log.h"

DBusObserver::DBusObserver(const QUuid &observedId, QObject *parent)
    : QObject(parent)
    , m_observedId(observedId)
{
    setObjectName(QStringLiteral("DBusObserver"));
}

bool DBusObserver::connectToBus()
{
    // A second connection would report every Command twice.
    if (m_connection)
        return true;
    QObject *manager = getPluginsManagerToConnect();
    if (!manager) {
        D_PLAIN_LOG(warning) << "DBusObserver: cannot get DPluginsManager instance";
        return false;
    }
    static const int messageType = qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    Q_UNUSED(messageType)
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
    const QString code = message.value(QStringLiteral("code")).toString();
    if (code.isEmpty())
        return;
    emit commandObserved(src, code, message.value(QStringLiteral("data")).toMap());
}
