#include <station/workplace/workspace/device_connector.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <station/common/d_notification_item.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>
#include <device/device.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <tool/tool.h>

#include <QTimer>

namespace StationWorkspace {

namespace {

const QString c_deviceGlyph = QStringLiteral("icon-wrench-hammer");
const QString c_connectInstruction = QStringLiteral("connect");
const QString c_initInstruction = QStringLiteral("init");
constexpr int c_initTimeoutMs = 60000;

} // namespace

DeviceConnector::~DeviceConnector()
{
    qDeleteAll(m_reconnections);
}

int DeviceConnector::reconnectionInterval()
{
    const int milliseconds = Workspace::ReconnectionIntervalTiming.ms();
    return milliseconds > 0 ? milliseconds : Workspace::ReconnectionIntervalTiming.defaultValue();
}

void DeviceConnector::stopReconnecting()
{
    m_reconnecting = false;
    const QList<QUuid> devices = m_reconnections.keys();
    qDeleteAll(m_reconnections);
    m_reconnections.clear();
    for (const QUuid &deviceId : devices)
        showTrying(deviceId);
}

void DeviceConnector::showTrying(const QUuid &deviceId)
{
    const auto position = d.notificationIndex.constFind(deviceId);
    if (position == d.notificationIndex.constEnd())
        return;
    const QList<QSharedPointer<DNotificationItem>> &items = d.notifications->m_items;
    if (position.value() < 0 || position.value() >= items.size() || !items.at(position.value()))
        return;
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    const pDElement record = manager ? manager->getElement(deviceId) : pDElement();
    const bool trying = record && !record->isConnected()
        && (m_reconnections.contains(deviceId) || d.connectInstructions.value(deviceId) != 0);
    //% "trying to connect"
    items.at(position.value())->setItemInfo(trying ? qtTrId("Workspace_trying_to_connect") : QString());
}

void DeviceConnector::reconnectLater(const QUuid &deviceId)
{
    if (!m_reconnecting || !d.deviceById(deviceId))
        return;
    QTimer *&timer = m_reconnections[deviceId];
    if (!timer) {
        timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, d.q, [this, deviceId] { reconnect(deviceId); });
    }
    if (!timer->isActive())
        timer->start(reconnectionInterval());
    showTrying(deviceId);
}

void DeviceConnector::attemptFailed(const QUuid &deviceId)
{
    if (!m_reconnecting)
        return;
    const QSharedPointer<Device> device = d.deviceById(deviceId);
    if (!device)
        return;
    D_LOG(info).noquote() << "[-- << WORKSPACE >> --] : The device" << device->name << deviceId.toString()
                          << "could not be connected: trying again in" << reconnectionInterval() << "ms";
    reconnectLater(deviceId);
}

void DeviceConnector::forgetReconnection(const QUuid &deviceId)
{
    delete m_reconnections.take(deviceId);
    showTrying(deviceId);
}

void DeviceConnector::reconnect(const QUuid &deviceId)
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    const pDElement record = manager ? manager->getElement(deviceId) : pDElement();
    if (!m_reconnecting || !record || !d.deviceById(deviceId) || record->isConnected()) {
        forgetReconnection(deviceId);
        return;
    }
    D_LOG(debug) << "[-- << WORKSPACE >> --] : The device" << deviceId << "lost its link: connecting it again";
    if (!connectDevice(deviceId))
        reconnectLater(deviceId);
}

void DeviceConnector::connectDevices()
{
    if (PreConfiguration::isEditorOnly()) {
        // An editor drives no hardware: the station is ready as it stands.
        emit d.q->sigInitToolsDone(true);
        d.gpio.setGpioListener(true);
        return;
    }
    if (!getPluginsManager()) {
        D_LOG(critical) << "Workspace::connectDevices: plugins manager is null";
        return;
    }
    auto *manager = qobject_cast<DPluginsManager *>(getPluginsManagerToConnect());
    if (!manager) {
        D_LOG(critical) << "ERROR: Failure to get plugins manager pointer";
        return;
    }

    // The slots are the workspace's private ones, reached by name; unique,
    // since every chain that ends well comes through here.
    const auto unique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    QObject::connect(manager, SIGNAL(sigPluginConnectionChanged(QUuid, bool)), d.q,
                     SLOT(sltPluginConnectionChanged(QUuid, bool)), unique);
    QObject::connect(manager, SIGNAL(sigPluginConnectionError(QUuid)), d.q, SLOT(sltPluginConnectionError(QUuid)),
                     unique);

    d.notifications->clear();
    d.notificationIndex.clear();
    const QList<QSharedPointer<Device>> devices = d.devices->m_items;
    for (const QSharedPointer<Device> &device : devices) {
        if (!device) {
            D_LOG(critical) << "Workspace::onBoardStart: device is null in m_devices";
            continue;
        }
        d.notificationIndex.insert(device->objId, d.notifications->m_items.size());
        auto item = QSharedPointer<DNotificationItem>::create(device->objId, device->name, c_deviceGlyph);
        item->setIsActive(true);
        // A chain that runs again (after an addition) finds devices that are up already.
        if (const pDElement record = getPluginsManager()->getElement(device->objId))
            item->setIsConnected(record->isConnected());
        QObject::connect(manager, &DPluginsManager::sigPluginConnectionChanged, item.data(),
                         &DNotificationItem::sltConnectionChanged, Qt::UniqueConnection);
        QObject::connect(manager, &DPluginsManager::sigPluginConnectionError, item.data(),
                         &DNotificationItem::sltConnectionError, Qt::UniqueConnection);
        d.notifications->append(item);
        connectDevice(device->objId);
    }
    emit d.q->notificationsChanged();
}

