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

//! The back-end of the generic Open Protocol device's maintenance panel (QML module PlgLibDeviceOpenProtocol).
class BeMaintenanceDeviceOpenProtocol : public OpDevice::BeMaintenanceOpDevice
{
    Q_OBJECT

public:
    explicit BeMaintenanceDeviceOpenProtocol(QObject *parent = nullptr);
};

} // namespace OpenProtocolDevice
