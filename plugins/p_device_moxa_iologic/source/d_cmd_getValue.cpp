/*
 * Reads one channel through the driver and answers its first value. executeTheCommand() takes the
 * address and register type from the channel table and sends one read; rplRead() checks the reply
 * and sets the result. Nothing is kept in the object between the two.
 */
#include "d_cmd_getValue.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_register = QStringLiteral("register");
const QString c_value = QStringLiteral("value");
constexpr int c_readTimeoutMs = 3000;

} // namespace

DCmdGetValue::DCmdGetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValue"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"));
    declareAResult(c_value, QStringLiteral("ui16"),
        QStringLiteral("Return 0 or 1 for digital IO and a 16 bits unsigned interger for analog IO"));
}

DCmdGetValue::DCmdGetValue(QObject *parent)
    : DCmdGetValue(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetValue>(new DCmdGetValue(parameters, parent()));
}

bool DCmdGetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString channel = getParameterValue(c_channel).toString();
    // Comes before the table lookups below, which need an existing channel to give a meaningful
    // address and type.
    if (!ModbusIoDevice::hasChannel(*this, channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << channel;
        return false;
    }
    quint32 address = getInfoFromChannel(channel, c_register, QMetaType::UInt).toUInt();
    const QString registerType = ModbusIoDevice::channelText(*this, channel, QStringLiteral("readRegisterType"));
    // Coils are read through the pulse-status coils, which mirror the outputs.
    if (registerType == QLatin1String("coilsRegister"))
        address += getInfoFromChannel(QStringLiteral("DO_PulseStatus"), c_register, QMetaType::UInt).toUInt();
    // A Modbus address has 16 bits, and the sum above can exceed them: 65535 + 3 = 65538 becomes
    // 2.
    const QVariantMap parameters { { c_register, int(address & 0xFFFFu) },
        { QStringLiteral("registerType"), registerType } };
    // A return value of 0 means that nothing was sent, which ends the command as failed.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("read"), parameters, c_readTimeoutMs,
               DReplyCallback(this, &DCmdGetValue::rplRead))
        != 0;
}

bool DCmdGetValue::rplRead(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &values);
    if (fault != ModbusIoDevice::ReplyFault::None) {
        D_LOG(critical) << qUtf8Printable(ModbusIoDevice::replyFaultText(fault));
        return false;
    }
    // first() on an empty list is undefined, so this line relies on the check above having
    // answered None. Further values in the reply are ignored.
    return commandUpdateResult(c_value, values.first().toUInt());
}

} // namespace MoxaIoLogicDevice
