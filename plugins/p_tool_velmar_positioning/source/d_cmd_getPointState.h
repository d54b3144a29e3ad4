#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "getPointState": reads once which point the arm stands at and how close
 * it is ("pointId", "pointState": 0 out, 1 near, 2 in). "mode" 0 (the
 * default): among all taught points, "pointStateRegisters"; any other
 * mode: the target point of a sequential run, "allPointId" (first the id,
 * nineteenth the state). A malformed reading is logged and reports
 * nothing.
 */
class DCmdGetPointState : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPointState(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPointState(QObject *parent);
    ~DCmdGetPointState() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplReading(quint64 instructionId, const QVariantMap &reply);

    quint16 m_mode = 0;
};

} // namespace PositioningTool
