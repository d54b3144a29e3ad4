#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "setBlink": makes the digital output named by "channel" blink by writing
 * half of "interval" (integer division toward zero) into its blink-period
 * register, the one of the companion channel "<channel>_blinkPeriod", with
 * "size" 1.
 *
 * "values" given as 0 or false means "always off", as the GPIO tools send
 * it for a blink of duty cycle 0: the period is then cleared to 0 (no
 * blink), as "setValues" does before switching the output. "dutyCycle" is
 * not read.
 *
 * "doneOk" is the first element of the driver's "values", true when the
 * reply has no "values"; an empty or malformed list is logged and false. A
 * channel without companion is refused before anything is sent.
 */
class DCmdSetBlink : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetBlink(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetBlink(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
};

} // namespace TessaroDevice
