/*
 * Passes requests from QML to the current workspace and reports edits to the host as a
 * configuration change. The workspace is held by a guarded pointer that setWorkspace() replaces,
 * so methods that use it test it first and fall back to an empty answer. Lookups by object name go
 * to the weakly held plug-in manager instead. Both topology drawings run through drawTopology(),
 * which creates one shared editor on demand and queues the drawing itself. Registration is static:
 * the singleton factory looks up the served controller only when an engine asks for it.
 */
#include <station/workplace/workplace_controller.h>

#include <station/workplace/i_workplace_host.h>
#include <station/workplace/tools_model_query.h>

#include <station/workplace/detectors/be_serial_device_detector.h>
#include <station/workplace/detectors/be_usb_device_detector.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/workplace/workspace/workspace.h>

#include <QPointer>
#include <QQmlEngine>

#include <memory>
#include <mutex>

namespace {

const char *const c_moduleUri = "Station.Workplace";
const char *const c_singletonName = "WorkplaceController";

// What the engines get as the singleton; see registerQmlSingleton().
QPointer<QObject> &servedController()
{
    // The guarded pointer turns null when the served controller is destroyed, so an engine asking
    // later gets the factory's fallback instead of a dangling pointer.
    static QPointer<QObject> controller;
    return controller;
}

} // namespace

// Holds the controller's state. The engine, workspace and plug-in manager references notice when
// their objects are gone; the host is a plain pointer, which can be null but cannot detect
// destruction.
class WorkplaceControllerPrivate
{
public:
    WorkplaceControllerPrivate(WorkplaceController *controller, IWorkplaceHost *host, QQmlEngine *engine)
        : q(controller)
        , host(host)
        , engine(engine)
    {
    }

    void markChanged()
    {
        // The host is null in the controller that the QML factory makes for itself, so marking a
        // change then does nothing.
        if (host)
            host->markConfigurationChanged();
    }

    void drawTopology(const QString &graphName, bool readOnly);

    WorkplaceController *const q;
    IWorkplaceHost *const host;
    QPointer<QQmlEngine> engine;
    QPointer<Workspace> workspace;
    QWeakPointer<IPluginsManager> pluginsManager;
    std::unique_ptr<TopologyGraph> topologyEditor;
};

void WorkplaceControllerPrivate::drawTopology(const QString &graphName, bool readOnly)
{
    // Both graphs share this one editor, and the engine and the two paths are taken only when it
    // is first made.
    if (!topologyEditor) {
        topologyEditor = std::make_unique<TopologyGraph>(engine.data(), PreConfiguration::productsDatabaseFilePath(),
                                                         PreConfiguration::productIconesDirectoryPath());
    }
    // The pages ask from their Component.onCompleted, while a Loader still
    // holds the page apart from the window's object tree: the graph item is
    // only found once the loading has ended.
    QMetaObject::invokeMethod(
        q,
        [this, graphName, readOnly] {
            // The queued call has the controller as its context, so Qt drops it if the controller
            // is destroyed first and the captured pointer stays usable. The name and flag are
            // copies from the request, but the workspace is read now: if it was replaced in
            // between, the new one is drawn.
            if (topologyEditor)
                topologyEditor->initialize(workspace, graphName, readOnly);
        },
        Qt::QueuedConnection);
}

WorkplaceController::WorkplaceController(IWorkplaceHost *host, QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , d(new WorkplaceControllerPrivate(this, host, engine))
{
    setObjectName(QStringLiteral("WorkplaceController"));
}

// Defined here because QScopedPointer needs the complete private class to delete it, and the
// header only declares that class.
WorkplaceController::~WorkplaceController() = default;

void WorkplaceController::registerQmlType()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // The list models and items the answers carry.
        Workspace::registerClass();
        qmlRegisterSingletonType<WorkplaceController>(
            c_moduleUri, 1, 0, c_singletonName, [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                if (QObject *controller = servedController().data()) {
                    // QML takes ownership of an object returned by a singleton factory unless it
                    // is explicitly marked as C++ owned. Without this call the engine would delete
                    // the shared controller on its own shutdown. The fallback made below has no
                    // such mark and therefore belongs to the engine that asked.
                    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
                    return controller;
                }
                // A screen shown without a station: nothing to ask, every answer empty.
                return new WorkplaceController(nullptr, engine);
            });
    });
}

void WorkplaceController::registerQmlSingleton(QObject *controller)
{
    registerQmlType();
    // The factory reads this pointer on demand, so it may be set after the type is registered, and
    // a later call replaces it without registering again.
    servedController() = controller;
}

