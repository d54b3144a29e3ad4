#include <op_device/be_maintenance_op_device.h>

namespace OpDevice {

DOpDeviceChannel::DOpDeviceChannel(const QString &className, QObject *parent)
    : DDevicePanelChannel(className, parent)
{
}

BeMaintenanceOpDevice::BeMaintenanceOpDevice(const QString &className, const QString &logPrefix, QObject *parent)
    : BeMaintenanceDevicePanel(className, logPrefix, Dialect(), parent)
{
}

} // namespace OpDevice
