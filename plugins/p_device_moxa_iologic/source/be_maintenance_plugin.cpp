/*
 * Fills the panel's identity fields and channel rows from the maps handed to the two overrides.
 * The setters emit their signal only on a real change, so a refresh with the same data leaves the
 * bindings alone.
 */
#include "be_maintenance_plugin.h"

namespace MoxaIoLogicDevice {

BeMaintenanceDeviceMoxaIoLogic::BeMaintenanceDeviceMoxaIoLogic(QObject *parent)
    : BeMaintenanceModbusIoDevice(QStringLiteral("PlgLibDeviceMoxaIoLogic"),
        QStringLiteral("BeMaintenanceDeviceMoxaIoLogic::"), QStringLiteral("setValue"), parent)
{
}

void BeMaintenanceDeviceMoxaIoLogic::setModelName(const QString &modelName)
{
    if (m_modelName == modelName)
        return;
    m_modelName = modelName;
    emit modelNameChanged();
}

void BeMaintenanceDeviceMoxaIoLogic::setMacAddress(const QString &macAddress)
{
    if (m_macAddress == macAddress)
        return;
    m_macAddress = macAddress;
    emit macAddressChanged();
}

QSharedPointer<DMoxaChannel> BeMaintenanceDeviceMoxaIoLogic::getChannelAt(int index) const
{
    // value() gives a null pointer for an index outside the list, where at() would assert.
    return m_channelsModel.m_items.value(index);
}

void BeMaintenanceDeviceMoxaIoLogic::appendChannel(const QVariantMap &entry)
{
    // An entry from which no channel can be made gets no row, so row numbers count the accepted
    // entries only.
    if (const QSharedPointer<DMoxaChannel> channel = DMoxaChannel::create(entry))
        m_channelsModel.append(channel);
}

void BeMaintenanceDeviceMoxaIoLogic::applyDeviceInformation(const QVariantMap &information)
{
    BeMaintenanceModbusIoDevice::applyDeviceInformation(information);
    setModelName(information.value(QStringLiteral("modelName")).toString());
    setMacAddress(information.value(QStringLiteral("macAddress")).toString());
}

} // namespace MoxaIoLogicDevice
