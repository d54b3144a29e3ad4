#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioDriver {

/*!
 * "setBlink": with "values" true, makes the output of "channel" blink with
 * the period "interval" (ms); with "values" false or absent, ends its
 * blink. The worker does the blinking; the command replies {"doneOk":
 * true} without waiting for it. A channel without pin fails the command.
 */
class DCmdDrvSetBlink : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvSetBlink(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSetBlink(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace GpioDriver
