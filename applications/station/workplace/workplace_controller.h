#pragma once

#include <QJsonValue>
#include <QObject>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class BeSerialDeviceDetector;
class BeUsbDeviceDetector;
class IPluginsManager;
class IWorkplaceHost;
class OLM_Device;
class OLM_DNotificationItem;
class OLM_Tool;
class QQmlEngine;
class Workspace;
class WorkplaceControllerPrivate;

/*!
 * What the screens may ask of the station's workplace: its devices and
 * tools, their connection and commands, the station's own GPIO, the edits
 * of the topology editor and its drawings. The QML singleton
 * "WorkplaceController" of module Station.Workplace 1.0.
 *
 * The program builds and replaces the workspace itself; it hands each one
 * in with setWorkspace() and relays the workspace's signals to this
 * object's, and hands in the plug-in manager with setPluginsManager().
 * Every request tolerates a missing workspace: it answers false, null, an
 * empty list or does nothing; only getPluginIdByToolId() and
 * connectDevice() log it. Edits (added and deleted devices and tools,
 * changed plug-in parameters) mark the configuration changed through the
 * host; deleting a device or a tool draws the topology again.
 *
 * The topology editor (TopologyGraph) is made on the first request for a
 * drawing and kept for the rest of the run; it draws into the graph item
 * "graph" of the configuration page or, read-only, "maintenanceGraph" of
 * the maintenance page. The pages ask while a Loader still holds them
 * apart from the window, so the drawing happens on the next turn of the
 * event loop, once the graph item can be found.
 *
 * Main thread only.
 */
class WorkplaceController : public QObject
{
    Q_OBJECT
    //! Whether a workspace exists.
    Q_PROPERTY(bool workspaceLoaded READ workspaceLoaded NOTIFY workspaceLoadedChanged)
    //! Always true: bindings pass it to the model getters to be evaluated again on modelsChanged().
    Q_PROPERTY(bool modelUpdated READ modelUpdated NOTIFY modelsChanged)
    Q_PROPERTY(bool internalGpioToolConnected READ isInternalGpioToolConnected NOTIFY
                   sigInternalGpioToolConnectionChanged)
    //! The workplace editor's device forms reach the process-wide detectors here.
    Q_PROPERTY(BeUsbDeviceDetector *usbDeviceDetector READ usbDeviceDetector CONSTANT)
    Q_PROPERTY(BeSerialDeviceDetector *serialDeviceDetector READ serialDeviceDetector CONSTANT)

public:
    /*!
     * \a host keeps the configuration-changed mark; \a engine is the one the
     * topology editor publishes its objects into. Neither is owned; both
     * must outlive the controller.
     */
    WorkplaceController(IWorkplaceHost *host, QQmlEngine *engine, QObject *parent = nullptr);
    ~WorkplaceController() override;

    /*!
     * Serves \a controller (not owned; a test may hand in a stand-in with
     * the same members) as the singleton "WorkplaceController" of
     * Station.Workplace 1.0 to the engines that first read it from now on.
     * An engine that reads it while none is served gets a controller of its
     * own without a workspace.
     */
    static void registerQmlSingleton(QObject *controller);
    //! Declares the module, its singleton type and the models it hands out, once; registerQmlSingleton() does it too.
    static void registerQmlType();

    //! The workspace the requests go to; null while there is none. Not owned.
    void setWorkspace(Workspace *workspace);
    Workspace *workspace() const;
    //! Where tool names are looked up; held weakly.
    void setPluginsManager(const QWeakPointer<IPluginsManager> &pluginsManager);

    bool workspaceLoaded() const;
    bool modelUpdated() const { return true; }

    // --- Workspace and topology drawings ------------------------------------

    /*!
     * Has the host rebuild the workspace from its elements file (an editor
     * with profiles, once a configuration is applied); where it cannot, as
     * on a station, logs and changes nothing.
     */
    Q_INVOKABLE void reloadWorkspace();
    //! Draws the workspace into the configuration page's graph item "graph".
    Q_INVOKABLE void initializeTopologyGraph();
    //! Draws it, read-only, into the maintenance page's "maintenanceGraph".
    Q_INVOKABLE void initializeMaintenanceGraph();

    // --- Edits ---------------------------------------------------------------

