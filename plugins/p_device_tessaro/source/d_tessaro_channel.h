#pragma once

#include <modbus_io_device/d_modbus_io_channel.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace TessaroDevice {

/*!
 * One I/O channel of the controller as the maintenance panel shows it,
 * made from one entry of the element's "channels" with create(): "id",
 * "name", and the field nodes of its "value" list. The properties (id,
 * name, label, value, type), their change signals and the value check are
 * those of every Modbus I/O channel item (ModbusIoDevice::DModbusIoChannel).
 *
 * The kind comes from the field "type" through c_channelTypesMap
 * ("analogInput", "analogOutput", "digitalInput", "digitalOutput", in that
 * letter case; any other word is CeCtUnknown). Only a digital output can be
 * switched.
 */
class DTessaroChannel : public ModbusIoDevice::DModbusIoChannel
{
    Q_OBJECT

public:
    //! The channel kind of each word of the field "type".
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DTessaroChannel(QObject *parent = nullptr);

    //! A channel without parent made from \a entry; null for an empty entry.
    static QSharedPointer<DTessaroChannel> create(const QVariantMap &entry);
};

class OLM_DTessaroChannel : public __qobjectsqmllist::QObjectListModelBase<DTessaroChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace TessaroDevice
