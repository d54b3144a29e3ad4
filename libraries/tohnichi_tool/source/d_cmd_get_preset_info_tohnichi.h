#pragma once

#include <wrench_tool/d_cmd_getPresetInfo.h>

namespace TohnichiTool {

/*!
 * "getPresetInfo" of the FD tool: the limits of the receiver's preset
 * "prog", for the tightening-actions editor.
 *
 * Asks the device ("getPresetData" {"pset_id": prog}, 4000 ms) and answers
 * "presetData" with the torque limits as numbers in the wrench's unit, as
 * the preset holds them and the judgement compares them (12.5 shows 12.5),
 * and the angle limits as whole numbers, under the translated labels "GetPresetInfo_Torque_min",
 * "…_Torque_max", "…_Angle_min" and "…_Angle_max"; an empty map for an
 * empty preset. A reply without a "presetData" map is logged and gives no
 * result.
 */
class DCmdGetPresetInfo : public WrenchTool::DCmdGetPresetInfo
{
    Q_OBJECT

public:
    DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetInfo(QObject *parent);
    ~DCmdGetPresetInfo() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    bool receivePreset(quint64 instructionId, const QVariantMap &reply);
};

} // namespace TohnichiTool
