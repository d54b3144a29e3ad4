#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleTool {

/*!
 * "sendCommand": passes the device command `commandName` with
 * `parameters` to the device, for the tool's maintenance panel, and hands
 * back every reply of the device, the intermediate ones as well as the
 * last, as an update of the result "result" (the whole reply map).
 *
 * With a configured wrench serial, "serialId" is always that serial,
 * whatever the caller gave; without one, the parameters go as they came.
 * No name is checked: a command the device lacks fails there.
 */
class DCmdSendCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSendCommand(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSendCommand(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveCommandResult(quint64 instructionId, const QVariantMap &reply);
};

} // namespace StahlwilleTool
