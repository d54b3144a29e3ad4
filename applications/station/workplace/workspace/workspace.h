#pragma once

#include <plugins_management/plugin/d_element.h>
#include <utilities/kernel/station_timings.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class Element;
class Device;
class Tool;
class OLM_Device;
class OLM_Tool;
class OLM_DNotificationItem;
class DNotificationItem;
class WorkspacePrivate;

/*!
 * The station's run-time topology: the drivers, devices and tools of the
 * element file "elements.json" as running plug-in instances.
 *
 * initialize() reads the element file and asks the plug-in manager for one
 * instance per configured element, lowest elements first (driver, then
 * device, then tool); the built instances are initialised one at a time in
 * build order with their lower elements by role, and once the chain ended
 * well every device is connected and every instance that reports itself
 * connected gets the instruction "init". sigInitToolsDone(true) then says
 * the station is ready.
 *
 * The workspace keeps the device and tool lists the screens show (sorted by
 * name), one connection-status item per device, and per-type tool lists for
 * the editors' choices. It edits the topology (addDevice(), addTool(),
 * deleteDevice(), deleteTool()), writes it back atomically (saveSettings()),
 * sends the editors' named commands to tools (sendCommandTo(), answered by
 * commandReplyReceived()), launches sequences from the station's own
 * digital inputs and checks that the hardware behind each instance is the
 * configured one.
 *
 * Its bus endpoint is named "Workspace" with the fixed identity
 * c_workspaceId, which is also the object id of the element file's root
 * element. There is at most one workspace at a time; it lives on the main
 * thread, every connection to the plug-in manager is queued and unique,
 * and nothing of it is locked.
 */
class Workspace : public QObject
{
    Q_OBJECT

public:
    //! The workspace's bus identity and the object id of the root workplace element.
    static const QUuid c_workspaceId;
    //! The plug-in id of the root workplace element.
    static const QUuid c_rootPluginId;
    //! The plug-in id of the empty end element that closes a chain of links; never built.
    static const QUuid c_endPluginId;
    //! The GPIO tool.
    static const QUuid c_gpioToolPluginId;
    //! The on-board GPIO driver, typed as a device.
    static const QUuid c_onBoardGpioPluginId;
    //! The positioning arm tool.
    static const QUuid c_positioningArmPluginId;
    //! The nutrunner tool.
    static const QUuid c_nutrunnerPluginId;
    //! The riveter tool.
    static const QUuid c_riveterPluginId;
    //! The ART camera positioning tool.
    static const QUuid c_artPositioningPluginId;

    /*!
     * A workspace over the system configuration's JSON object \a mainConfig,
     * into which it stores the "elements" object and from which it reads the
     * plug-in default configurations. A null \a mainConfig, or a failure to
     * join the bus, is logged; the object exists all the same and every later
     * operation checks what it needs.
     */
    Workspace(QObject *parent, QSharedPointer<QJsonObject> mainConfig);
    ~Workspace() override;

    //! Registers Device, Tool, their models, the notification model and Workspace in App 1.0, once.
    static void registerClass();

    // --- Loading and building -------------------------------------------

    /*!
     * Reads the element file \a elementsFilePath and requests the instances.
     * A missing or unreadable file loads the default root element only (the
     * loading time-out then reports the failure). False when the root
     * element is missing or invalid, the plug-in manager is missing, a
     * connection to it failed or a link is broken or leads round in a
     * circle.
     */
    bool initialize(const QString &elementsFilePath);
    //! The loading steps of initialize() on the element object already read.
    bool loadConfiguration();
    //! Forgets the loaded topology (elements, lists, types, the init queue).
    void resetWorkspace();
    /*!
     * Requests, depth first, the instances below \a element, each once;
     * false on a broken link or a link back to an element above it.
     */
    bool buildLinksInstances(QSharedPointer<Element> element);
    //! The default configuration of the plug-in \a pluginId, empty when there is none.
    QJsonObject getPuginDefaultConfig(const QUuid &pluginId) const;
    //! \a current followed by the entries of \a declared whose "id" \a current lacks.
    static QJsonArray mergeDriverParameters(const QJsonArray &current, const QJsonArray &declared);
    //! The element file in use; empty until initialize() succeeded and after unloadAll().
    QString getCurrentElementsFilePath() const;

    // --- Initialisation chain --------------------------------------------

    //! Starts (or ends) the initialisation chain; returns whether loading has not failed.
    bool initLinkedPlugins();
    //! Sorts the device and tool lists by lower-cased name, then emits sigWorkspaceChanged().
    Q_INVOKABLE void orderPluginsByName();

