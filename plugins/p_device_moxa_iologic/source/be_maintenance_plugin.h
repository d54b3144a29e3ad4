#pragma once

#include <modbus_io_device/be_maintenance_modbus_io_device.h>
#include "d_moxa_channel.h"

#include <QSharedPointer>
#include <QString>

namespace MoxaIoLogicDevice {

/*!
 * The back-end of the module's maintenance panel: software version, model
 * name and MAC address from "getInfo", and every public channel with its
 * live value; a click on a digital output sends "setValue" with the
 * negation of the value last read, and its success reads the output back.
 * The refresh, click and reply rules are those of every Modbus I/O panel
 * (ModbusIoDevice::BeMaintenanceModbusIoDevice).
 */
class BeMaintenanceDeviceMoxaIoLogic : public ModbusIoDevice::BeMaintenanceModbusIoDevice
{
    Q_OBJECT
    Q_PROPERTY(QString modelName READ modelName NOTIFY modelNameChanged FINAL)
    Q_PROPERTY(QString macAddress READ macAddress NOTIFY macAddressChanged FINAL)
    Q_PROPERTY(MoxaIoLogicDevice::OLM_DMoxaChannel *channelsModel READ channelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceDeviceMoxaIoLogic(QObject *parent = nullptr);

    QString modelName() const { return m_modelName; }
    QString macAddress() const { return m_macAddress; }
    OLM_DMoxaChannel *channelsModel() { return &m_channelsModel; }

    void setModelName(const QString &modelName);
    void setMacAddress(const QString &macAddress);
    //! The channel of row \a index; null outside the list.
    QSharedPointer<DMoxaChannel> getChannelAt(int index) const;

signals:
    void modelNameChanged();
    void macAddressChanged();

protected:
    int channelCount() const override { return m_channelsModel.length(); }
    QSharedPointer<ModbusIoDevice::DModbusIoChannel> channelItem(int index) const override { return getChannelAt(index); }
    void appendChannel(const QVariantMap &entry) override;
    void applyDeviceInformation(const QVariantMap &information) override;

private:
    QString m_modelName;
    QString m_macAddress;
    OLM_DMoxaChannel m_channelsModel;
};

} // namespace MoxaIoLogicDevice
