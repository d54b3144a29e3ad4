#pragma once

#include <wrench_tool/d_cmd_getPresetInfo.h>

namespace StahlwilleTool {

/*!
 * "getPresetInfo" of the Stahlwille wrench: asks the device for the preset
 * of `prog` ("getPresetData" {"program": prog}, no serial: the presets are
 * the device's own) and answers "presetData", labelled values for the
 * tightening-actions editor:
 *
 * - the device's "torque_str", when it has one, alone under the label of
 *   "GetPresetInfo_configuration";
 * - else the target torque ("torque" / 100) when above 0, under the label
 *   of "GetPresetInfo_Target_torque"; the whole "targetAngle" when above 0,
 *   under that of "GetPresetInfo_Target_Angle"; and the whole
 *   "startTorque", when it and the angle are above 0, under "Start torque".
 *
 * The labels are translated at run time. A reply without "presetData", or
 * whose "presetData" is not a map, is a logged error and no result.
 */
class DCmdGetPresetInfo : public WrenchTool::DCmdGetPresetInfo
{
    Q_OBJECT

public:
    DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The labelled values of the device's preset \a preset.
    static QVariantMap labelled(const QVariantMap &preset);

private:
    bool receivePresetInfo(quint64 instructionId, const QVariantMap &reply);
};

} // namespace StahlwilleTool
