#pragma once

#include <modbus_io_device/be_maintenance_modbus_io_device.h>
#include "d_tessaro_channel.h"

#include <QSharedPointer>

namespace TessaroDevice {

/*!
 * The back-end of the controller's maintenance panel: software version and
 * serial number from "getInfo", and every public channel with its live
 * value; a click on a digital output sends "setTessaroValue" with the
 * negation of the value last read, and its success reads the output back,
 * so that a second click toggles from the controller's own state. The
 * refresh, click and reply rules are those of every Modbus I/O panel
 * (ModbusIoDevice::BeMaintenanceModbusIoDevice).
 */
class BeMaintenanceDeviceTessaro : public ModbusIoDevice::BeMaintenanceModbusIoDevice
{
    Q_OBJECT
    Q_PROPERTY(TessaroDevice::OLM_DTessaroChannel *channelsModel READ channelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceDeviceTessaro(QObject *parent = nullptr);

    OLM_DTessaroChannel *channelsModel() { return &m_channelsModel; }
    //! The channel of row \a index; null outside the list.
    QSharedPointer<DTessaroChannel> getChannelAt(int index) const;

protected:
    int channelCount() const override { return m_channelsModel.length(); }
    QSharedPointer<ModbusIoDevice::DModbusIoChannel> channelItem(int index) const override { return getChannelAt(index); }
    void appendChannel(const QVariantMap &entry) override;

private:
    OLM_DTessaroChannel m_channelsModel;
};

} // namespace TessaroDevice