    // --- Connection ------------------------------------------------------

    //! Makes one status item per device and sends "connect" to every device.
    void connectDevices();
    /*!
     * Sends "connect" to the device \a objectId, or to the device of the
     * tool \a objectId; true when it was sent. An already connected device
     * emits connectedChanged(objectId, true) and gives false.
     */
    Q_INVOKABLE bool connectDevice(const QUuid &objectId);
    //! Sets the instance's connection flag; true only when it changed to connected.
    bool setConnected(const QUuid &objectId, bool connected);
    //! Marks the instance initialised; false without manager or record.
    bool setInitFinished(const QUuid &objectId);
    //! Sets the loading flag of the device's status item.
    void setItemLoadingStatus(const QUuid &objectId, bool loading);
    /*!
     * The pause before each new attempt to connect a device whose link was
     * lost (3000 ms), for every workspace of the process, a station timing;
     * tests that bring links back themselves lengthen it. A value of 0 or
     * less gives the default.
     */
    static constexpr StationTiming ReconnectionIntervalTiming { "workspace.reconnection.interval", 3000 };

    // --- Saving, unloading and shutdown ---------------------------------

    //! Writes "elements" and "lastModification" atomically to the element file in use.
    void saveSettings();
    //! Removes every element and its instance, then emits sigWorkspaceChanged().
    void unloadAll();
    //! Stops every pending "connect" instruction; called while the station closes.
    void disconnectTools();
    /*!
     * Sends "stopTightening" to every connected tool that declares it, so
     * that no tool is left free when the station stops; the number of tools
     * asked. sigToolsLocked() tells when each has answered or failed (at
     * once when none was asked).
     */
    int lockTools();

    //! Sets whether the main menu is active; the I/O launch only starts sequences while it is.
    void updateMainMenuStatus(bool active);

    //! The devices in display order, as the screens see them; the workspace's own, whoever reads it.
    OLM_Device *devicesModel() const;
    //! The tools in display order; the workspace's own, whoever reads it.
    OLM_Tool *toolsModel() const;
    //! One connection-status item per device.
    OLM_DNotificationItem *notificationsModel() const;
    //! The element of \a objectId (the view for a built device or tool), or null.
    QSharedPointer<Element> element(const QUuid &objectId) const;
    //! The object ids of every configured element, in ascending order.
    QList<QUuid> elementIds() const;
    //! The built drivers by object id in braces; the topology editor draws and edits them.
    QMap<QString, QSharedPointer<Element>> driverElements() const;

    // --- Editing the topology --------------------------------------------

    /*!
     * Adds a device of plug-in \a pluginId with its driver of plug-in
     * \a linkPluginId, named after \a reference (made unique), and requests
     * its instance; the driver's instance follows.
     */
    void addDevice(const QString &pluginId, const QString &linkPluginId, const QString &reference,
                   const QString &opType, const QString &opRev);
    //! Adds a tool of plug-in \a pluginId on the device \a deviceUid and requests its instance.
    void addTool(const QString &pluginId, const QString &deviceUid, const QString &reference);
    //! The GPIO tool channels mirrored from \a device's "channels", with their links.
    static void createChannelsForGpio(const QSharedPointer<Element> &device, QJsonArray &channels,
                                      QJsonArray &links);
    //! \a reference, or "<reference>#<n>" when an element already carries that name.
    QString generateUniqueRef(const QString &reference) const;
    /*!
     * Replaces the "value" of the element's parameters named by the keys of
     * \a values; the maintenance keys "serialNumber", "validityDate" and
     * "alertBeforeExpiration" are appended (public) when missing.
     */
    void updatePluginParameters(const QUuid &objectId, const QVariantMap &values);
    /*!
     * Removes the device \a objectId with its tools and its driver. The
     * on-board GPIO device is only removed with \a allowOnBoardGpioDevice.
     */
    bool deleteDevice(const QString &objectId, bool allowOnBoardGpioDevice);
    //! Removes the tool \a objectId, and with \a deleteEmptiedDevice its device once it has no tool left.
    bool deleteTool(const QString &objectId, bool deleteEmptiedDevice);

    // --- Commands to devices and tools -----------------------------------

