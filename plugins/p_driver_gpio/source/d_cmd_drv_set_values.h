#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioDriver {

/*!
 * "setValues": sets the output of "channel" to "values" through the
 * worker, which ends any blink of that output first, and replies
 * {"doneOk": true} once the value file took the level. The level is high
 * for true, a non-zero number, or a text other than "", "0" and "false"
 * (in any letter case); it is written as given, also on an inverted
 * channel. A channel without pin, a level the file did not take, or a
 * worker that does not answer within 2000 ms gives {"doneOk": false}.
 */
class DCmdDrvSetValues : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvSetValues(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSetValues(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The level that "values" \a value asks for.
    static bool levelOf(const QVariant &value);

private:
    bool receiveWritten(quint64 instructionId, const QVariantMap &reply);
};

} // namespace GpioDriver
