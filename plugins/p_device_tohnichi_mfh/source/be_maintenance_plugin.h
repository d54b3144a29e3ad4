#pragma once

#include <device_panel/be_maintenance_receiver_device.h>

namespace TohnichiMfhDevice {

/*!
 * The native side of the device's maintenance panel: a live monitor of
 * the last line the device sent, split into named fields by
 * convertFrameToMap(). Its listening is an order of its own beside the
 * tool's.
 */
class BeMaintenanceDeviceFh : public DevicePanel::BeMaintenanceReceiverDevice
{
    Q_OBJECT

public:
    explicit BeMaintenanceDeviceFh(QObject *parent = nullptr);

    static QVariantMap convertFrameToMap(const QByteArray &frame);

protected:
    QVariantMap convertValue(const QVariant &value) const override;
};

} // namespace TohnichiMfhDevice
