#pragma once

#include "d_cmd_point_block.h"

namespace PositioningTool {

/*!
 * "startPointAuto": the controller starts computing the tolerances of the
 * point "pointId" (1 to 2000) itself, while the operator moves the arm
 * around it; "stopPointAuto" ends that and stores the point. "doneOk" is
 * the controller's answer to the command block.
 */
class DCmdAddPointAuto : public DCmdPointBlock
{
    Q_OBJECT

public:
    DCmdAddPointAuto(const QVariantMap &parameters, QObject *parent);
    explicit DCmdAddPointAuto(QObject *parent);
    ~DCmdAddPointAuto() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplDone(quint64 instructionId, const QVariantMap &reply);
};

} // namespace PositioningTool
