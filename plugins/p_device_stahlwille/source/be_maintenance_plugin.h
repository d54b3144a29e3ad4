#pragma once

#include <device_panel/be_maintenance_receiver_device.h>

namespace StahlwilleDevice {

/*!
 * The native side of the Stahlwille device's maintenance panel: the
 * fields of the last line the wrench sent ("Event number", "Execution
 * time", "Internal date/time", "Sign", "Torque").
 *
 * The panel only watches: it listens with "listenMaintenance", never with
 * the tool's "listenEventsData", so opening it writes nothing to the
 * wrench, closes no link and takes no tightening record from the tool.
 */
class BeMaintenanceDeviceStahlwille : public DevicePanel::BeMaintenanceReceiverDevice
{
    Q_OBJECT

public:
    explicit BeMaintenanceDeviceStahlwille(QObject *parent = nullptr);

    //! The fields of a wrench line; empty for a line of 4 bytes or fewer, or one that does not match.
    static QVariantMap convertFrameToMap(const QByteArray &frame);

protected:
    QVariantMap convertValue(const QVariant &value) const override;
    QString listenCommand() const override;
};

} // namespace StahlwilleDevice
