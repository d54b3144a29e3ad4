#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <gpio_tool/gpio_tool_outputs.h>

#include <QString>

class DTimer;

namespace ToolGpio {

/*!
 * "setValue" (stopped by "stopTheCommand"): drives one output tool channel
 * ON, OFF, for one PULSE of "duration" ms, or BLINKing with a period of
 * "duration" ms at "dutyCycle" %. Every write carries the same six keys
 * ("channel", "pulseOnWidth", "pulseOffWidth", "values", "interval",
 * "dutyCycle"); the blink goes to the device as "setBlink", every other
 * write as "setValues".
 *
 * The tool times a pulse itself: it writes 1, waits on its own timer and
 * writes 0, and reports "doneOk" then. A pulse stopped before its end
 * writes the 0 before the command ends, so that no stop leaves the output
 * energised; the command ends when the device has answered that write.
 *
 * Refused before anything is sent, with "doneOk" false: an empty channel,
 * one whose "direction" is not "out", one with no linked device channel, a
 * state other than "ON", "OFF", "PULSE" or "BLINK", and a blink whose
 * "dutyCycle" is outside 0–100 % (it would give a negative width).
 */
class DCmdSetValue : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    bool finishTheCommand(bool &finishedNow) override;

private slots:
    void sltPulseEnd();

private:
    //! Sends the write of \a value at \a dutyFraction; the instruction id, 0 when nothing was sent.
    quint64 sendOutput(quint16 value, float dutyFraction, bool allowBlink, const DReplyCallback &callback);
    bool receiveOutputReply(quint64 instructionId, const QVariantMap &reply);
    bool receivePulseEndReply(quint64 instructionId, const QVariantMap &reply);
    bool receiveStopWriteReply(quint64 instructionId, const QVariantMap &reply);
    void stopPulseTimer();
    //! Logs a write the device said it did not take; false then.
    bool checkWrite(const QVariantMap &reply);

    GpioTool::OutputState m_state = GpioTool::OutputState::Unknown;
    int m_duration = 0;
    quint16 m_value = 1;
    float m_dutyCycle = 0.0f;
    DTimer *m_pulseTimer = nullptr;
    QString m_deviceChannel;
    //! The write of level 0 that a stop during a pulse sends; the command ends on its answer.
    quint64 m_stopWriteId = 0;
};

} // namespace ToolGpio
