#pragma once

#include <station/workplace/workspace/device_connector.h>
#include <station/workplace/workspace/identity_checker.h>
#include <station/workplace/workspace/station_gpio.h>
#include <station/workplace/workspace/tool_commands.h>
#include <station/workplace/workspace/tool_locker.h>
#include <station/workplace/workspace/topology_editor.h>
#include <station/workplace/workspace/topology_loader.h>
#include <station/workplace/workspace/topology_queries.h>
#include <station/workplace/workspace/topology_store.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/configuration/element.h>
#include <plugins_management/plugin/i_plugin.h>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>
#include <QUuid>

class DBeConfiguration;
class Device;
class DNotificationItem;
class OLM_Device;
class OLM_DNotificationItem;
class OLM_Tool;
class Tool;
class Workspace;

/*!
 * The state of a Workspace, shared by the classes that do its work, one
 * class per concern. Everything runs on the workspace's (main) thread.
 */
class WorkspacePrivate
{
public:
    WorkspacePrivate(Workspace *q, QSharedPointer<QJsonObject> mainConfig);
    ~WorkspacePrivate();

    Workspace *const q;

    // The topology as loaded.
    QSharedPointer<Element> workplaceElement;
    QSharedPointer<QJsonObject> mainConfig;
    QJsonObject elementsConfig;
    QString elementsFilePath;
    bool loadingOk = false;

    // The lists the screens show; the models hold the lists themselves.
    OLM_Device *devices = nullptr;
    OLM_Tool *tools = nullptr;
    QMap<int, OLM_Tool *> toolsListsByType;
    QMap<int, OLM_Tool *> backupToolsListsByType;

    QMap<QUuid, QSharedPointer<Element>> elements;
    bool mainMenuActive = true;
    QSet<QUuid> pendingBuilds;
    QList<QSharedPointer<Element>> initQueue;
    QUuid internalGpioToolId;
    DBeConfiguration *configuration = nullptr;
    QMap<QString, QSharedPointer<Element>> driverElements;
    QMap<QUuid, int> instanceTypes;

    // The bus.
    QSharedPointer<DMessenger> messenger;
    QPointer<DInstructionRunner> instructionRunner;

    // Connection state.
    OLM_DNotificationItem *notifications = nullptr;
    QMap<QUuid, int> notificationIndex;
    QMap<QUuid, qulonglong> connectInstructions;
    QMap<qulonglong, QUuid> initInstructions;
    QMap<qulonglong, QUuid> identityCheckInstructions;

    // Pending tool commands, 0 when none.
    qulonglong startListeningInstructionId = 0;
    qulonglong triggerListeningInstructionId = 0;
    qulonglong checkArtStatusInstructionId = 0;

    //! The driver element made by addDevice() for each added device, until the device is built.
    QMap<QUuid, QUuid> addedDriverOfDevice;
    qulonglong ioLaunchInstructionId = 0;
    QTimer *loadingTimer = nullptr;
    //! Each device's latest "connect", kept after connectInstructions forgets
    //! it (a "not connected" answer, a disconnection report) until it ends
    //! or the runner lets it go: the attempt may still run at the device,
    //! and the device's next attempt stops it.
    QMap<QUuid, qulonglong> latestConnectInstructions;
    //! The recorded "connect" attempts that have made their device's link
    //! (answered "connected", or the device reported itself up while the
    //! attempt was recorded). Only the loss of such a link stops its
    //! attempt: a disconnection report that reaches a newer attempt before
    //! it made its link is the earlier link's going.
    QSet<qulonglong> linkedConnectInstructions;

    // The work, by concern.
    StationWorkspace::TopologyLoader loader;
    StationWorkspace::TopologyQueries queries;
    StationWorkspace::DeviceConnector connector;
    StationWorkspace::ToolCommands commands;
    StationWorkspace::ToolLocker locker;
    StationWorkspace::TopologyEditor editor;
    StationWorkspace::TopologyStore store;
    StationWorkspace::StationGpio gpio;
    StationWorkspace::IdentityChecker identity;

    //! The tool of \a objectId in the tool list (the first such entry), or null.
    QSharedPointer<Tool> toolById(const QUuid &objectId) const;
    //! The device of \a objectId in the device list, or null.
    QSharedPointer<Device> deviceById(const QUuid &objectId) const;
};
