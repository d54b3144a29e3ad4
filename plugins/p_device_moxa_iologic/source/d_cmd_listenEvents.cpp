#include "d_cmd_listenEvents.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");
constexpr int c_listenTimeoutMs = 3000;

} // namespace

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEvents"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"));
    declareAResult(c_values, QStringLiteral("vart"),
        QStringLiteral("Return 0 or 1 for digital IO and a 16 bits unsigned interger for analog IO"));
}

DCmdListenEvents::DCmdListenEvents(QObject *parent)
    : DCmdListenEvents(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenEvents::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenEvents>(new DCmdListenEvents(parameters, parent()));
}

bool DCmdListenEvents::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_channel = getParameterValue(c_channel).toString();
    if (m_channel.isEmpty()) {
        D_LOG(critical) << "ERROR: Register number not valid";
        return false;
    }
    if (!ModbusIoDevice::hasChannel(*this, m_channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << m_channel;
        return false;
    }
    const QVariantMap parameters {
        { QStringLiteral("register"), int(ModbusIoDevice::channelRegister(*this, m_channel)) },
        { QStringLiteral("registerType"),
            ModbusIoDevice::channelText(*this, m_channel, QStringLiteral("readRegisterType")) },
        { QStringLiteral("dataSize"), 1 },
    };
    return addInstruction(QStringLiteral("driver"), QStringLiteral("listen"), parameters, c_listenTimeoutMs,
               DReplyCallback(this, &DCmdListenEvents::rplListen))
        != 0;
}

bool DCmdListenEvents::rplListen(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_values)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    const QVariant entry = reply.value(c_values);
    QVariantList values;
    if (entry.userType() == QMetaType::QVariantList)
        values = entry.toList();
    else
        D_LOG(critical) << "ERROR: Reply data format not managed";
    if (values.size() != 1) {
        D_LOG(critical) << "ERROR: Command returns unwaited number of data :" << values.size() << "expected" << 1
                        << ", receivedData =" << entry;
        // Taken and dropped: handed on, the reading would reach the caller as a change.
        return true;
    }
    return commandUpdateResult(c_values, QVariantMap { { c_values, values } });
}

} // namespace MoxaIoLogicDevice
