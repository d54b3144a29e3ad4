#pragma once

#include "d_cmd_point_read_back.h"

namespace PositioningTool {

/*!
 * "addPoint": the controller stores the arm's current position as the
 * point "pointId" (1 to 2000) with the tolerances given ("tolerance1" to
 * "tolerance4", 400 by default), in volatile memory unless "volatileMode"
 * is false. Once the controller took the command, the stored point is
 * read back and reported; "doneOk" tells whether it is the one asked for.
 */
class DCmdAddPoint : public DCmdPointReadBack
{
    Q_OBJECT

public:
    DCmdAddPoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdAddPoint(QObject *parent);
    ~DCmdAddPoint() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool isStoredPoint(quint16 pointId) const override;
};

} // namespace PositioningTool
