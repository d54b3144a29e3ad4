#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace IoScrewdriverTool {

/*!
 * "getDirection": the lock state the tool recorded last ("locking", 0
 * when none), as an integer: 0 after an unlock, 1 after a stop. A caller
 * that reads it as the declared bool gets false only after an unlock.
 */
class DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace IoScrewdriverTool
