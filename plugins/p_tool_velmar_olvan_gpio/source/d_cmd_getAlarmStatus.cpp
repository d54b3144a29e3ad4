/*
 * Asks the device one time for the level of each linked readiness input and folds the answers into
 * a single result. Execution records how many answers are due and then sends the questions. Both
 * reply callbacks pass their reply to one shared reader, together with the level field it must
 * fill, and the reader that brings the count to zero publishes the result.
 */
#include "d_cmd_getAlarmStatus.h"

#include "d_output_writes.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_outputs.h>

namespace OlvanGpioTool {

namespace {

const QString c_ready = QStringLiteral("ready");
const QString c_value = QStringLiteral("value");
const QString c_channel = QStringLiteral("channel");

} // namespace

DCmdGetAlarmStatus::DCmdGetAlarmStatus(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getAlarmStatus"), parameters, parent)
{
    setDescription(QStringLiteral("Read the toolAvailable / toolUnavailable input pins once"));
    declareAResult(c_ready, QStringLiteral("bool"), QStringLiteral("Bit socket ready"), false);
}

DCmdGetAlarmStatus::DCmdGetAlarmStatus(QObject *parent)
    : DCmdGetAlarmStatus(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetAlarmStatus::clone(const QVariantMap &parameters)
{
    // The copy receives only the parameters and the parent, so its count and levels start from
    // their defaults.
    return QSharedPointer<DCmdGetAlarmStatus>(new DCmdGetAlarmStatus(parameters, parent()));
}

bool DCmdGetAlarmStatus::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString available = getLinkedChannel(QStringLiteral("toolAvailable"));
    const QString alarm = getLinkedChannel(QStringLiteral("toolUnavailable"));
    if (available.isEmpty() && alarm.isEmpty()) {
        D_LOG(critical) << "ERROR: neither toolAvailable nor toolUnavailable is linked to a device channel";
        return false;
    }
    // Both questions are counted before either can be answered.
    m_pendingReadings = int(!available.isEmpty()) + int(!alarm.isEmpty());
    // An unlinked available input is never asked, so its level must be filled in here; left false,
    // it would hold "ready" at false whatever the alarm says. An instruction id of 0 means the
    // question was not sent.
    if (available.isEmpty())
        m_toolAvailable = true;
    else if (addInstruction(c_deviceRole, QStringLiteral("getValue"), { { c_channel, available } }, c_deviceTimeoutMs,
                 DReplyCallback(this, &DCmdGetAlarmStatus::cbToolAvailableReply))
        == 0)
        return false;
    if (!alarm.isEmpty()
        && addInstruction(c_deviceRole, QStringLiteral("getValue"), { { c_channel, alarm } }, c_deviceTimeoutMs,
               DReplyCallback(this, &DCmdGetAlarmStatus::cbToolUnavailableReply))
            == 0)
        return false;
    return true;
}

bool DCmdGetAlarmStatus::cbToolAvailableReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return takeReading(reply, m_toolAvailable);
}

bool DCmdGetAlarmStatus::cbToolUnavailableReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return takeReading(reply, m_toolUnavailable);
}

// With both inputs linked the count starts at 2. An available reading of 1 lowers it to 1 and
// publishes nothing; an alarm reading of 0 then lowers it to 0 and publishes true.
bool DCmdGetAlarmStatus::takeReading(const QVariantMap &reply, bool &level)
{
    const auto value = reply.constFind(c_value);
    // This return comes before the countdown, so an answer without a value leaves the count above
    // zero and the other input's answer cannot publish a half-known result.
    if (value == reply.constEnd()) {
        D_LOG(critical) << "ERROR: reply does not contain value";
        return false;
    }
    // The level is stored before the count drops, because the last answer publishes from both
    // fields straight away.
    level = GpioTool::wordOf(*value) != 0;
    if (--m_pendingReadings > 0)
        return true;
    return commandUpdateResult(c_ready, m_toolAvailable && !m_toolUnavailable);
}

} // namespace OlvanGpioTool
