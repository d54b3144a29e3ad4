/*
 * Turns the unit's stream of readings into replies to the caller. executeTheCommand() picks one of
 * two handlers from the "edge" parameter, and each reading of the run then goes through that one:
 * rplCondition() reports whether the condition holds, rplReading() passes the number on. m_watch
 * is the state kept from one reading to the next.
 */
#include "d_cmd_listenEvents.h"

#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>

namespace GpioMoxaTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_edge = QStringLiteral("edge");
const QString c_value = QStringLiteral("value");
const QString c_lastValue = QStringLiteral("lastValue");
constexpr int c_unitTimeoutMs = 4000;

} // namespace

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen events from the gpio channel"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAParameter(c_edge, QStringLiteral("strg"),
        QStringLiteral("Edge detection mode: RE: Rising Edge, FE: falling Edge, HL: hight level, LL: low level, "
                       "default: déactivated"),
        QString());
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
    const GpioTool::ToolChannel channel = GpioTool::resolveChannel(*this, GpioTool::ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
        return false;
    }
    // Set before the instruction goes out, so the first reading already finds its mode. A text
    // that is none of the four modes, such as "re", gives no condition and so plain readings.
    m_watch = GpioTool::EdgeWatch(GpioTool::edgeModeOf(getParameterValue(c_edge).toString()));
    const DReplyCallback handler = m_watch.hasCondition() ? DReplyCallback(this, &DCmdListenEvents::rplCondition)
                                                          : DReplyCallback(this, &DCmdListenEvents::rplReading);
    // Nothing sent: the run would wait for readings that never come.
    return addInstruction(QStringLiteral("device"), QStringLiteral("listenEvents"),
               { { c_channel, channel.deviceChannel } }, c_unitTimeoutMs, handler)
        != 0;
}

// An edge depends on the reading before, so each valid reading has to go through m_watch once and
// in order. With "RE", a reading 0 followed by 1 gives "value" true and "lastValue" 1.
bool DCmdListenEvents::rplCondition(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // The unit always sends a list: a plain number is no reading of it.
    const GpioTool::Reading reading = GpioTool::readingOf(reply, GpioTool::ReadingForm::ListInteger);
    // Returns before take(), so a faulty reply does not change the level that the next edge is
    // measured against.
    if (!reading.ok) {
        D_LOG(critical) << qUtf8Printable(reading.fault);
        return false;
    }
    const bool holds = m_watch.take(reading.value);
    return commandSetReply({ { c_value, holds }, { c_lastValue, reading.value } });
}

bool DCmdListenEvents::rplReading(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const GpioTool::Reading reading = GpioTool::readingOf(reply, GpioTool::ReadingForm::ListWord);
    if (!reading.ok) {
        D_LOG(critical) << qUtf8Printable(reading.fault);
        return false;
    }
    // "lastValue" is the reading just taken, not the one before it, so both fields carry the same
    // number here.
    return commandSetReply({ { c_value, reading.value }, { c_lastValue, reading.value } });
}

} // namespace GpioMoxaTool
