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

//! The back-end of the STANLEY device's maintenance panel (QML module PlgLibDeviceStanley).
class BeMaintenanceDeviceStanley : public OpDevice::BeMaintenanceOpDevice
{
    Q_OBJECT

public:
    explicit BeMaintenanceDeviceStanley(QObject *parent = nullptr);
};

} // namespace StanleyDevice