void WorkplaceController::setWorkspace(Workspace *workspace)
{
    // Setting the same workspace again emits nothing. This also covers passing null after the
    // workspace was destroyed: the guarded pointer is already null and destroyed() has already
    // announced the change.
    if (d->workspace == workspace)
        return;
    // Otherwise the later destruction of a replaced workspace would announce a change that does
    // not concern the current one.
    if (d->workspace)
        disconnect(d->workspace, &QObject::destroyed, this, &WorkplaceController::workspaceLoadedChanged);
    d->workspace = workspace;
    // Qt clears guarded pointers before it emits destroyed(), so listeners that read
    // workspaceLoaded() in response already get false.
    if (workspace)
        connect(workspace, &QObject::destroyed, this, &WorkplaceController::workspaceLoadedChanged);
    Q_EMIT workspaceLoadedChanged();
}

Workspace *WorkplaceController::workspace() const
{
    return d->workspace.data();
}

void WorkplaceController::setPluginsManager(const QWeakPointer<IPluginsManager> &pluginsManager)
{
    d->pluginsManager = pluginsManager;
}

bool WorkplaceController::workspaceLoaded() const
{
    return !d->workspace.isNull();
}

// --- Workspace and topology drawings ----------------------------------------

void WorkplaceController::reloadWorkspace()
{
    // Only the editor's profiles rebuild a workspace in place; a station restarts instead.
    if (d->host && d->host->reloadWorkspace())
        return;
    // Reached without a host as well as when the host returns false. The workspace pointer is not
    // consulted, so this line does not tell whether a workspace exists.
    D_LOG(info) << "WORKSPACE EMPTY, RELOADING NOT DONE";
}

void WorkplaceController::initializeTopologyGraph()
{
    d->drawTopology(QStringLiteral("graph"), false);
}

void WorkplaceController::initializeMaintenanceGraph()
{
    // Only the target name and the read-only flag differ from the configuration drawing.
    d->drawTopology(QStringLiteral("maintenanceGraph"), true);
}

// --- Edits ------------------------------------------------------------------

void WorkplaceController::updatePluginParameters(const QUuid &objectId, const QVariantMap &parameters)
{
    if (!d->workspace)
        return;
    d->workspace->updatePluginParameters(objectId, parameters);
    // Marked for each call that gets this far, without comparing old and new values.
    d->markChanged();
}

void WorkplaceController::saveMaintenanceToFile()
{
    // With no change marked, nothing is written. The mark is cleared after saving, since it is
    // what lets the save through.
    if (!d->workspace || !d->host || !d->host->isConfigurationChanged())
        return;
    d->workspace->saveSettings();
    d->host->clearConfigurationChanged();
}

void WorkplaceController::addDevice(const QString &uuid, const QString &link_plugin_uuid, const QString &reference,
                                    const QString &opType, const QString &opRev)
{
    if (!d->workspace)
        return;
    d->workspace->addDevice(uuid, link_plugin_uuid, reference, opType, opRev);
    d->markChanged();
}

void WorkplaceController::addTool(const QString &uuid, const QString &deviceUid, const QString &reference)
{
    if (!d->workspace)
        return;
    d->workspace->addTool(uuid, deviceUid, reference);
    d->markChanged();
}

bool WorkplaceController::deleteDevice(const QString &objId)
{
    if (!d->workspace)
        return false;
    d->workspace->deleteDevice(objId, false);
    d->markChanged();
    // Redraws the editable "graph", not the maintenance one. The drawing is queued, so this method
    // returns before the picture changes.
    initializeTopologyGraph();
    // True means the request reached the workspace; it does not confirm that a device with this id
    // was found.
    return true;
}

bool WorkplaceController::deleteTool(const QString &objId)
{
    if (!d->workspace)
        return false;
    d->workspace->deleteTool(objId, true);
    d->markChanged();
    // As for devices, the redraw is queued and follows the deletion, so it shows the workspace
    // without waiting for another edit.
    initializeTopologyGraph();
    return true;
}

// --- Devices and tools --------------------------------------------------------

QStringList WorkplaceController::getLinkedToolsToDevice(const QUuid &deviceId) const
{
    // A null id is answered here and never reaches the workspace.
    if (!d->workspace || deviceId.isNull())
        return {};
    return d->workspace->getLinkedToolsToDevice(deviceId);
}

QUuid WorkplaceController::getPluginIdByToolId(const QUuid &toolId) const
{
    if (!d->workspace) {
        D_LOG(critical) << "ERROR: workspace pointer is invalid";
        return {};
    }
    return d->workspace->getPluginIdByToolId(toolId);
}

