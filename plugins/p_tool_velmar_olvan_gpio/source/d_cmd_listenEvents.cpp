/*
 * Keeps a readiness result current while the device reports changes on up to two inputs. Execution
 * starts listening on the linked ones and keeps their instruction ids; a reply updates the level
 * held for its input, and readiness is then worked out from both held levels. Finishing uses the
 * kept ids to stop the listening before the command itself ends.
 */
#include "d_cmd_listenEvents.h"

#include "d_output_writes.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_edges.h>

namespace OlvanGpioTool {

namespace {

const QString c_ready = QStringLiteral("ready");
const QString c_listenEvents = QStringLiteral("listenEvents");
const QString c_channel = QStringLiteral("channel");

} // namespace

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to the toolAvailable / toolUnavailable input pins"));
    declareAResult(c_ready, QStringLiteral("bool"), QStringLiteral("Bit socket ready"), false);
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
    const QString available = getLinkedChannel(QStringLiteral("toolAvailable"));
    const QString alarm = getLinkedChannel(QStringLiteral("toolUnavailable"));
    if (!available.isEmpty()) {
        m_availableInstructionId = addInstruction(c_deviceRole, c_listenEvents, { { c_channel, available } },
            c_deviceTimeoutMs, DReplyCallback(this, &DCmdListenEvents::cbToolAvailableReply));
    } else if (!alarm.isEmpty()) {
        m_toolAvailable = true;
    } else {
        D_LOG(critical) << "ERROR: neither toolAvailable nor toolUnavailable is linked to a device channel";
        return false;
    }
    if (!alarm.isEmpty()) {
        m_unavailableInstructionId = addInstruction(c_deviceRole, c_listenEvents, { { c_channel, alarm } },
            c_deviceTimeoutMs, DReplyCallback(this, &DCmdListenEvents::cbToolUnavailableReply));
    }
    // An id of 0 marks an input that will send no readings. With only the alarm linked, true goes
    // out at once and turns false when the alarm reads active. If the available input is linked
    // but its listening was not sent, its level stays false and so does "ready".
    if (m_availableInstructionId == 0 || m_unavailableInstructionId == 0)
        publishReady();
    return true;
}

// The output argument is written only for a fault-free reply. After any other reply the callbacks
// return false without publishing, so the last good level stays in force.
bool DCmdListenEvents::readReplyValue(const QVariantMap &reply, bool &value)
{
    const GpioTool::Level level = GpioTool::levelOf(reply);
    switch (level.fault) {
    case GpioTool::LevelFault::None:
        value = level.active;
        return true;
    case GpioTool::LevelFault::NoValues:
        D_LOG(critical) << "ERROR: reply does not contain values";
        break;
    case GpioTool::LevelFault::ListSize:
        D_LOG(critical) << "ERROR: reply values list does not have the correct size" << level.listSize;
        break;
    case GpioTool::LevelFault::Shape:
        D_LOG(critical) << "ERROR: reply values in unexpected format";
        break;
    }
    return false;
}

bool DCmdListenEvents::cbToolAvailableReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!readReplyValue(reply, m_toolAvailable))
        return false;
    // Publishing does not wait for the other input. If the alarm answers first, "ready" goes out
    // as false because the available level still has its starting value.
    publishReady();
    return true;
}

bool DCmdListenEvents::cbToolUnavailableReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!readReplyValue(reply, m_toolUnavailable))
        return false;
    publishReady();
    return true;
}

void DCmdListenEvents::publishReady()
{
    commandUpdateResult(c_ready, m_toolAvailable && !m_toolUnavailable);
}

// Stops whatever listening was started, then lets the base finish and fill in the sent flag.
// Clearing each id keeps a second call from stopping the same instruction again.
bool DCmdListenEvents::finishTheCommand(bool &sent)
{
    if (m_availableInstructionId != 0) {
        stopTheInstruction(m_availableInstructionId);
        m_availableInstructionId = 0;
    }
    if (m_unavailableInstructionId != 0) {
        stopTheInstruction(m_unavailableInstructionId);
        m_unavailableInstructionId = 0;
    }
    return commandFinish(sent);
}

} // namespace OlvanGpioTool