void DeviceConnector::findInternalGpioTool()
{
    d.internalGpioToolId = QUuid();
    for (const QSharedPointer<Tool> &tool : d.tools->m_items) {
        if (!tool || tool->plgId != Workspace::c_gpioToolPluginId)
            continue;
        const QSharedPointer<Device> device = d.deviceById(tool->getParentUuid());
        if (!device || device->plgId != Workspace::c_onBoardGpioPluginId)
            continue;
        d.internalGpioToolId = tool->objId;
        emit d.q->sigInternalGpioToolConnectionChanged(d.commands.isInternalGpioToolConnected());
        return;
    }
}

bool DeviceConnector::connectDevice(const QUuid &objectId)
{
    if (objectId.isNull()) {
        D_LOG(critical) << "ERROR: Failure to get objectId :" << objectId;
        return false;
    }
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager) {
        D_LOG(critical) << "Workspace::connectDevice: plugins manager is null";
        return false;
    }
    pDElement record = manager->getElement(objectId);
    if (!record) {
        D_LOG(critical) << "ERROR: Failure to get Element with objectId :" << objectId;
        return false;
    }
    if (record->pluginType() != IPlugin::Device) {
        // A tool is connected through its device.
        const QList<pDElement> lowers = record->lowerElts();
        if (!lowers.isEmpty()) {
            const pDElement lower = lowers.first();
            if (!lower) {
                D_LOG(critical) << "Workspace::connectDevice: first lower element is null";
                return false;
            }
            record = manager->getElement(lower->objectId());
            if (!record) {
                D_LOG(critical) << "ERROR: Failure to get Element with objectId :" << lower->objectId();
                return false;
            }
        }
    }
    if (record->isConnected()) {
        emit d.q->connectedChanged(objectId, true);
        return false;
    }
    if (!d.instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get the instructionRunner pointer";
        return false;
    }
    const QUuid deviceId = record->objectId();
    // One attempt per device at a time: an earlier attempt still running at
    // the device (one made while the peer was down, or one answered "not
    // connected" and forgotten since) would otherwise end later with a
    // disconnection report that tears down the link this one makes. The
    // runner ignores the stop of an attempt that has ended already.
    if (const qulonglong earlier = d.latestConnectInstructions.value(deviceId))
        d.instructionRunner->stopTheInstruction(earlier);
    if (d.connectInstructions.contains(deviceId))
        forgetConnectInstruction(deviceId);
    const qulonglong instructionId = d.commands.sendAnInstruction(
        deviceId, c_connectInstruction, {},
        DReplyCallback(d.q, [this](qulonglong id, const QVariantMap &reply) { return rplDeviceConnection(id, reply); }),
        -1,
        DErrorCallback(d.q, [this](qulonglong id, IMessenger::EnErrorCode code, const QVariantMap &data) {
            return eCbDeviceConnection(id, code, data);
        }));
    if (instructionId == 0) {
        D_LOG(critical) << "ERROR: Failure to send the instruction";
        return false;
    }
    d.connectInstructions.insert(deviceId, instructionId);
    d.latestConnectInstructions.insert(deviceId, instructionId);
    setItemLoadingStatus(objectId, true);
    showTrying(deviceId);
    return true;
}

bool DeviceConnector::setConnected(const QUuid &objectId, bool connected)
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager) {
        D_LOG(critical) << "Workspace::setConnected: plugins manager is null";
        return false;
    }
    const pDElement record = manager->getElement(objectId);
    if (!record) {
        D_LOG(critical) << "WARNING: Failure to set connection state of the unknown element" << objectId;
        return false;
    }
    if (record->isConnected() == connected)
        return false;
    record->setConnected(connected);
    updateDeviceView(objectId, connected);
    showTrying(objectId);
    emit d.q->connectedChanged(objectId, connected);
    return connected;
}

