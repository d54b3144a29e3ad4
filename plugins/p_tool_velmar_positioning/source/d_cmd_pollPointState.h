#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "pollPointState" (stopped by "stopPollPointState"): follows which point
 * the arm stands at and how close it is, as the controller reads it, and
 * reports each reading as "pointId" and "pointState" (0 out, 1 near, 2 in)
 * until stopped.
 *
 * "mode" false (the default): among all taught points, the two registers
 * "pointStateRegisters" (id, state). "mode" true: the target point of a
 * sequential run, the nineteen registers "allPointId" (first the id, last
 * the state). A malformed reading is logged and skipped; the listening
 * goes on.
 */
class DCmdPollPointState : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdPollPointState(const QVariantMap &parameters, QObject *parent);
    explicit DCmdPollPointState(QObject *parent);
    ~DCmdPollPointState() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    //! Reports each good reading; a malformed one is logged and skipped.
    bool receivePointState(quint64 instructionId, const QVariantMap &reply);

    quint16 m_mode = 0;
};

} // namespace PositioningTool
