#include "bus_relay.h"

#include <d_bus_relay.h>
#include <d_utilities_log.h>

#include <QMutexLocker>

namespace StationTest {

BusRelay::BusRelay(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("PluginsManager"));
}

QString BusRelay::endpointName(const QUuid &endpoint) const
{
    QMutexLocker lock(&m_mutex);
    return m_endpointNames.value(endpoint);
}

QList<BusMessage> BusRelay::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

QList<BusMessage> BusRelay::received(IMessenger::EnMessageType type, const QUuid &dst) const
{
    return filterMessages(received(), type, dst);
}

void BusRelay::clear()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

void BusRelay::sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                 IMessenger::EnMessageType msgType, const QVariantMap &message)
{
    {
        QMutexLocker lock(&m_mutex);
        m_received.append({ msgId, src, dst, msgType, message });
        if (msgType == HelloWord)
            m_endpointNames.insert(src, message.value(QStringLiteral("name")).toString());
    }
    const auto type = static_cast<unsigned int>(msgType);
    if (type <= Command) {
        emit sigSendMessage(msgId, src, dst, msgType, message);
    } else if (msgType != HelloWord) {
        D_LOG(critical) << "ERROR: Unmanaged message type =" << messageTypeName(msgType) << "(" << int(msgType)
                        << ")";
    }
}

ScopedBusRelay::ScopedBusRelay()
    : m_thread(new QThread)
    , m_relay(new BusRelay)
{
    m_thread->setObjectName(QStringLiteral("PluginsManager_Thread"));
    m_relay->moveToThread(m_thread);
    m_thread->start();
    setPluginsManagerToConnect(m_relay);
}

ScopedBusRelay::~ScopedBusRelay()
{
    setPluginsManagerToConnect(nullptr);
    m_thread->quit();
    m_thread->wait();
    delete m_relay;
    delete m_thread;
}

} // namespace StationTest