    /*!
     * Sends the named editor command \a command ("addPoint", "checkStatus",
     * "listenTrigger", "getPresetInfo", "backup", …) to the tool \a target.
     * Every answer comes back as commandReplyReceived(). False for an
     * unknown name (compared exactly), true otherwise.
     */
    bool sendCommandTo(const QString &command, const QUuid &target, const QVariantMap &parameters);
    //! The connected flag of the instance \a objectId; false without record.
    bool checkToolConnectionStatus(const QUuid &objectId) const;
    //! Whether the station GPIO tool exists and is connected.
    bool isInternalGpioToolConnected() const;
    //! Whether the tool's plug-in declares \a commandName (exact comparison).
    bool hasToolCommandName(const QUuid &toolId, const QString &commandName) const;
    //! Sets the output \a channel of the GPIO tool \a toolId on or off.
    void sendGpioValue(const QUuid &toolId, const QString &channel, bool state);

    // --- Station GPIO and I/O launch -------------------------------------

    //! "" followed by the names of the station GPIO's wired channels of kind \a kind.
    QStringList getInternalGpio(const QString &kind) const;
    //! The launch inputs I01, I02, … with their bit "value" and whether they are wired ("enabled").
    QVariantList getInternalGpioLaunchInputs() const;
    //! Starts or stops listening to the station GPIO's inputs for the I/O sequence launch.
    void setGpioListener(bool enable);

    // --- Queries ---------------------------------------------------------

    //! Creates the two tool lists of \a toolType (each with its empty first entry) once.
    void initToolsList(int toolType);
    //! The tools of \a toolType (only those that can restore a backup with \a backupOnly).
    OLM_Tool *getToolsList(int toolType, bool backupOnly) const;
    QJsonValue getDeviceParameter(const QString &deviceId, const QString &key) const;
    QJsonValue getToolParameter(const QString &toolName, const QString &key) const;
    QUuid getToolPluginId(const QString &toolName) const;
    bool isCameraPositioningTool(const QString &toolName) const;
    QString getToolNameByid(const QUuid &objectId) const;
    QUuid getPluginIdByToolId(const QUuid &objectId) const;
    bool isToolChannelLinked(const QString &toolName, const QString &channelId) const;
    //! The tools whose single lower element is \a deviceId, as braced ids.
    QStringList getLinkedToolsToDevice(const QUuid &deviceId) const;
    //! The names of the loaded device plug-ins.
    QStringList getAvailableDevices() const;
    //! The names of the loaded tool plug-ins.
    QStringList getAvailableTools() const;

    // --- Hardware identity -----------------------------------------------

    //! Asks the instance \a objectId for its identity ("getInfo").
    void sendGetInfoForIdentityCheck(const QUuid &objectId);

public Q_SLOTS:
    //! Follows the sequencer's availability with the I/O launch listener.
    void sltSequencerAvailableChanged(bool isAvailable);
    //! Asks every element for its identity, in ascending object-id order.
    void recheckAllHardwareIdentities();

Q_SIGNALS:
    void sigInitPluginInstance(const QUuid &objectId, const QVariantMap &lowerIds, const QVariantMap &parameters);
    void connectedChanged(const QUuid &objectId, bool isConnected);
    void commandReplyReceived(const QString &command, const QVariantMap &data);
    //! Part of the interface the topology graph connects to; the workspace never emits it.
    void sigProductCreated();
    void sigInitToolsDone(bool doneOk);
    //! Every tool that lockTools() asked has answered or failed.
    void sigToolsLocked();
    void sigWorkspaceChanged();
    void sigDeviceConnectionChanged(const QUuid &deviceId, bool connected);
    void sigHardwareMismatchDetected(const QUuid &objectId, const QString &source, const QString &expected,
                                     const QString &detected);
    void sigInternalGpioToolConnectionChanged(bool connected);
    void sigBuildInstance(const QUuid &typeId, const QUuid &objectId);
    void sigDeleteInstance(const QUuid &objectId);
    void sigInitPluginsDone(bool doneOk);
    void sigStartSequence(const QString &baseName);
    void notificationsChanged();

private Q_SLOTS:
    void sltPluginInstanceBuilt(const QUuid &objectId, const pDElement &element, bool doneOk);
    void sltPluginInstanceDeleted(const QUuid &objectId);
    void sltInitNextLinkedPlugin(const QUuid &objectId, bool doneOk);
    void sltInitPluginsDone(bool doneOk);
    void sltLoadingTimeout();
    void sltPluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void sltPluginConnectionError(const QUuid &objectId);
    void sltInstructionDeleted(qulonglong instructionId, qulonglong orderId);

private:
    friend class WorkspacePrivate;
    QScopedPointer<WorkspacePrivate> d;
};