OLM_Device *WorkplaceController::getDevicesModel(bool) const
{
    return d->workspace ? d->workspace->devicesModel() : nullptr;
}

OLM_Tool *WorkplaceController::getToolsModel(bool, int toolType) const
{
    if (!d->workspace)
        return nullptr;
    // One number carries both the type and the choice of list: 3 asks for type 3, while 131 (0x80
    // + 3) asks for the second list of type 3. A number that does not decode gives null, so
    // callers must expect null even with a workspace present.
    const StationApplication::ToolsModelQuery query = StationApplication::ToolsModelQuery::decode(toolType);
    if (!query.valid)
        return nullptr;
    return d->workspace->getToolsList(query.type, query.secondList);
}

OLM_DNotificationItem *WorkplaceController::getDevicesNotifications(bool) const
{
    return d->workspace ? d->workspace->notificationsModel() : nullptr;
}

QJsonValue WorkplaceController::getToolChannels(const QString &toolName) const
{
    if (!d->workspace || toolName.isEmpty())
        return QJsonValue();
    return d->workspace->getToolParameter(toolName, QStringLiteral("channels"));
}

bool WorkplaceController::isToolChannelLinked(const QString &toolName, const QString &channelName) const
{
    // The short-circuit both guards the pointer and supplies the false answer when there is no
    // workspace.
    return d->workspace && d->workspace->isToolChannelLinked(toolName, channelName);
}

bool WorkplaceController::isCameraPositioningTool(const QString &toolName) const
{
    return d->workspace && d->workspace->isCameraPositioningTool(toolName);
}

QStringList WorkplaceController::getInternalGpio(const QString &type) const
{
    return d->workspace ? d->workspace->getInternalGpio(type) : QStringList();
}

QVariantList WorkplaceController::getInternalGpioLaunchInputs() const
{
    return d->workspace ? d->workspace->getInternalGpioLaunchInputs() : QVariantList();
}

void WorkplaceController::recheckHardwareIdentities()
{
    if (d->workspace)
        d->workspace->recheckAllHardwareIdentities();
}

bool WorkplaceController::checkToolConnectionStatus(const QUuid &toolUuid) const
{
    return d->workspace && d->workspace->checkToolConnectionStatus(toolUuid);
}

bool WorkplaceController::isInternalGpioToolConnected() const
{
    return d->workspace && d->workspace->isInternalGpioToolConnected();
}

QUuid WorkplaceController::getToolObjectIdFromName(const QString &objectName) const
{
    if (objectName.isEmpty()) {
        D_LOG(critical) << "ERROR: typeId or objectName is empty";
        return {};
    }
    // The strong reference keeps the manager alive during the lookup and is released on return, so
    // the controller does not prolong its life. No workspace is needed for this request.
    const QSharedPointer<IPluginsManager> pluginsManager = d->pluginsManager.toStrongRef();
    if (!pluginsManager) {
        D_LOG(critical) << "ERROR: plugins manager not available";
        return {};
    }
    return pluginsManager->getObjectIdFromName(objectName);
}

BeUsbDeviceDetector *WorkplaceController::usbDeviceDetector() const
{
    // Independent of workspace and host, so device forms can use the detector before a workspace
    // is set.
    return BeUsbDeviceDetector::instance();
}

BeSerialDeviceDetector *WorkplaceController::serialDeviceDetector() const
{
    return BeSerialDeviceDetector::instance();
}

bool WorkplaceController::connectDevice(const QUuid &objectId)
{
    if (!d->workspace) {
        D_LOG(critical) << "ERROR: connect device failed, workspace pointer is null";
        return false;
    }
    return d->workspace->connectDevice(objectId);
}

void WorkplaceController::sendCommandTo(const QString &command, const QUuid &destinationUuid,
                                        const QVariantMap &parameters)
{
    // Without a workspace the command is dropped with no log line or return value, so callers that
    // need a reply should check workspaceLoaded() first.
    if (d->workspace)
        d->workspace->sendCommandTo(command, destinationUuid, parameters);
}

void WorkplaceController::updateMainMenuStatus(bool isActive)
{
    if (d->workspace)
        d->workspace->updateMainMenuStatus(isActive);
}

void WorkplaceController::getPluginResource(const QUuid &objectId, const QString &resourceName)
{
    // Leaves as a signal without testing the workspace. Since nothing is returned, a caller
    // matches the later letPluginResource() by the object id and resource name that both signals
    // carry.
    Q_EMIT sigGetPluginResource(objectId, resourceName);
}
