/*
 * Finishes each call at once: the void members leave the workspace as it was, and the bool members
 * return false for whatever instruction or object they are handed. The shared workspace reference
 * is not read here, so the members do not depend on one another and may be called in any order.
 */
#include "device_connector.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

void DeviceConnector::connectDevices() {}
void DeviceConnector::findInternalGpioTool() {}
bool DeviceConnector::connectDevice(const QUuid &) { return false; }
bool DeviceConnector::setConnected(const QUuid &, bool) { return false; }
bool DeviceConnector::setInitFinished(const QUuid &) { return false; }
void DeviceConnector::setItemLoadingStatus(const QUuid &, bool) {}
void DeviceConnector::pluginConnectionChanged(const QUuid &, bool) {}
void DeviceConnector::pluginConnectionError(const QUuid &) {}
void DeviceConnector::instructionDeleted(qulonglong, qulonglong) {}
bool DeviceConnector::rplDeviceConnection(qulonglong, const QVariantMap &) { return false; }
bool DeviceConnector::eCbDeviceConnection(qulonglong, IMessenger::EnErrorCode, const QVariantMap &) { return false; }
bool DeviceConnector::rplToolInit(qulonglong, const QVariantMap &) { return false; }
bool DeviceConnector::eCbToolInit(qulonglong, IMessenger::EnErrorCode, const QVariantMap &) { return false; }

} // namespace StationWorkspace
