#pragma once

#include <device_panel/be_maintenance_receiver_device.h>

namespace MitutoyoCaliperDevice {

/*!
 * The native side of the caliper receiver's maintenance panel: a live
 * monitor of the last measurement the receiver sent ("Measurement", in
 * millimetres). Its listening is an order of its own beside the tool's.
 */
class BeMaintenanceDeviceUwave : public DevicePanel::BeMaintenanceReceiverDevice
{
    Q_OBJECT

public:
    explicit BeMaintenanceDeviceUwave(QObject *parent = nullptr);

    //! {"Measurement": the value as text and " mm"}.
    static QVariantMap convertMeasurementToMap(const QVariant &value);

protected:
    QVariantMap convertValue(const QVariant &value) const override;
    //! The receiver's listening hands each measurement under "value".
    QString replyKey() const override;
};

} // namespace MitutoyoCaliperDevice
