#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ToolGpio {

/*!
 * "init" of the GPIO tool: answers "doneOk" true at once and sends nothing,
 * so the outputs keep the state their device gives them at its own start.
 */
class DCmdInitGpio : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitGpio(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitGpio(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
};

} // namespace ToolGpio
