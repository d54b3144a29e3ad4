/*
 * Follows one tool channel through a recurrent device instruction and reports a result for each
 * well-formed reading. Starting resolves the channel, builds the edge watch and picks one of two
 * reply handlers: one reports whether the edge condition holds, the other the plain reading. The
 * instruction id kept at the start is what the stop needs to end the device's listening before the
 * command itself finishes.
 */
#include "d_cmd_listenEvents.h"

#include "d_gpio_device.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>

using namespace GpioTool;

namespace ToolGpio {

namespace {

const QString c_value = QStringLiteral("value");
const QString c_lastValue = QStringLiteral("lastValue");

} // namespace

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen events from the gpio channel"));
    declareAParameter(QStringLiteral("channel"), QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAParameter(QStringLiteral("edge"), QStringLiteral("strg"),
        QStringLiteral("Edge detection mode: RE: Rising Edge, FE: falling Edge, HL: hight level, LL: low level, "
                       "default: déactivated"),
        QString(""));
    declareAResult(c_value, QStringLiteral("ui16"), QStringLiteral("Value"));
    declareAResult(c_lastValue, QStringLiteral("ui16"), QStringLiteral("Last value"));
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
    const ToolChannel channel = resolveChannel(*this, ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(faultText(channel));
        return false;
    }
    // A new watch for each run forgets the previous reading, so a level seen in an earlier run
    // cannot make an edge with the first reading of this one.
    m_watch = EdgeWatch(edgeModeOf(getParameterValue(QStringLiteral("edge")).toString()));
    // The handler is chosen once, before sending, and serves every reply of the run; changing the
    // edge takes a new run.
    const DReplyCallback handler = m_watch.hasCondition()
        ? DReplyCallback(this, &DCmdListenEvents::receiveConditionReply)
        : DReplyCallback(this, &DCmdListenEvents::receiveReadingReply);
    m_deviceInstructionId = addInstruction(c_deviceRole, QStringLiteral("listenEvents"),
        { { QStringLiteral("channel"), channel.deviceChannel } }, c_deviceTimeoutMs, handler);
    // A listening that could not be sent would wait for its stop with nothing to report.
    return m_deviceInstructionId != 0;
}

bool DCmdListenEvents::receiveConditionReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const Reading reading = readingOf(reply, ReadingForm::ListIntegerOrNumber);
    if (!reading.ok) {
        D_LOG(critical) << qUtf8Printable(reading.fault);
        return false;
    }
    // The watch compares a reading with the one before it, so each valid reading must pass through
    // here exactly once. With "RE", the readings 0 then 1 report "value" false then true, and
    // "lastValue" 0 then 1. A malformed reply has returned above and does not disturb the stored
    // reading.
    const bool holds = m_watch.take(reading.value);
    return commandSetReply({ { c_value, holds }, { c_lastValue, reading.value } });
}

bool DCmdListenEvents::receiveReadingReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const Reading reading = readingOf(reply, ReadingForm::ListWord);
    if (!reading.ok) {
        D_LOG(critical) << qUtf8Printable(reading.fault);
        return false;
    }
    return commandSetReply({ { c_value, reading.value }, { c_lastValue, reading.value } });
}

bool DCmdListenEvents::finishTheCommand(bool &finishedNow)
{
    // An id of 0 means no listening was sent, so there is nothing to stop on the device.
    Q_UNUSED(finishedNow)
    if (m_deviceInstructionId != 0)
        stopTheInstruction(m_deviceInstructionId);
    bool finished = false;
    return commandFinish(finished);
}

} // namespace ToolGpio
