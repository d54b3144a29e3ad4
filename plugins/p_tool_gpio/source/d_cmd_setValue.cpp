/*
 * Drives one output channel steadily, as a blink or as a single timed pulse. Starting the command
 * stores the resolved channel and the settings in members, because later writes, sent from the
 * timer or from a stop, need them again. All writes go through sendOutput, each with the callback
 * that suits its moment. A steady state or a blink reports "doneOk" from the device's reply,
 * whereas a successful pulse reports it from the timer. The timer's active state tells a stop
 * whether the output must still be written to 0.
 */
#include "d_cmd_setValue.h"

#include "d_gpio_device.h"
#include <utilities/kernel/d_timer.h>
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>

using namespace GpioTool;

namespace ToolGpio {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DCmdSetValue::DCmdSetValue(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setValue"), QStringLiteral("stopTheCommand"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(QStringLiteral("channel"), QStringLiteral("strg"), QStringLiteral("Channel"));
    declareAParameter(QStringLiteral("value"), QStringLiteral("ui16"), QStringLiteral("Value"), 1);
    declareAParameter(QStringLiteral("state"), QStringLiteral("strg"), QStringLiteral("ON, OFF, PULSE or BLINK"),
        QString(""));
    declareAParameter(QStringLiteral("duration"), QStringLiteral("int"), QStringLiteral("Cycle duration"), 1000);
    declareAParameter(QStringLiteral("dutyCycle"), QStringLiteral("int"), QStringLiteral("Duty cycle in %"), 100);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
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
    const ToolChannel channel = resolveChannel(*this, ChannelCheck::Output | ChannelCheck::Linked);
    if (!channel.isUsable()) {
        D_LOG(critical) << qUtf8Printable(faultText(channel));
        return false;
    }
    m_deviceChannel = channel.deviceChannel;
    // Only the blink uses this value; ON and PULSE write 1 and OFF writes 0, whatever the caller
    // gave.
    m_value = quint16(getParameterValue(QStringLiteral("value")).toUInt());
    const QString stateText = getParameterValue(QStringLiteral("state")).toString();
    m_state = outputStateOf(stateText);
    const int dutyCycle = getParameterValue(QStringLiteral("dutyCycle")).toInt();
    m_dutyCycle = float(dutyCycle);
    m_duration = getParameterValue(QStringLiteral("duration")).toInt();

    const DReplyCallback onReply(this, &DCmdSetValue::receiveOutputReply);
    switch (m_state) {
    case OutputState::Blink:
        if (!isDutyCycleInRange(dutyCycle)) {
            D_LOG(critical) << "ERROR: Duty cycle out of range (0 to 100 %):" << dutyCycle;
            return false;
        }
        // The parameter is a percentage while sendOutput takes a fraction: 25 becomes 0.25.
        return sendOutput(m_value, m_dutyCycle / 100.0f, true, onReply) != 0;
    case OutputState::Pulse:
        // The timer is prepared before the write but started only once the write has been sent, so
        // a failed send leaves no timer running that would later report a finished pulse.
        m_pulseTimer = new DTimer(this);
        m_pulseTimer->setInterval(m_duration);
        m_pulseTimer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early: the pulse would come out short.
        m_pulseTimer->setTimerType(Qt::PreciseTimer);
        connect(m_pulseTimer, &QTimer::timeout, this, &DCmdSetValue::sltPulseEnd);
        if (sendOutput(1, 1.0f, false, onReply) == 0)
            return false;
        // The pulse length counts from the sending of the 1, not from the device's reply to it.
        m_pulseTimer->start();
        return true;
    case OutputState::On:
        // Must be set before sendOutput, which reads m_duration for the widths and for "interval";
        // the caller's "duration" is thereby ignored for ON, as it is for OFF below.
        m_duration = 65535;
        return sendOutput(1, 1.0f, true, onReply) != 0;
    case OutputState::Off:
        m_duration = 0;
        return sendOutput(0, 0.0f, true, onReply) != 0;
    case OutputState::Unknown:
        break;
    }
    // Nothing to send would leave the caller waiting for a result that never comes.
    D_LOG(critical) << "ERROR: State not managed:" << qUtf8Printable(stateText);
    return false;
}

quint64 DCmdSetValue::sendOutput(quint16 value, float dutyFraction, bool allowBlink, const DReplyCallback &callback)
{
    const PulseWidths widths = pulseWidths(m_duration, dutyFraction, value);
    const QVariantMap parameters {
        { QStringLiteral("channel"), m_deviceChannel },
        { QStringLiteral("pulseOnWidth"), widthWord(widths.on) },
        { QStringLiteral("pulseOffWidth"), widthWord(widths.off) },
        { QStringLiteral("values"), int(writtenLevel(value, dutyFraction)) },
        { QStringLiteral("interval"), m_duration },
        { QStringLiteral("dutyCycle"), dutyFraction },
    };
    // Both conditions are needed for "setBlink", so the ON, OFF and PULSE writes go out as
    // "setValues" even where allowBlink is true.
    const QString name = allowBlink && m_state == OutputState::Blink ? QStringLiteral("setBlink")
                                                                     : QStringLiteral("setValues");
    return addInstruction(c_deviceRole, name, parameters, c_deviceTimeoutMs, callback);
}

bool DCmdSetValue::checkWrite(const QVariantMap &reply)
{
    if (writeConfirmed(reply))
        return true;
    D_LOG(critical) << "ERROR: The device did not take the write on channel" << qUtf8Printable(m_deviceChannel);
    return false;
}

bool DCmdSetValue::receiveOutputReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    const bool written = checkWrite(reply);
    // For a pulse, a confirmed first write sets no result yet. If that write failed, the timer is
    // stopped before "doneOk" false is reported; otherwise sltPulseEnd would still fire and
    // replace it with true.
    if (m_state == OutputState::Pulse) {
        // The pulse reports when it ends; one whose first write failed has no end to wait for.
        if (written)
            return true;
        stopPulseTimer();
    }
    return commandUpdateResult(c_doneOk, written);
}

