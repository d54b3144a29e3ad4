/*
 * Controls the blinking of an output by writing one number to a companion channel that holds its
 * blink period, not to the output's own channel. Executing derives the companion's name, checks
 * that the table has it, works out the period and sends one "write". The reply callback reduces
 * the driver's answer to "doneOk" and logs the fault, if there is one.
 */
#include "d_cmd_setBlink.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace TessaroDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_interval = QStringLiteral("interval");
const QString c_dutyCycle = QStringLiteral("dutyCycle");
const QString c_values = QStringLiteral("values");
const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_writeTimeoutMs = 3000;

} // namespace

DCmdSetBlink::DCmdSetBlink(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setBlink"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Pin name"), QString());
    declareAParameter(c_interval, QStringLiteral("int"), QStringLiteral("Value of the pin: 1=high, 0=low"), QString());
    declareAParameter(c_dutyCycle, QStringLiteral("int"), QStringLiteral("Value of the pin: 1=high, 0=low"), QString());
    declareAParameter(c_values, QStringLiteral("int"), QStringLiteral("Value of the pin: 1=high, 0=low"), QString());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Done ok"), false);
}

DCmdSetBlink::DCmdSetBlink(QObject *parent)
    : DCmdSetBlink(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetBlink::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetBlink>(new DCmdSetBlink(parameters, parent()));
}

bool DCmdSetBlink::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // For a channel "out1" the table must also hold "out1_blinkPeriod"; an output without such an
    // entry is refused below, even if the output itself is known.
    const QString companion = getParameterValue(c_channel).toString() + QStringLiteral("_blinkPeriod");
    // Unknown, the period would go to register 0 of no table and never be answered.
    if (!ModbusIoDevice::hasChannel(*this, companion)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << companion;
        return false;
    }
    const QVariant values = getParameterValue(c_values);
    // Only a value that is present and false means off. A missing one must not, since it would
    // also convert to false and stop a blink that was asked for with an interval alone.
    const bool alwaysOff = !ModbusIoDevice::isMissingValue(values) && !values.toBool();
    // Half the interval is written, in whole numbers: 1000 gives 500 and 1001 gives 500 too. An
    // interval of 0 or 1, or one that is not a number, gives 0, the same as off.
    const int period = alwaysOff ? 0 : getParameterValue(c_interval).toInt() / 2;
    QVariantMap parameters = ModbusIoDevice::writeParameters(*this, companion, period);
    // Set after writeParameters(), so that exactly one item is written whatever size those
    // parameters may carry.
    parameters.insert(QStringLiteral("size"), 1);
    return addInstruction(QStringLiteral("driver"), QStringLiteral("write"), parameters, c_writeTimeoutMs,
               DReplyCallback(this, &DCmdSetBlink::rplWrite))
        != 0;
}

bool DCmdSetBlink::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    ModbusIoDevice::ReplyFault fault = ModbusIoDevice::ReplyFault::None;
    // The outcome and the fault are reported separately: the fault only decides what is logged,
    // while "doneOk" is what the caller gets.
    const bool doneOk = ModbusIoDevice::writeDone(reply, &fault);
    if (fault != ModbusIoDevice::ReplyFault::None)
        D_LOG(critical) << qUtf8Printable(ModbusIoDevice::replyFaultText(fault));
    // Answers on failure as well, so the caller receives an explicit false.
    return commandSetReply({ { c_doneOk, doneOk } });
}

} // namespace TessaroDevice
