#pragma once

#include <modbus_io_device/d_modbus_io_channel.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace MoxaIoLogicDevice {

/*!
 * One I/O channel of the module as the maintenance panel shows it: its
 * identifier, display name, kind and last known value, built from an entry
 * of the channel table with create(). The properties, their change signals
 * and the value check are those of every Modbus I/O channel item
 * (ModbusIoDevice::DModbusIoChannel).
 *
 * The kind comes from the entry's field "type" through c_channelTypesMap
 * ("analogInput", "analogOutput", "digitalInput", "digitalOutput", in that
 * letter case); any other word, or no "type", is CeCtUnknown. Only a digital
 * output (CeCtBinOut) can be switched from the panel.
 */
class DMoxaChannel : public ModbusIoDevice::DModbusIoChannel
{
    Q_OBJECT

public:
    //! The channel kind of each word of the field "type".
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DMoxaChannel(QObject *parent = nullptr);

    /*!
     * A channel without parent made from one channel-table entry: "id",
     * "name", and the field nodes of its "value" list ({"id", "value"} maps;
     * other elements are skipped, a repeated field id keeps its last value).
     * Null for an empty entry.
     */
    static QSharedPointer<DMoxaChannel> create(const QVariantMap &entry);
};

class OLM_DMoxaChannel : public __qobjectsqmllist::QObjectListModelBase<DMoxaChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace MoxaIoLogicDevice
