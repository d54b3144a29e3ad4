#pragma once

#include <wrench_tool/d_cmd_getPresetInfo.h>

namespace WrenchTool {

/*!
 * "getPresetInfo" of a tool whose device keeps torque limits per preset
 * (the EzTester tester, the caliper receiver): asks the device's
 * "getPresetData" with {"pset_id": the program asked about} and shows its
 * "torqueMin" and "torqueMax" as numbers in the tool's unit, as the preset
 * holds them and as the tool's judgement compares its torque with them
 * (12.5 shows 12.5; an absent limit shows 0.0), under the translated
 * labels "GetPresetInfo_Torque_min" and "GetPresetInfo_Torque_max". An
 * empty preset shows as an empty map.
 *
 * A device that does not declare "getPresetData" answers with a bus error:
 * the run then ends without "presetData".
 */
class WRENCH_TOOL_EXPORT DCmdGetPresetLimits : public DCmdGetPresetInfo
{
    Q_OBJECT

public:
    //! Asked about the program under \a programParameter ("prog", or the caliper's "preset").
    DCmdGetPresetLimits(const QVariantMap &parameters, const QString &programParameter, QObject *parent);
    DCmdGetPresetLimits(const QString &programParameter, QObject *parent);
    ~DCmdGetPresetLimits() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool presetDataReceived(quint64 instructionId, const QVariantMap &reply);
};

} // namespace WrenchTool