void DCmdSetValue::sltPulseEnd()
{
    stopPulseTimer();
    sendOutput(0, 0.0f, true, DReplyCallback(this, &DCmdSetValue::receivePulseEndReply));
    // The pulse has had its length: the end write's answer does not hold the result back.
    commandUpdateResult(c_doneOk, true);
}

bool DCmdSetValue::receivePulseEndReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    // "doneOk" is already true by the pulse's end, so only a write of 0 that the device did not
    // take changes it.
    if (!checkWrite(reply))
        commandUpdateResult(c_doneOk, false);
    return true;
}

bool DCmdSetValue::receiveStopWriteReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    // The outcome is only logged: the command finishes whether or not the device took the 0, since
    // this reply is what the stop was waiting for.
    checkWrite(reply);
    bool finishedNow = false;
    commandFinish(finishedNow);
    return true;
}

void DCmdSetValue::stopPulseTimer()
{
    // The timer exists only once a pulse has been prepared; for the other states this does
    // nothing.
    if (!m_pulseTimer)
        return;
    if (m_pulseTimer->isActive())
        m_pulseTimer->stop();
    disconnect(m_pulseTimer, &QTimer::timeout, nullptr, nullptr);
}

bool DCmdSetValue::finishTheCommand(bool &finishedNow)
{
    // Must be read before stopPulseTimer, which makes the timer inactive and would hide that a
    // pulse was cut short.
    const bool pulseRunning = m_pulseTimer && m_pulseTimer->isActive();
    stopPulseTimer();
    // A stop in the middle of a pulse must not leave the output at 1: the
    // command ends once the device has answered the write of 0. Should
    // that write fail or go unanswered, the framework calls this again.
    if (pulseRunning && m_stopWriteId == 0) {
        // Returning without commandFinish keeps the command alive until receiveStopWriteReply ends
        // it. On a further call the timer is already stopped, so pulseRunning is false and the
        // command finishes without a second write.
        m_stopWriteId = sendOutput(0, 0.0f, true, DReplyCallback(this, &DCmdSetValue::receiveStopWriteReply));
        if (m_stopWriteId != 0)
            return true;
        D_LOG(critical) << "ERROR: The write of level 0 on channel" << qUtf8Printable(m_deviceChannel)
                        << "could not be sent";
    }
    return commandFinish(finishedNow);
}

} // namespace ToolGpio
