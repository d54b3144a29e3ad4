#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace SerialDriver {

/*!
 * The serial driver's "closeConnection": has the worker close the link and
 * answers "cmd_success" with the worker's own outcome. On a link already
 * closed the worker refuses, and no success is reported.
 */
class DCmdDrvCloseConnection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvCloseConnection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvCloseConnection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool cbCloseReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace SerialDriver
