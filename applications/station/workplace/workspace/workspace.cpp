/*
 * Builds the workspace and its private data, and passes the public calls on to the helper that
 * does the work: loader, queries, connector, commands, locker, editor, store, gpio or identity.
 * The helpers share one WorkspacePrivate and reach each other and the models through it. The
 * constructor creates models and timer first, then the messenger, then the instruction runner that
 * needs the messenger; a failure on the bus leaves the later parts unset. The slots at the end
 * carry plugin, timer and runner events to the loader, the connector and the gpio helper.
 */
#include <station/workplace/workspace/workspace.h>

#include <station/workplace/workspace/workspace_p.h>

#include <configuration/d_be_configuration.h>
#include <station/common/d_notification_item.h>
#include <utilities/logging/d_utilities_log.h>
#include <device/device.h>
#include <tool/tool.h>

#include <QQmlEngine>

// The ids are built during static initialisation, so static objects of other source files must not
// read them in their own constructors. They are compared for equality, as isCameraPositioningTool
// does with a tool's plgId, so a changed digit silently ends the match.
const QUuid Workspace::c_workspaceId(QStringLiteral("{7a89fc8e-6b12-42ca-8da3-1afdec0011e1}"));
const QUuid Workspace::c_rootPluginId(QStringLiteral("{97186712-18e4-473b-83d5-e5ec093d4fb1}"));
const QUuid Workspace::c_endPluginId(QStringLiteral("{2f47fd92-9ad7-4df2-94ef-97bb5ed40c8e}"));
const QUuid Workspace::c_gpioToolPluginId(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));
const QUuid Workspace::c_onBoardGpioPluginId(QStringLiteral("{d387a4f6-109d-4dda-831b-10bd179398b4}"));
const QUuid Workspace::c_positioningArmPluginId(QStringLiteral("{c2f2445a-5a0f-43cf-b0ec-45ca45bbd2ae}"));
const QUuid Workspace::c_nutrunnerPluginId(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"));
const QUuid Workspace::c_riveterPluginId(QStringLiteral("{9309ef4e-d324-4409-b77d-a7ef2d8537fd}"));
const QUuid Workspace::c_artPositioningPluginId(QStringLiteral("{24564093-4d6f-4b90-8ad2-ec7597dca31d}"));

// The helpers receive *this while it is still being built, so their constructors may keep the
// reference but not use what is behind it. Models, timer and messenger are filled in later by the
// Workspace constructor.
WorkspacePrivate::WorkspacePrivate(Workspace *q, QSharedPointer<QJsonObject> mainConfig)
    : q(q)
    , mainConfig(std::move(mainConfig))
    , loader(*this)
    , queries(*this)
    , connector(*this)
    , commands(*this)
    , locker(*this)
    , editor(*this)
    , store(*this)
    , gpio(*this)
    , identity(*this)
{
}

WorkspacePrivate::~WorkspacePrivate()
{
    // These two models have no Qt parent and are marked as C++ owned for QML, so nothing else
    // deletes them. The notifications and the loading timer are children of the workspace and must
    // not be deleted here.
    delete devices;
    delete tools;
}

QSharedPointer<Tool> WorkspacePrivate::toolById(const QUuid &objectId) const
{
    // Searches from the front, so the first of two tools with the same id is returned, whereas the
    // id lookups in TopologyQueries return the last. Empty entries are skipped.
    for (const auto &tool : tools->m_items) {
        if (tool && tool->objId == objectId)
            return tool;
    }
    return {};
}

QSharedPointer<Device> WorkspacePrivate::deviceById(const QUuid &objectId) const
{
    // Null when no device has the id; empty entries are skipped, so a null id does not match them.
    for (const auto &device : devices->m_items) {
        if (device && device->objId == objectId)
            return device;
    }
    return {};
}

// Always leaves an object whose models, notifications and timer exist, even when the bus cannot be
// reached. In that case the constructor returns early and instructionRunner stays null, which is
// why users such as disconnectTools test it before use. mainConfig is copied into the private
// data, not moved, because it is tested again below.
Workspace::Workspace(QObject *parent, QSharedPointer<QJsonObject> mainConfig)
    : QObject(parent)
    , d(new WorkspacePrivate(this, mainConfig))
{
    // Without a main configuration the load already counts as failed, before anything has been
    // read.
    d->loadingOk = !mainConfig.isNull();
    // The device and tool models are shared with QML without a Qt parent;
    // the workspace deletes them itself. QML would take a parentless object
    // handed to it for its own and delete it too.
    d->devices = new OLM_Device();
    d->tools = new OLM_Tool();
    // Has to happen before QML gets hold of the models; an explicit ownership is not changed by
    // handing them over later.
    QQmlEngine::setObjectOwnership(d->devices, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(d->tools, QQmlEngine::CppOwnership);
    d->notifications = new OLM_DNotificationItem(this);
    d->configuration = DBeConfiguration::getInstance();
    // The loading time-out is armed whatever becomes of the bus below, so
    // that a load is always reported.
    d->loadingTimer = new QTimer(this);
    // In milliseconds. The timer fires once per start, and it is not started in this constructor.
    d->loadingTimer->setInterval(2000);
    d->loadingTimer->setSingleShot(true);
    connect(d->loadingTimer, &QTimer::timeout, this, &Workspace::sltLoadingTimeout);
    // The name must be set before the messenger is created, since objectName() is passed to it
    // below.
    setObjectName(QStringLiteral("Workspace"));

    // Reports the failure but does not end the constructor; the return after each call does that.
    const auto fail = [this] { D_LOG(critical) << "ERROR: Failure to create workspace correctly"; };
    d->messenger = DMessenger::createAndInitMessenger(objectName(), c_workspaceId, this);
    if (!d->messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        fail();
        return;
    }
    // After a failure here the messenger exists but the runner does not, so a messenger that is
    // set does not prove that instructions can be run.
    if (!d->messenger->connectToManager()) {
        fail();
        return;
    }
    d->instructionRunner = new DInstructionRunner(d->messenger, this);
    if (!d->instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to allocate the instructionRunner pointer";
        fail();
        return;
    }
    // The runner's report reaches the connector through this slot, also for instructions stopped
    // by disconnectTools. That is why reconnecting is switched off there before the first stop.
    connect(d->instructionRunner, &DInstructionRunner::instructionDeleted, this, &Workspace::sltInstructionDeleted);
    // No return is needed, as this is the last step: the bus parts stay usable, and the missing
    // configuration shows in the log and in loadingOk.
    if (!mainConfig)
        fail();
}

Workspace::~Workspace()
{
    // The runner works on the messenger, so it goes first. Left to the parent, it would be deleted
    // in the QObject destructor, after the messenger is gone.
    if (d->instructionRunner)
        delete d->instructionRunner.data();
    d->messenger.reset();
}

// Must run before QML that imports App 1.0 is loaded. The guard makes repeated calls harmless, but
// it is a plain flag without a lock, so the calls belong on one thread.
void Workspace::registerClass()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const QString reason = QStringLiteral("interface");
    qmlRegisterType<Device>("App", 1, 0, "Device");
    // Uncreatable types can be named in QML and used through pointers from C++, but not
    // instantiated; the reason text appears in the error of an attempt.
    qmlRegisterUncreatableType<OLM_Device>("App", 1, 0, "ListModel_Device", reason);
    qmlRegisterUncreatableType<OLM_DNotificationItem>("App", 1, 0, "ListModel_DNotificationItem", reason);
    qmlRegisterType<Tool>("App", 1, 0, "Tool");
    qmlRegisterUncreatableType<OLM_Tool>("App", 1, 0, "ListModel_Tool", reason);
    qmlRegisterUncreatableType<Workspace>("App", 1, 0, "Workspace", reason);
}

bool Workspace::initialize(const QString &elementsFilePath) { return d->loader.initialize(elementsFilePath); }
bool Workspace::loadConfiguration() { return d->loader.loadConfiguration(); }
// Also the closing step of unloadAll, which calls it through the workspace after the elements have
// been removed.
void Workspace::resetWorkspace() { d->loader.resetWorkspace(); }
bool Workspace::buildLinksInstances(QSharedPointer<Element> element) { return d->loader.buildLinksInstances(element); }
// TopologyStore::saveSettings calls this for each non-null element and hands the result to the
// element's save.
QJsonObject Workspace::getPuginDefaultConfig(const QUuid &pluginId) const
{
    return d->loader.getPuginDefaultConfig(pluginId);
}
// Works on its two arguments alone: the loader's function is static, so no state of this workspace
// is read or changed.
QJsonArray Workspace::mergeDriverParameters(const QJsonArray &current, const QJsonArray &declared)
{
    return StationWorkspace::TopologyLoader::mergeDriverParameters(current, declared);
}
// Empty once unloadAll has run, and saveSettings then writes nothing.
QString Workspace::getCurrentElementsFilePath() const { return d->elementsFilePath; }
bool Workspace::initLinkedPlugins() { return d->loader.initLinkedPlugins(); }
void Workspace::orderPluginsByName() { d->loader.orderPluginsByName(); }

void Workspace::connectDevices() { d->connector.connectDevices(); }
bool Workspace::connectDevice(const QUuid &objectId) { return d->connector.connectDevice(objectId); }
bool Workspace::setConnected(const QUuid &objectId, bool connected)
{
    return d->connector.setConnected(objectId, connected);
}
bool Workspace::setInitFinished(const QUuid &objectId) { return d->connector.setInitFinished(objectId); }
void Workspace::setItemLoadingStatus(const QUuid &objectId, bool loading)
{
    d->connector.setItemLoadingStatus(objectId, loading);
}

void Workspace::saveSettings() { d->store.saveSettings(); }
void Workspace::unloadAll() { d->store.unloadAll(); }
void Workspace::disconnectTools() { d->store.disconnectTools(); }
int Workspace::lockTools() { return d->locker.lockTools(); }
// Stores the flag and nothing more; no signal is sent from here.
void Workspace::updateMainMenuStatus(bool active) { d->mainMenuActive = active; }

OLM_Device *Workspace::devicesModel() const { return d->devices; }
OLM_Tool *Workspace::toolsModel() const { return d->tools; }
OLM_DNotificationItem *Workspace::notificationsModel() const { return d->notifications; }
// Null for an unknown id, and also for an id whose stored element is null, so test the result
// before use.
QSharedPointer<Element> Workspace::element(const QUuid &objectId) const { return d->elements.value(objectId); }
// Returns a list of its own, so a caller may add or remove elements while going through it.
QList<QUuid> Workspace::elementIds() const { return d->elements.keys(); }

// The map is a copy but its elements are shared: inserting into the result does not touch the
// workspace, while changing an element does.
QMap<QString, QSharedPointer<Element>> Workspace::driverElements() const { return d->driverElements; }

void Workspace::addDevice(const QString &pluginId, const QString &linkPluginId, const QString &reference,
                          const QString &opType, const QString &opRev)
{
    d->editor.addDevice(pluginId, linkPluginId, reference, opType, opRev);
}
void Workspace::addTool(const QString &pluginId, const QString &deviceUid, const QString &reference)
{
    d->editor.addTool(pluginId, deviceUid, reference);
}
// Both arrays are passed on by reference, so what the editor writes into them reaches the caller's
// own arrays.
void Workspace::createChannelsForGpio(const QSharedPointer<Element> &device, QJsonArray &channels, QJsonArray &links)
{
    StationWorkspace::TopologyEditor::createChannelsForGpio(device, channels, links);
}
QString Workspace::generateUniqueRef(const QString &reference) const { return d->editor.generateUniqueRef(reference); }
void Workspace::updatePluginParameters(const QUuid &objectId, const QVariantMap &values)
{
    d->editor.updatePluginParameters(objectId, values);
}
// The flag is passed on as it is; unloadAll gives true when it asks the editor directly, because
// there the on-board device has to go too.
bool Workspace::deleteDevice(const QString &objectId, bool allowOnBoardGpioDevice)
{
    return d->editor.deleteDevice(objectId, allowOnBoardGpioDevice);
}
bool Workspace::deleteTool(const QString &objectId, bool deleteEmptiedDevice)
{
    return d->editor.deleteTool(objectId, deleteEmptiedDevice);
}

bool Workspace::sendCommandTo(const QString &command, const QUuid &target, const QVariantMap &parameters)
{
    return d->commands.sendCommandTo(command, target, parameters);
}
bool Workspace::checkToolConnectionStatus(const QUuid &objectId) const
{
    return d->commands.checkToolConnectionStatus(objectId);
}
bool Workspace::isInternalGpioToolConnected() const { return d->commands.isInternalGpioToolConnected(); }
bool Workspace::hasToolCommandName(const QUuid &toolId, const QString &commandName) const
{
    return d->commands.hasToolCommandName(toolId, commandName);
}
void Workspace::sendGpioValue(const QUuid &toolId, const QString &channel, bool state)
{
    d->commands.sendGpioValue(toolId, channel, state);
}

QStringList Workspace::getInternalGpio(const QString &kind) const { return d->gpio.getInternalGpio(kind); }
QVariantList Workspace::getInternalGpioLaunchInputs() const { return d->gpio.getInternalGpioLaunchInputs(); }
void Workspace::setGpioListener(bool enable) { d->gpio.setGpioListener(enable); }

// Call it for type -1 as well, since getToolsList falls back to that list for types that have
// none.
void Workspace::initToolsList(int toolType) { d->queries.initToolsList(toolType); }
OLM_Tool *Workspace::getToolsList(int toolType, bool backupOnly) const
{
    return d->queries.getToolsList(toolType, backupOnly);
}
QJsonValue Workspace::getDeviceParameter(const QString &deviceId, const QString &key) const
{
    return d->queries.getDeviceParameter(deviceId, key);
}
// Finds the tool by its name, while getDeviceParameter above takes an object id. Both give a null
// value when the item or the key is missing.
QJsonValue Workspace::getToolParameter(const QString &toolName, const QString &key) const
{
    return d->queries.getToolParameter(toolName, key);
}
QUuid Workspace::getToolPluginId(const QString &toolName) const { return d->queries.getToolPluginId(toolName); }
bool Workspace::isCameraPositioningTool(const QString &toolName) const
{
    return d->queries.isCameraPositioningTool(toolName);
}
// Gives an empty string for an unknown id, which looks the same as a tool without a name.
QString Workspace::getToolNameByid(const QUuid &objectId) const { return d->queries.getToolNameByid(objectId); }
QUuid Workspace::getPluginIdByToolId(const QUuid &objectId) const { return d->queries.getPluginIdByToolId(objectId); }
bool Workspace::isToolChannelLinked(const QString &toolName, const QString &channelId) const
{
    return d->queries.isToolChannelLinked(toolName, channelId);
}
QStringList Workspace::getLinkedToolsToDevice(const QUuid &deviceId) const
{
    return d->queries.getLinkedToolsToDevice(deviceId);
}
QStringList Workspace::getAvailableDevices() const { return d->queries.getAvailableDevices(); }
QStringList Workspace::getAvailableTools() const { return d->queries.getAvailableTools(); }

void Workspace::sendGetInfoForIdentityCheck(const QUuid &objectId)
{
    d->identity.sendGetInfoForIdentityCheck(objectId);
}
void Workspace::recheckAllHardwareIdentities() { d->identity.recheckAllHardwareIdentities(); }
// The listener follows the sequencer's availability by the same call as setGpioListener, so
// whichever of the two comes last decides.
void Workspace::sltSequencerAvailableChanged(bool isAvailable) { d->gpio.setGpioListener(isAvailable); }

// Failed builds have to be passed on too: the loader starts the initialisation chain when no build
// is pending, even if the last report was a failure.
void Workspace::sltPluginInstanceBuilt(const QUuid &objectId, const pDElement &element, bool doneOk)
{
    d->loader.pluginInstanceBuilt(objectId, element, doneOk);
}
void Workspace::sltPluginInstanceDeleted(const QUuid &objectId) { d->loader.pluginInstanceDeleted(objectId); }
// Carries the answer for one instance to the loader, which has a single initialisation outstanding
// at a time and needs this report to go on to the next.
void Workspace::sltInitNextLinkedPlugin(const QUuid &objectId, bool doneOk)
{
    d->loader.initNextLinkedPlugin(objectId, doneOk);
}
void Workspace::sltInitPluginsDone(bool doneOk) { d->loader.initPluginsDone(doneOk); }
// Target of the single-shot timer set up in the constructor, by which a load that does not end in
// time is still reported.
void Workspace::sltLoadingTimeout() { d->loader.loadingTimeout(); }
void Workspace::sltPluginConnectionChanged(const QUuid &objectId, bool isConnected)
{
    d->connector.pluginConnectionChanged(objectId, isConnected);
}
void Workspace::sltPluginConnectionError(const QUuid &objectId) { d->connector.pluginConnectionError(objectId); }
// Both ids go on unchanged; the connector decides what the end of an instruction means for a
// connection.
void Workspace::sltInstructionDeleted(qulonglong instructionId, qulonglong orderId)
{
    d->connector.instructionDeleted(instructionId, orderId);
}
