#pragma once

#include "d_moxa_output_command.h"

class DTimer;

namespace GpioMoxaTool {

/*!
 * "setValue": drives one output tool channel ("direction" "out") through
 * the unit's pulse registers, with one "setBlink" to the linked unit
 * channel carrying the widths in ms ("pulseOnWidth", "pulseOffWidth", as
 * floats) and "values", a list of one level:
 * - "ON": on-width "duration", off-width 0, level 1;
 * - "OFF": widths 0, level 0;
 * - "BLINK": "duration" split by "dutyCycle" (0 to 100 %) into on and off
 *   widths, level "value" (its low 16 bits); widths 0 for a value 0, and
 *   level 0 for a duty cycle 0;
 * - "PULSE": the ON write, "doneOk" true at once; should the unit not have
 *   answered within "duration", the tool writes OFF itself.
 *
 * "doneOk" is the unit's answer to the write (a reply with "doneOk" false
 * is a failure). Refused before anything is sent, the order ending at once
 * with "doneOk" false: an empty channel, a channel that is no output or has
 * no linked unit channel (it would address output 0), a state that is none
 * of the four (matched exactly), and a duty cycle outside 0–100 for BLINK
 * (a negative width would reach the unit as a minute-long word).
 */
class DCmdSetValue : public DMoxaOutputCommand
{
    Q_OBJECT

public:
    DCmdSetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    bool finishTheCommand(bool &finishedNow) override;

private:
    //! The "setBlink" of \a value at \a dutyFraction over the run's duration.
    QVariantMap blinkParameters(quint16 value, float dutyFraction) const;
    bool startPulse();
    void sltPulseEnd();

    QString m_deviceChannel;
    int m_duration = 0;
    DTimer *m_pulseTimer = nullptr;
};

} // namespace GpioMoxaTool
