/*
 * Supplies the shared Modbus I/O panel with Tessaro channels: the base gets its names and write
 * command here, and its channel hooks work on the typed list model.
 */
#include "be_maintenance_plugin.h"

namespace TessaroDevice {

BeMaintenanceDeviceTessaro::BeMaintenanceDeviceTessaro(QObject *parent)
    : BeMaintenanceModbusIoDevice(QStringLiteral("PlgLibDeviceTessaro"), QStringLiteral("BeMaintenanceDeviceTessaro::"),
        QStringLiteral("setTessaroValue"), parent)
{
}

QSharedPointer<DTessaroChannel> BeMaintenanceDeviceTessaro::getChannelAt(int index) const
{
    return m_channelsModel.m_items.value(index);
}

void BeMaintenanceDeviceTessaro::appendChannel(const QVariantMap &entry)
{
    // An entry that gives no channel adds no row, so the model holds no null channels from here.
    if (const QSharedPointer<DTessaroChannel> channel = DTessaroChannel::create(entry))
        m_channelsModel.append(channel);
}

} // namespace TessaroDevice
