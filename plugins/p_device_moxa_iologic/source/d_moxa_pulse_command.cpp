#include "d_moxa_pulse_command.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>

#include <array>

namespace MoxaIoLogicDevice {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_register = QStringLiteral("register");
const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");
const QString c_pulseOnWidth = QStringLiteral("pulseOnWidth");
const QString c_pulseOffWidth = QStringLiteral("pulseOffWidth");
constexpr int c_writeTimeoutMs = 3000;

} // namespace

DMoxaPulseCommand::DMoxaPulseCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
{
}

void DMoxaPulseCommand::declareDoneOk()
{
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

void DMoxaPulseCommand::declareCallerPulse()
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAParameter(c_pulseOnWidth, QStringLiteral("int"), QStringLiteral("On pulse width (ms)"), QString());
    declareAParameter(c_pulseOffWidth, QStringLiteral("int"), QStringLiteral("Off pulse width (ms)"), QString());
    declareAParameter(c_values, QStringLiteral("varL"), QStringLiteral("Values to set on the channel"), QString());
    declareDoneOk();
}

bool DMoxaPulseCommand::writeCallerPulse()
{
    if (!commandExecute())
        return false;
    const QString channel = getParameterValue(c_channel).toString();
    if (!isKnownChannel(channel))
        return false;
    // One value is the list of that value: the GPIO tool and the lock of the
    // I/O tools write one output level, as they do on every other device.
    QVariant values = getParameterValue(c_values);
    const int type = values.userType();
    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong || type == QMetaType::ULongLong
        || type == QMetaType::Double || type == QMetaType::Bool)
        values = QVariantList { values };
    if (values.userType() != QMetaType::QVariantList || values.toList().isEmpty()) {
        logCritical(QStringLiteral("ERROR: No list of values to write on the channel \"%1\"").arg(channel));
        return false;
    }
    // A width of 0 would never switch: the module's shortest is 1.
    const auto width = [this](const QString &name) {
        const quint16 word = quint16(getParameterValue(name).toUInt() & 0xFFFFu);
        return word == 0 ? quint16(1) : word;
    };
    const quint16 onWidth = width(c_pulseOnWidth);
    const quint16 offWidth = width(c_pulseOffWidth);
    const bool activeLevelHigh
        = getInfoFromChannel(channel, QStringLiteral("activeLevelHigh"), QMetaType::Bool, false).toBool();
    return sendPulseWrites(ModbusIoDevice::channelRegister(*this, channel), activeLevelHigh ? onWidth : offWidth,
        activeLevelHigh ? offWidth : onWidth, values);
}

bool DMoxaPulseCommand::isKnownChannel(const QString &channel)
{
    if (ModbusIoDevice::hasChannel(*this, channel))
        return true;
    logCritical(QStringLiteral("ERROR: Channel not found in the channel table: \"%1\"").arg(channel));
    return false;
}

bool DMoxaPulseCommand::sendPulseWrites(
    quint16 channelRegister, quint16 onWord, quint16 offWord, const QVariant &statusData)
{
    struct Write
    {
        QString entry;
        QVariant data;
        quint16 address = 0;
        QString registerType;
    };
    std::array<Write, 3> writes { { { QStringLiteral("DO_PulseOnWidth"), int(onWord), 0, QString() },
        { QStringLiteral("DO_PulseOffWidth"), int(offWord), 0, QString() },
        { QStringLiteral("DO_PulseStatus"), statusData, 0, QString() } } };
    for (Write &write : writes) {
        if (!isKnownChannel(write.entry))
            return false;
        bool fits = false;
        write.address
            = ModbusIoDevice::addressSum(ModbusIoDevice::channelRegister(*this, write.entry), channelRegister, &fits);
        if (!fits) {
            logCritical(QStringLiteral("ERROR: The address of %1 for the channel register %2 is above 65535")
                            .arg(write.entry)
                            .arg(channelRegister));
            return false;
        }
        write.registerType = ModbusIoDevice::channelText(*this, write.entry, QStringLiteral("writeRegisterType"));
    }
    for (const Write &write : writes) {
        if (!sendWrite(write.address, write.registerType, write.data))
            return false;
    }
    return true;
}

bool DMoxaPulseCommand::sendWrite(quint16 address, const QString &registerType, const QVariant &data)
{
    const QVariantMap parameters { { c_register, int(address) }, { QStringLiteral("data"), data },
        { QStringLiteral("registerType"), registerType } };
    if (addInstruction(QStringLiteral("driver"), QStringLiteral("write"), parameters, c_writeTimeoutMs,
            DReplyCallback(this, &DMoxaPulseCommand::rplWriteValue))
        == 0)
        return false;
    ++m_pendingWrites;
    return true;
}

bool DMoxaPulseCommand::takeValues(const QVariantMap &reply, QVariantList &values)
{
    const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &values);
    if (fault == ModbusIoDevice::ReplyFault::None)
        return true;
    logCritical(ModbusIoDevice::replyFaultText(fault));
    return false;
}

bool DMoxaPulseCommand::rplWriteValue(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    // [0]: the module did not echo the write as Modbus requires.
    if (!takeValues(reply, values) || !values.first().toBool())
        m_allAcknowledged = false;
    if (--m_pendingWrites > 0)
        return true;
    return commandSetReply({ { c_doneOk, m_allAcknowledged } });
}

} // namespace MoxaIoLogicDevice
