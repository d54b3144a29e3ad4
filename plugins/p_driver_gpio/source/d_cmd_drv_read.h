#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioDriver {

/*!
 * "getValue": reads the pin of "channel" once and replies {"value":
 * level}, reversed for an inverted channel. A channel without pin, or a
 * value file that cannot be read, fails the command.
 */
class DCmdDrvRead : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvRead(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvRead(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace GpioDriver
