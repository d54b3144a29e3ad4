/*
 * Both constructors only pass their arguments to the device panel bases; the back-end adds a
 * default Dialect and moves the status model on, giving up its ownership.
 */
#include <op_device/be_maintenance_op_device.h>

namespace OpDevice {

DOpDeviceChannel::DOpDeviceChannel(const QString &className, QObject *parent)
    : DDevicePanelChannel(className, parent)
{
}

BeMaintenanceOpDevice::BeMaintenanceOpDevice(const QString &className, const QString &logPrefix, QObject *parent,
                                             std::unique_ptr<DevicePanel::OLM_DDevicePanelChannel> statusModel)
    : BeMaintenanceDevicePanel(className, logPrefix, Dialect(), parent, std::move(statusModel))
{
}

} // namespace OpDevice
