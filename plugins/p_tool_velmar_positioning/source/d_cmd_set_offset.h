#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "setOffset": sets ("offset" "set", code 14) or resets ("reset", code 15)
 * the arm's offset through the controller's command register. "doneOk"
 * true once the controller confirms; a refusal by the controller sets
 * nothing. Any other text (the comparison is exact) is logged, sends
 * nothing and is answered at once with "doneOk" false.
 */
class DCmdSetOffset : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetOffset(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetOffset(QObject *parent);
    ~DCmdSetOffset() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
};

} // namespace PositioningTool
