/*
 * Common base for commands that pass settings to the driver and report whether it accepted them.
 * sendToDriver() issues the instruction, and cbDriverReply() later turns the driver's answer into
 * this command's own result.
 */
#include "d_cmd_link_setting.h"

#include "d_wrench_frame.h"

namespace StahlwilleDevice {

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");

} // namespace

DCmdLinkSetting::DCmdLinkSetting(
    const QString &name, const QString &description, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, parameters, parent)
{
    setDescription(description);
    declareAParameter(QStringLiteral("serialId"), QStringLiteral("strg"), QStringLiteral("The serial ID of the device"),
        QString(QLatin1String("")));
}

void DCmdLinkSetting::readSerialId()
{
    m_serialId = serialIdBytes(getParameterValue(QStringLiteral("serialId")).toString());
}

// The instruction goes out under this command's own name, so the name given to the constructor
// also selects the driver's command.
void DCmdLinkSetting::sendToDriver(const QVariantMap &settings)
{
    // Nothing sent means no reply: the caller's own reply time-out ends its wait.
    addInstruction(QStringLiteral("driver"), commandName(), settings, driverReplyTimeoutMs(),
        DReplyCallback(this, &DCmdLinkSetting::cbDriverReply));
}

// A reply without "cmd_success" counts as a failure.
bool DCmdLinkSetting::cbDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return commandUpdateResult(c_cmdSuccess, reply.value(c_cmdSuccess, false).toBool());
}

} // namespace StahlwilleDevice
