#pragma once

#include "d_cmd_point_block.h"

namespace PositioningTool {

/*!
 * "deletePoint": removes the stored point "pointId" (1 to 2000):
 * "cmdRegisters" gets [memory flag ("volatileMode", true by default), id,
 * 0, 0, 0, 0, 4]. "doneOk" true once the controller confirms; a refusal
 * by the controller sets nothing. A refused id is logged, sends nothing
 * and is answered at once with "doneOk" false.
 */
class DCmdDeletePoint : public DCmdPointBlock
{
    Q_OBJECT

public:
    DCmdDeletePoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDeletePoint(QObject *parent);
    ~DCmdDeletePoint() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
};

} // namespace PositioningTool
