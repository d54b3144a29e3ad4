#pragma once

#include "d_cmd_point_block.h"

namespace PositioningTool {

/*!
 * "editPoint": new tolerances for the stored point "id" (1 to 2000):
 * "cmdRegisters" gets [id, tolerance 1 to 4 (400 by default), 3]. The
 * command declares no result: its caller learns only that the write went
 * through or failed. A refused id is logged and sends nothing.
 */
class DCmdEditPoint : public DCmdPointBlock
{
    Q_OBJECT

public:
    DCmdEditPoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEditPoint(QObject *parent);
    ~DCmdEditPoint() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace PositioningTool
