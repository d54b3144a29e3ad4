#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "setValue": passes "channel" and "value", as they came, to the element
 * below the arm in the role "driver", as its instruction "coilsRegister";
 * what that element answers is the command's answer.
 *
 * An arm has no such element as a rule: then nothing can be sent, and the
 * caller is answered at once with "doneOk" false instead of waiting for
 * its time-out.
 */
class DCmdBackupPoints : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdBackupPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdBackupPoints(QObject *parent);
    ~DCmdBackupPoints() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace PositioningTool
