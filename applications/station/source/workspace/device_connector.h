#pragma once

#include <d_element.h>
#include <i_messenger.h>

#include <QString>
#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Connects the devices once the initialisation chain succeeded, keeps one
 * status item per device, initialises every instance that reports itself
 * connected ("init") and finds the station's own GPIO tool.
 *
 * A device is connected by the instruction "connect"; from then on every
 * instance reports its own connection changes through the plug-in manager,
 * and each report that says connected is answered with "init". When the
 * last pending "init" has been answered, sigInitToolsDone(true) says the
 * station is ready; that happens again after every reconnection. An "init"
 * that fails on the bus is forgotten (its instance is marked disconnected),
 * so that the next successful one can still complete the set.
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
    //! The device whose pending "connect" is \a instructionId; null when none is.
    QUuid deviceOfConnectInstruction(qulonglong instructionId) const;
    //! Forgets the device's recorded "connect" (its entry becomes 0): its later replies are ignored.
    void forgetConnectInstruction(const QUuid &deviceId);
    //! Keeps the device view's connection flag in step with its instance.
    void updateDeviceView(const QUuid &objectId, bool connected);

    WorkspacePrivate &d;
};

} // namespace StationWorkspace