bool DeviceConnector::setInitFinished(const QUuid &objectId)
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager)
        return false;
    const pDElement record = manager->getElement(objectId);
    if (!record)
        return false;
    record->setInitDone();
    return true;
}

void DeviceConnector::setItemLoadingStatus(const QUuid &objectId, bool loading)
{
    const auto position = d.notificationIndex.constFind(objectId);
    if (position == d.notificationIndex.constEnd())
        return;
    const QList<QSharedPointer<DNotificationItem>> &items = d.notifications->m_items;
    if (position.value() < 0 || position.value() >= items.size() || !items.at(position.value()))
        return;
    items.at(position.value())->setIsLoading(loading);
}

void DeviceConnector::pluginConnectionChanged(const QUuid &objectId, bool isConnected)
{
    if (!d.instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get workspace instruction runner pointer";
        return;
    }
    updateDeviceView(objectId, isConnected);
    showTrying(objectId);
    emit d.q->sigDeviceConnectionChanged(objectId, isConnected);
    if (!d.internalGpioToolId.isNull() && d.internalGpioToolId == objectId)
        emit d.q->sigInternalGpioToolConnectionChanged(isConnected);

    const qulonglong connectId = d.connectInstructions.value(objectId);
    if (isConnected)
        m_linksReportedUp.insert(objectId);
    else
        m_linksReportedUp.remove(objectId);
    if (isConnected) {
        forgetReconnection(objectId);
        if (connectId != 0)
            d.linkedConnectInstructions.insert(connectId);
        // An "init" still open from the instance's earlier link is that link's:
        // its answer, if one ever comes, says nothing of this one, and left in
        // the set it would hold the readiness back until its time-out.
        forgetInitOf(objectId);
        // A tool's initialisation may connect it over Bluetooth first: its
        // steps get the time that takes, within the time-out given here.
        const qulonglong instructionId = d.commands.sendAnInstruction(
            objectId, c_initInstruction, {{QStringLiteral("replyTimeout"), c_initTimeoutMs}},
            DReplyCallback(d.q, [this](qulonglong id, const QVariantMap &reply) { return rplToolInit(id, reply); }),
            c_initTimeoutMs,
            DErrorCallback(d.q, [this](qulonglong id, IMessenger::EnErrorCode code, const QVariantMap &data) {
                return eCbToolInit(id, code, data);
            }));
        // Nothing was sent: no entry, or the set could never be completed.
        if (instructionId == 0)
            D_LOG(critical) << "ERROR: Failure to send INIT instruction to objectId =" << objectId;
        else
            d.initInstructions.insert(instructionId, objectId);
        d.identity.sendGetInfoForIdentityCheck(objectId);
        return;
    }

    // A recorded attempt that has not made its link yet is a newer one than
    // the link that went (the operator's reconnection stops the earlier
    // attempt, and the device lets that link go): it keeps running.
    if (connectId != 0 && !d.linkedConnectInstructions.contains(connectId))
        return;
    if (connectId != 0) {
        d.instructionRunner->stopTheInstruction(connectId);
        // The link this attempt made is gone: it is brought back.
        reconnectLater(objectId);
    }
    pluginConnectionError(objectId);
}

void DeviceConnector::pluginConnectionError(const QUuid &objectId)
{
    m_linksReportedUp.remove(objectId);
    if (d.connectInstructions.contains(objectId))
        forgetConnectInstruction(objectId);
    setItemLoadingStatus(objectId, false);
}

void DeviceConnector::instructionDeleted(qulonglong instructionId, qulonglong orderId)
{
    QUuid objectId;
    for (qulonglong id : {instructionId, orderId}) {
        if (id == 0)
            continue;
        objectId = d.connectInstructions.key(id);
        if (!objectId.isNull())
            break;
    }
    d.linkedConnectInstructions.remove(instructionId);
    if (!objectId.isNull() && !d.elements.contains(objectId)) {
        d.linkedConnectInstructions.remove(d.connectInstructions.value(objectId));
        d.connectInstructions.remove(objectId);
        d.latestConnectInstructions.remove(objectId);
    }
    // The runner has let the attempt go: there is nothing left to stop.
    for (auto entry = d.latestConnectInstructions.begin(); entry != d.latestConnectInstructions.end();) {
        if (instructionId != 0 && entry.value() == instructionId)
            entry = d.latestConnectInstructions.erase(entry);
        else
            ++entry;
    }
}