    //! Sets each key's value into the parameter of that id of the element \a objectId; marks a change.
    Q_INVOKABLE void updatePluginParameters(const QUuid &objectId, const QVariantMap &parameters);
    //! Writes the element file when the configuration is marked changed, then clears the mark.
    Q_INVOKABLE void saveMaintenanceToFile();
    //! Adds a device of plug-in \a uuid linked to the driver \a link_plugin_uuid; marks a change.
    Q_INVOKABLE void addDevice(const QString &uuid, const QString &link_plugin_uuid, const QString &reference,
                               const QString &opType, const QString &opRev);
    //! Adds a tool of plug-in \a uuid on the device \a deviceUid; marks a change.
    Q_INVOKABLE void addTool(const QString &uuid, const QString &deviceUid, const QString &reference);
    //! Deletes the device \a objId (its tools stay); marks a change and draws again. False without a workspace.
    Q_INVOKABLE bool deleteDevice(const QString &objId);
    //! Deletes the tool \a objId; marks a change and draws again. False without a workspace.
    Q_INVOKABLE bool deleteTool(const QString &objId);

    // --- Devices and tools -----------------------------------------------------

    //! The tools linked to the device \a deviceId; empty for a null id.
    QStringList getLinkedToolsToDevice(const QUuid &deviceId) const;
    //! The plug-in of the tool \a toolId; null, with a critical line, without a workspace.
    QUuid getPluginIdByToolId(const QUuid &toolId) const;
    //! The devices' list model; the argument only makes a binding evaluate again.
    Q_INVOKABLE OLM_Device *getDevicesModel(bool unused = false) const;
    /*!
     * The tools of type \a toolType (-1 to 8); with bit 7 (0x80) set, the
     * second list of that type (the tools with a backup). Null for any
     * other type or without a workspace.
     */
    Q_INVOKABLE OLM_Tool *getToolsModel(bool unused, int toolType) const;
    //! The header's device entries (connected, loading, in error, needed).
    Q_INVOKABLE OLM_DNotificationItem *getDevicesNotifications(bool unused = false) const;
    //! The "channels" parameter of the tool \a toolName; JSON null for an empty name.
    Q_INVOKABLE QJsonValue getToolChannels(const QString &toolName) const;
    Q_INVOKABLE bool isToolChannelLinked(const QString &toolName, const QString &channelName) const;
    Q_INVOKABLE bool isCameraPositioningTool(const QString &toolName) const;
    //! The station's own GPIO names of \a type ("digitalInput", "digitalOutput" …).
    Q_INVOKABLE QStringList getInternalGpio(const QString &type) const;
    //! The launch inputs of the I/O launch, each {"name", "value", "enabled"}.
    Q_INVOKABLE QVariantList getInternalGpioLaunchInputs() const;
    //! Asks every device for its identity again (the hardware-mismatch queue hears the answers).
    Q_INVOKABLE void recheckHardwareIdentities();
    Q_INVOKABLE bool checkToolConnectionStatus(const QUuid &toolUuid) const;
    bool isInternalGpioToolConnected() const;
    //! The object id of the configured element named \a objectName, from the plug-in manager; null when none.
    Q_INVOKABLE QUuid getToolObjectIdFromName(const QString &objectName) const;
    //! The process's detectors, made on the first read.
    BeUsbDeviceDetector *usbDeviceDetector() const;
    BeSerialDeviceDetector *serialDeviceDetector() const;

    //! Connects the device \a objectId again; false, with a critical line, without a workspace.
    Q_INVOKABLE bool connectDevice(const QUuid &objectId);
    //! Sends \a command to the tool \a destinationUuid; the answer comes as commandReplyReceived().
    Q_INVOKABLE void sendCommandTo(const QString &command, const QUuid &destinationUuid = QUuid(),
                                   const QVariantMap &parameters = QVariantMap());
    //! Tells the workspace whether the operator is on the bare main menu.
    Q_INVOKABLE void updateMainMenuStatus(bool isActive);
    //! Asks the instance \a objectId for its resource \a resourceName; it comes as letPluginResource().
    Q_INVOKABLE void getPluginResource(const QUuid &objectId, const QString &resourceName);

Q_SIGNALS:
    void workspaceLoadedChanged();
    //! The workspace's lists or notifications changed.
    void modelsChanged();
    void deviceConnectionChanged(const QUuid &deviceId, bool connected);
    void sigInternalGpioToolConnectionChanged(bool connected);
    void commandReplyReceived(const QString &command, const QVariantMap &data);
    //! A resource request, for the plug-in manager (the program connects them).
    void sigGetPluginResource(const QUuid &objectId, const QString &resourceName);
    //! A plug-in's answer to getPluginResource().
    void letPluginResource(const QUuid &objectId, const QString &resourceName, const QByteArray &resourceContent);

private:
    QScopedPointer<WorkplaceControllerPrivate> d;
};
