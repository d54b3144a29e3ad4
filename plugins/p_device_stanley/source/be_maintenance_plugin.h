#pragma once

#include <op_device/be_maintenance_op_device.h>

//! A status channel of the STANLEY device's maintenance panel.

namespace StanleyDevice {

class DStanleyChannel : public OpDevice::DOpDeviceChannel
{
    Q_OBJECT

public:
    explicit DStanleyChannel(QObject *parent = nullptr);

    //! A channel made from its definition; null for an empty one.
    static QSharedPointer<DStanleyChannel> create(const QVariantMap &definition);
};

//! The status list of the STANLEY device's maintenance panel, on the panels' shared list model.
class OLM_DStanleyChannel : public DevicePanel::OLM_DDevicePanelChannel
{
    Q_OBJECT

public:
    using OLM_DDevicePanelChannel::OLM_DDevicePanelChannel;
};

//! The back-end of the STANLEY device's maintenance panel (QML module PlgLibDeviceStanley).
class BeMaintenanceDeviceStanley : public OpDevice::BeMaintenanceOpDevice
{
    Q_OBJECT
    Q_PROPERTY(StanleyDevice::OLM_DStanleyChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged
                   FINAL)

public:
    explicit BeMaintenanceDeviceStanley(QObject *parent = nullptr);

    //! The status list; nothing fills it on these devices.
    OLM_DStanleyChannel *statusChannelsModel();
};

} // namespace StanleyDevice
