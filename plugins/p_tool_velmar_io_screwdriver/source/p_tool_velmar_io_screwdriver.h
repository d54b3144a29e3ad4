#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace IoScrewdriverTool {

/*!
 * A screwdriver wired to the station through digital signals only: one
 * output, "lock", releases the tool at its active level and locks it at
 * the other, and three inputs report each tightening ("torqueUp", the
 * torque reached; "motorRun", the motor running; "failed", a failure).
 * Every pin is reached through the tool's lower element in the role
 * "device" (the board's GPIO driver or a Modbus I/O unit), by the device
 * channel its "links" tie to the tool channel.
 *
 * Nothing is configured on the screwdriver's controller: the program's
 * targets come from the element's own "presets", and each result is
 * judged from the timing of the inputs.
 *
 * Commands: "startTightening", "stopTightening" and "getDirection" (the
 * lock), "startListening" (the results, stopped by "stopListening") and
 * "init", which locks the tool. It has no "connect".
 *
 * The commands pass their state to each other through the instance's
 * properties "presetNo", "locking", "targetAngle" and "torque".
 */
class PToolVelmarIoScrewdriver : public DPluginClass<PToolVelmarIoScrewdriver, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarIoScrewdriver")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{d18ed0bd-b773-4a84-bb72-c8ad0ead3532}", "Plugin Tool Io screwdriver", IPlugin::Tool };

    explicit PToolVelmarIoScrewdriver(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarIoScrewdriver() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace IoScrewdriverTool
