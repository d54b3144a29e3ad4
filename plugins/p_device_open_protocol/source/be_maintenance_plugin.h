#pragma once

#include <op_device/be_maintenance_op_device.h>

//! A status channel of the generic Open Protocol device's maintenance panel.

namespace OpenProtocolDevice {

class DOpenProtocolChannel : public OpDevice::DOpDeviceChannel
{
    Q_OBJECT

public:
    explicit DOpenProtocolChannel(QObject *parent = nullptr);

    //! A channel made from its definition; null for an empty one.
    static QSharedPointer<DOpenProtocolChannel> create(const QVariantMap &definition);
};

//! The status list of the generic Open Protocol device's maintenance panel, on the panels' shared list model.
class OLM_DOpenProtocolChannel : public DevicePanel::OLM_DDevicePanelChannel
{
    Q_OBJECT

public:
    using OLM_DDevicePanelChannel::OLM_DDevicePanelChannel;
};

//! The back-end of the generic Open Protocol device's maintenance panel (QML module PlgLibDeviceOpenProtocol).
class BeMaintenanceDeviceOpenProtocol : public OpDevice::BeMaintenanceOpDevice
{
    Q_OBJECT
    Q_PROPERTY(OpenProtocolDevice::OLM_DOpenProtocolChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged
                   FINAL)

public:
    explicit BeMaintenanceDeviceOpenProtocol(QObject *parent = nullptr);

    //! The status list; nothing fills it on these devices.
    OLM_DOpenProtocolChannel *statusChannelsModel();
};

} // namespace OpenProtocolDevice
