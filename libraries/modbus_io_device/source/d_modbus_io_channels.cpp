/*
 * Builds the parameter maps of the driver's reads and writes from the command's channel table, and
 * holds the checks made before sending: known channel, address range, value given. The map
 * builders read the fields through channelRegister() and channelText() and do not check the
 * channel themselves.
 */
#include <modbus_io_device/d_modbus_io_channels.h>

#include <plugins_management/commands/d_abstract_command.h>

namespace ModbusIoDevice {

bool hasChannel(DAbstractCommand &command, const QString &channel)
{
    // A known channel always answers its id as text; an unknown one the
    // invalid default.
    return !channel.isEmpty()
        && command.getInfoFromChannel(channel, QStringLiteral("id"), QMetaType::QString, QVariant()).isValid();
}

quint16 channelRegister(DAbstractCommand &command, const QString &channel, const QString &field)
{
    // The mask keeps the low 16 bits: 65535 stays as it is, 65537 becomes 1.
    return quint16(command.getInfoFromChannel(channel, field, QMetaType::UInt).toUInt() & 0xFFFFu);
}

QString channelText(DAbstractCommand &command, const QString &channel, const QString &field)
{
    return command.getInfoFromChannel(channel, field, QMetaType::QString).toString();
}

QVariantMap readParameters(DAbstractCommand &command, const QString &channel)
{
    return { { QStringLiteral("register"), int(channelRegister(command, channel)) },
        { QStringLiteral("registerType"), channelText(command, channel, QStringLiteral("readRegisterType")) } };
}

QVariantMap runReadParameters(DAbstractCommand &command, const QString &channel)
{
    QVariantMap parameters = readParameters(command, channel);
    // The size goes through the same 16-bit reduction as a register, so 65536 becomes 0.
    parameters.insert(QStringLiteral("dataSize"), int(channelRegister(command, channel, QStringLiteral("size"))));
    return parameters;
}

QVariantMap writeParameters(DAbstractCommand &command, const QString &channel, const QVariant &data)
{
    return { { QStringLiteral("register"), int(channelRegister(command, channel)) },
        { QStringLiteral("registerType"), channelText(command, channel, QStringLiteral("writeRegisterType")) },
        { QStringLiteral("data"), data } };
}

quint16 addressSum(quint16 base, quint16 offset, bool *ok)
{
    // The sum is made in 32 bits to keep the carry: 65530 + 6 gives 65536 and is refused, where 16
    // bits would give 0 and seem to fit.
    const quint32 sum = quint32(base) + quint32(offset);
    const bool fits = sum <= 0xFFFFu;
    if (ok)
        *ok = fits;
    return fits ? quint16(sum) : 0;
}

bool isMissingValue(const QVariant &value)
{
    // Zero and false count as given values; among valid values only an empty text is missing.
    return !value.isValid() || (value.userType() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace ModbusIoDevice
