/*
 * Drives an output by turning each state into one "setBlink", whose widths and level come from
 * blinkParameters(). ON, OFF and BLINK send it with sendWrite() and get "doneOk" from the answer.
 * PULSE sends the ON write, reports success itself and leaves the OFF write to a timer, which
 * finishTheCommand() stops when the run ends first.
 */
#include "d_cmd_setValue.h"

#include <utilities/kernel/d_timer.h>
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>
#include <gpio_tool/gpio_tool_outputs.h>

namespace GpioMoxaTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_state = QStringLiteral("state");
const QString c_duration = QStringLiteral("duration");
const QString c_dutyCycle = QStringLiteral("dutyCycle");
const QString c_setBlink = QStringLiteral("setBlink");

} // namespace

DCmdSetValue::DCmdSetValue(const QVariantMap &parameters, QObject *parent)
    : DMoxaOutputCommand(QStringLiteral("setValue"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel"));
    // Used by BLINK only: ON and PULSE write a fixed 1, OFF a fixed 0.
    declareAParameter(c_value, QStringLiteral("ui16"), QStringLiteral("Value"), 1);
    declareAParameter(c_state, QStringLiteral("strg"), QStringLiteral("ON, OFF, PULSE or BLINK"), QString());
    declareAParameter(c_duration, QStringLiteral("int"), QStringLiteral("Cycle duration"), 1000);
    // With the default of 100 a BLINK has no off-width, so the caller has to give a lower value to
    // see the pin change.
    declareAParameter(c_dutyCycle, QStringLiteral("int"), QStringLiteral("Duty cycle in %"), 100);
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

bool DCmdSetValue::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const GpioTool::ToolChannel channel
        = GpioTool::resolveChannel(*this, GpioTool::ChannelCheck::Output | GpioTool::ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
        return false;
    }
    // This and m_duration must be set before the switch, because blinkParameters() reads both.
    m_deviceChannel = channel.deviceChannel;
    const quint16 value = GpioTool::wordOf(getParameterValue(c_value));
    const QString stateText = getParameterValue(c_state).toString();
    const int dutyCycle = getParameterValue(c_dutyCycle).toInt();
    m_duration = getParameterValue(c_duration).toInt();

    switch (GpioTool::outputStateOf(stateText)) {
    case GpioTool::OutputState::Blink:
        // Checked for BLINK only, as the other states use a fixed fraction: an ON with a duty
        // cycle of 150 still goes out.
        if (!GpioTool::isDutyCycleInRange(dutyCycle)) {
            D_LOG(critical) << "ERROR: Duty cycle out of 0-100 %:" << dutyCycle;
            return false;
        }
        return sendWrite(c_setBlink, blinkParameters(value, float(dutyCycle) / 100.0f));
    case GpioTool::OutputState::Pulse:
        return startPulse();
    case GpioTool::OutputState::On:
        return sendWrite(c_setBlink, blinkParameters(1, 1.0f));
    case GpioTool::OutputState::Off:
        return sendWrite(c_setBlink, blinkParameters(0, 0.0f));
    case GpioTool::OutputState::Unknown:
        break;
    }
    // Nothing to send: the caller learns it now rather than at its time-out.
    D_LOG(critical) << "ERROR: State not managed:" << stateText;
    return false;
}

bool DCmdSetValue::finishTheCommand(bool &finishedNow)
{
    // The timer exists only for a PULSE. It is stopped before the run is finished, so that no OFF
    // write is sent for an order that is already over.
    if (m_pulseTimer) {
        m_pulseTimer->stop();
        disconnect(m_pulseTimer, &QTimer::timeout, nullptr, nullptr);
    }
    return commandFinish(finishedNow);
}

// A duration of 1000 at 25 % comes in as 0.25 and gives, for value 1, an on-width of 250, an
// off-width of 750 and the level 1.
QVariantMap DCmdSetValue::blinkParameters(quint16 value, float dutyFraction) const
{
    const GpioTool::PulseWidths widths = GpioTool::pulseWidths(m_duration, dutyFraction, value);
    return { { c_channel, m_deviceChannel }, { QStringLiteral("pulseOnWidth"), widths.on },
        { QStringLiteral("pulseOffWidth"), widths.off },
        { QStringLiteral("values"), QVariantList { int(GpioTool::writtenLevel(value, dutyFraction)) } } };
}

// The timer is set up first but started only once the ON write has left, so a failed send is not
// followed by an OFF write. A duration of 300 goes out as the on-width and is also the timer's
// interval.
bool DCmdSetValue::startPulse()
{
    // Owned by the command and deleted with it.
    m_pulseTimer = new DTimer(this);
    m_pulseTimer->setSingleShot(true);
    // A coarse timer may end the pulse up to 5 % early.
    m_pulseTimer->setTimerType(Qt::PreciseTimer);
    m_pulseTimer->setInterval(m_duration);
    connect(m_pulseTimer, &QTimer::timeout, this, &DCmdSetValue::sltPulseEnd);
    // The unit's answer, when it comes, ends the run and its pulse end.
    if (!sendUnanswered(c_setBlink, blinkParameters(1, 1.0f)))
        return false;
    m_pulseTimer->start();
    commandUpdateResult(QStringLiteral("doneOk"), true);
    return true;
}

// Sent with sendWrite(), so the answer to the OFF write replaces the "doneOk" that startPulse()
// set: a refused OFF turns it to false.
void DCmdSetValue::sltPulseEnd()
{
    sendWrite(c_setBlink, blinkParameters(0, 0.0f));
}

} // namespace GpioMoxaTool
