#pragma once

#include <i_messenger.h>

#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Connects the devices once the initialisation chain succeeded, keeps one
 * status item per device, initialises every instance that reports itself
 * connected ("init") and finds the station's own GPIO tool.
 */
class DeviceConnector
{
public:
    explicit DeviceConnector(WorkspacePrivate &d) : d(d) {}

    void connectDevices();
    void findInternalGpioTool();
    bool connectDevice(const QUuid &objectId);
    bool setConnected(const QUuid &objectId, bool connected);
    bool setInitFinished(const QUuid &objectId);
    void setItemLoadingStatus(const QUuid &objectId, bool loading);

    void pluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void pluginConnectionError(const QUuid &objectId);
    void instructionDeleted(qulonglong instructionId, qulonglong orderId);

    bool rplDeviceConnection(qulonglong instructionId, const QVariantMap &reply);
    bool eCbDeviceConnection(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
    bool rplToolInit(qulonglong instructionId, const QVariantMap &reply);
    bool eCbToolInit(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
