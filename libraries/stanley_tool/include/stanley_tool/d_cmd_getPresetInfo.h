#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <stanley_tool/stanley_tool_global.h>

namespace StanleyToolCore {

/*!
 * "getPresetInfo": the targets of a program (a parameter set), keyed by
 * display labels, for the tightening-action editor.
 *
 * Sends "getPresetData" {"pset_id": "prog", "spindle_Id"} to the device
 * (spindle 0 unless the instruction or the tool names another) and
 * answers "presetData": the translations of "GetPresetInfo_Target_torque"
 * (the device's "torque", in hundredths, divided by 100) and
 * "GetPresetInfo_Target_Angle" (its "targetAngle"), or an empty map for an
 * empty preset.
 */
class STANLEY_TOOL_EXPORT DCmdGetPresetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetInfo(QObject *parent);
    ~DCmdGetPresetInfo() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes the device's reply: needs "presetData" as a map.
    bool receivePresetData(quint64 instructionId, const QVariantMap &reply);
};

} // namespace StanleyToolCore
