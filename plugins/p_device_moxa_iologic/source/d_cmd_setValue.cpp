#include "d_cmd_setValue.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_register = QStringLiteral("register");
constexpr quint16 c_allBits = 0xFFFF;
constexpr quint16 c_fullWidth = 0xFFFF;
constexpr quint16 c_idleWidth = 1;
constexpr int c_readTimeoutMs = 3000;

} // namespace

DCmdSetValue::DCmdSetValue(const QVariantMap &parameters, QObject *parent)
    : DMoxaPulseCommand(QStringLiteral("setValue"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAParameter(c_value, QStringLiteral("ui16"), QStringLiteral("Value to set on the GPIO"), QString());
    declareAParameter(QStringLiteral("bitMask"), QStringLiteral("ui16"), QStringLiteral("Value to set on the GPIO"),
        int(c_allBits));
    declareDoneOk();
}

DCmdSetValue::DCmdSetValue(QObject *parent)
    : DCmdSetValue(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetValue>(new DCmdSetValue(parameters, parent()));
}

void DCmdSetValue::logCritical(const QString &text)
{
    D_LOG(critical) << qUtf8Printable(text);
}

bool DCmdSetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_channel = getParameterValue(c_channel).toString();
    if (!isKnownChannel(m_channel))
        return false;
    m_channelRegister = ModbusIoDevice::channelRegister(*this, m_channel);
    m_bitMask = quint16(getParameterValue(QStringLiteral("bitMask")).toUInt() & 0xFFFFu);
    const QString readType = ModbusIoDevice::channelText(*this, m_channel, QStringLiteral("readRegisterType"));

    if (m_bitMask != c_allBits) {
        const QVariantMap parameters { { c_register, int(m_channelRegister) },
            { QStringLiteral("registerType"), readType } };
        return addInstruction(QStringLiteral("driver"), QStringLiteral("read"), parameters, c_readTimeoutMs,
                   DReplyCallback(this, &DCmdSetValue::rplReadRegister))
            != 0;
    }

    const bool activeLevelHigh
        = getInfoFromChannel(m_channel, QStringLiteral("activeLevelHigh"), QMetaType::Bool, false).toBool();
    const quint16 value = quint16(getParameterValue(c_value).toUInt() & 0xFFFFu);
    const quint16 activeWord = value != 0 ? c_fullWidth : c_idleWidth;
    return sendPulseWrites(m_channelRegister, activeLevelHigh ? activeWord : c_idleWidth,
        activeLevelHigh ? c_idleWidth : activeWord, int(value));
}

bool DCmdSetValue::rplReadRegister(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    if (!takeValues(reply, values))
        return commandSetReply({ { QStringLiteral("doneOk"), false } });
    const quint32 current = values.first().toUInt();
    const quint32 value = getParameterValue(c_value).toUInt();
    const quint16 merged = quint16(((current & ~quint32(m_bitMask)) | (value & m_bitMask)) & 0xFFFFu);
    const QString writeType = ModbusIoDevice::channelText(*this, m_channel, QStringLiteral("writeRegisterType"));
    if (!sendWrite(m_channelRegister, writeType, int(merged)))
        return commandSetReply({ { QStringLiteral("doneOk"), false } });
    return true;
}

} // namespace MoxaIoLogicDevice
