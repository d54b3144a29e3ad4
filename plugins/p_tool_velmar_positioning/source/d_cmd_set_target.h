#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "setTarget": tells the controller which point the operator has to reach
 * next ("targetId", its low 16 bits; 0 for none). The target register
 * ("singlePointId") is always cleared first; a target other than 0 is
 * written once the controller answered the clearing, whatever it said.
 * "doneOk" true when the controller confirms the last write; it stays
 * without value otherwise.
 */
class DCmdSetTarget : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetTarget(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetTarget(QObject *parent);
    ~DCmdSetTarget() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplCleared(quint64 instructionId, const QVariantMap &reply);
    bool rplDone(quint64 instructionId, const QVariantMap &reply);

    quint16 m_targetId = 0;
};

} // namespace PositioningTool
