#pragma once

#include <device_panel/be_maintenance_device_panel.h>
#include <device_panel/d_device_panel_channel.h>
#include <op_device/op_device_global.h>

namespace OpDevice {

//! A status channel of an Open Protocol device's maintenance panel; these devices fill no status list.
class OP_DEVICE_EXPORT DOpDeviceChannel : public DevicePanel::DDevicePanelChannel
{
    Q_OBJECT

protected:
    DOpDeviceChannel(const QString &className, QObject *parent);
};

/*!
 * The back-end of an Open Protocol device's maintenance panel: sends the
 * technician's "setProgram" {"program"} and "setLock" {"lock"} to the
 * device's own instance through the treatment queue, one of each kind at
 * a time, and judges each reply by its "cmd_success".
 */
class OP_DEVICE_EXPORT BeMaintenanceOpDevice : public DevicePanel::BeMaintenanceDevicePanel
{
    Q_OBJECT

protected:
    //! \a statusModel is the device's own status list class (see BeMaintenanceDevicePanel).
    BeMaintenanceOpDevice(const QString &className, const QString &logPrefix, QObject *parent,
                          std::unique_ptr<DevicePanel::OLM_DDevicePanelChannel> statusModel = {});
};

} // namespace OpDevice