bool DeviceConnector::rplDeviceConnection(qulonglong instructionId, const QVariantMap &reply)
{
    const QUuid deviceId = deviceOfConnectInstruction(instructionId);
    if (deviceId.isNull()) {
        // A forgotten attempt of a device is ignored but kept open, so
        // that the device's next attempt can still stop it.
        return instructionId != 0 && !d.latestConnectInstructions.key(instructionId).isNull();
    }
    const bool connected = reply.value(QStringLiteral("connected")).toBool();
    if (connected && !m_linksReportedUp.contains(deviceId)) {
        // The instance says its link is not up (it went before this reply
        // was heard, or is not reported yet): the attempt keeps running, and
        // the instance's own report marks the device when the link is there.
        D_LOG(debug) << "[-- << WORKSPACE >> --] : The device" << deviceId
                    << "answered connected while its instance reports no link: waiting for its report";
        return true;
    }
    if (connected) {
        // A device whose link came back under the same instance reports no
        // change of its own: the reply of the current attempt is then the
        // only word that it is up.
        setConnected(deviceId, true);
        d.linkedConnectInstructions.insert(instructionId);
        setItemLoadingStatus(deviceId, false);
    } else {
        setConnected(deviceId, false);
        // The attempt is over: the item stops saying that one runs.
        setItemLoadingStatus(deviceId, false);
        // Whether its link went or never came (a controller switched on
        // after the station), the device is tried again. Planned before the
        // attempt is forgotten, so that the item keeps saying it is tried.
        attemptFailed(deviceId);
        forgetConnectInstruction(deviceId); // later replies of this attempt are ignored
    }
    return true;
}

bool DeviceConnector::eCbDeviceConnection(qulonglong instructionId, IMessenger::EnErrorCode errorCode,
                                          const QVariantMap &errorData)
{
    const QUuid deviceId = deviceOfConnectInstruction(instructionId);
    if (!deviceId.isNull()) {
        setConnected(deviceId, false);
        setItemLoadingStatus(deviceId, false);
        attemptFailed(deviceId);
        // The attempt is over; there is nothing left to stop.
        forgetConnectInstruction(deviceId);
        if (d.latestConnectInstructions.value(deviceId) == instructionId)
            d.latestConnectInstructions.remove(deviceId);
    }
    D_LOG(critical) << "ERROR: [-- << WORKSPACE >> --] : Device connection failure : objectId =" << deviceId
                    << ", instructionId =" << instructionId << ", errorCode =" << errorCode
                    << ", errorData =" << convVariantMapToString(errorData);
    return true;
}

bool DeviceConnector::rplToolInit(qulonglong instructionId, const QVariantMap &reply)
{
    const auto entry = d.initInstructions.find(instructionId);
    if (entry != d.initInstructions.end()) {
        const QUuid objectId = entry.value();
        d.initInstructions.erase(entry);
        setInitFinished(objectId);
        m_initAnswered = true;
        // Only the answer that empties the set reports: a stray reply must
        // not announce a readiness nothing changed.
        reportReadinessIfDone();
    }
    return reply.value(QStringLiteral("doneOk")).toBool();
}

bool DeviceConnector::eCbToolInit(qulonglong instructionId, IMessenger::EnErrorCode errorCode,
                                  const QVariantMap &errorData)
{
    // The failed entry goes: the instance is marked disconnected, and its
    // next connection sends a new "init" that can complete the set.
    const QUuid objectId = d.initInstructions.take(instructionId);
    if (!objectId.isNull()) {
        setConnected(objectId, false);
        // The instances answered before it are ready all the same (an
        // instance that went again at once, a step whose run was over): the
        // failed one, now marked disconnected, no longer holds them back.
        reportReadinessIfDone();
    }
    D_LOG(critical) << "ERROR: [-- << WORKSPACE >> --] : Tool initialization failure : objectId =" << objectId
                    << ", instructionId =" << instructionId << ", errorCode =" << errorCode
                    << ", errorData =" << convVariantMapToString(errorData);
    return true;
}

void DeviceConnector::forgetInitOf(const QUuid &objectId)
{
    for (auto entry = d.initInstructions.begin(); entry != d.initInstructions.end();) {
        if (entry.value() == objectId)
            entry = d.initInstructions.erase(entry);
        else
            ++entry;
    }
}

void DeviceConnector::reportReadinessIfDone()
{
    if (!d.initInstructions.isEmpty() || !m_initAnswered)
        return;
    m_initAnswered = false;
    emit d.q->sigInitToolsDone(true);
    d.gpio.setGpioListener(true);
}

void DeviceConnector::forgetConnectInstruction(const QUuid &deviceId)
{
    d.linkedConnectInstructions.remove(d.connectInstructions.value(deviceId));
    d.connectInstructions.insert(deviceId, 0);
    showTrying(deviceId);
}

QUuid DeviceConnector::deviceOfConnectInstruction(qulonglong instructionId) const
{
    if (instructionId == 0)
        return {};
    return d.connectInstructions.key(instructionId);
}

void DeviceConnector::updateDeviceView(const QUuid &objectId, bool connected)
{
    if (const QSharedPointer<Device> device = d.deviceById(objectId))
        device->setConnected(connected);
}

} // namespace StationWorkspace
