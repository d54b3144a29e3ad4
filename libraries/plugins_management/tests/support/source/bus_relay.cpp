#include "bus_relay.h"

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_bus_routes.h>
#include <plugins_management/plugin/d_plugins_manager.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

namespace StationTest {

namespace {

QThread *s_managerThread = nullptr;

void stopManagerThread()
{
    if (!s_managerThread)
        return;
    s_managerThread->quit();
    s_managerThread->wait();
}

} // namespace

DPluginsManager *pluginsManagerOnThread()
{
    if (!getPluginsManager()) {
        // The thread outlives the application object's post routines only
        // as a stopped thread; the manager is deleted at process exit.
        s_managerThread = new QThread;
        DPluginsManager::createPluginsManager(s_managerThread);
        qAddPostRoutine(stopManagerThread);
    }
    return dynamic_cast<DPluginsManager *>(getPluginsManager().data());
}

BusRelay::BusRelay(DPluginsManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager ? manager : pluginsManagerOnThread())
{
    setObjectName(QStringLiteral("PluginsManagerTap"));
    // The manager behind routes what the tap hands it.
    DBusRoutes::markRelayRoutes(this);
    connect(m_manager, &DPluginsManager::sigSendMessage, this, &BusRelay::sigSendMessage, Qt::DirectConnection);
}

QString BusRelay::endpointName(const QUuid &endpoint) const
{
    const QString braced = endpoint.toString();
    const QString trace = m_manager->tracePlugin(endpoint);
    if (trace.size() <= braced.size() + 3)
        return QString();
    return trace.mid(braced.size() + 2, trace.size() - braced.size() - 3);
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
    }
    m_manager->sltReceiveMessage(msgId, src, dst, msgType, message);
}

ScopedBusRelay::ScopedBusRelay()
{
    DPluginsManager *manager = pluginsManagerOnThread();
    m_relay = new BusRelay(manager);
    m_relay->moveToThread(manager->thread());
    setPluginsManagerToConnect(m_relay);
}

ScopedBusRelay::~ScopedBusRelay()
{
    setPluginsManagerToConnect(nullptr);
    // The tap takes messages on the manager's thread: it goes there too.
    BusRelay *relay = m_relay;
    QMetaObject::invokeMethod(relay, [relay] { delete relay; }, Qt::BlockingQueuedConnection);
}

} // namespace StationTest
