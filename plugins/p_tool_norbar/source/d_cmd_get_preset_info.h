#pragma once

#include <wrench_tool/d_cmd_getPresetInfo.h>

namespace NorbarTool {

/*!
 * "getPresetInfo" of the Norbar tool, for the tightening-actions editor:
 * asks the Haitor device for the program "prog" ("getPresetData" with
 * "progId") and shows its "torque" (hundredths) in whole units, truncated
 * toward zero (1299 shows 12, -150 shows -1), and its "targetAngle", under
 * the translated labels "GetPresetInfo_Target_torque" and
 * "GetPresetInfo_Target_Angle". An empty preset shows as an empty map.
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

private:
    bool presetDataReceived(quint64 instructionId, const QVariantMap &reply);
};

} // namespace NorbarTool
