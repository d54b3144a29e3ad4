#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <tohnichi_tool/d_tohnichi_tool_plugin.h>

namespace TohnichiTool {

/*!
 * "startTightening" of a Tohnichi tool: selects the virtual preset of
 * "program" and sets the virtual lock from "locking".
 *
 * Asks the device for the preset ("getPresetData" {"pset_id": program},
 * 3000 ms) and keeps it as the tool's "virtualPresetNo" and
 * "virtualPreset" (0 and none when the lookup failed); "locking" 1 locks,
 * any other value unlocks. Answers "lockingData" and "presetData": the FD
 * tool's {"torque_str": "min - max"} as configured, the FH tool's
 * {"torque": breakPoint × 100}. Without an answer from the device nothing
 * changes.
 */
class DCmdStartTighteningTohnichi : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTighteningTohnichi(DTohnichiToolPlugin::Kind kind, const QVariantMap &parameters, QObject *parent);
    DCmdStartTighteningTohnichi(DTohnichiToolPlugin::Kind kind, QObject *parent);
    ~DCmdStartTighteningTohnichi() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The device's answer to "getPresetData": "cmd_success" and "presetData".
    bool receivePreset(quint64 instructionId, const QVariantMap &reply);

private:
    const DTohnichiToolPlugin::Kind m_kind;
};

} // namespace TohnichiTool
