#pragma once

#include "d_cmd_point_read_back.h"

namespace PositioningTool {

/*!
 * "stopPointAuto": ends the automatic tolerance calculation that
 * "startPointAuto" began (0 into the command register), which makes the
 * controller store the point; the stored point is then read back and
 * reported. "doneOk" is false when the controller stored no point (id 0).
 */
class DCmdStopPointAuto : public DCmdPointReadBack
{
    Q_OBJECT

public:
    DCmdStopPointAuto(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopPointAuto(QObject *parent);
    ~DCmdStopPointAuto() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool isStoredPoint(quint16 pointId) const override;
};

} // namespace PositioningTool
