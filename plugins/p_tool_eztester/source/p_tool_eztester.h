#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace EzTesterTool {

/*!
 * The tool plug-in of an EzTester torque tester, presented to the station
 * as a tightening tool. Its lower element of role "device" is the EzTester
 * device, which hands it the tester's result lines and the presets of its
 * configuration; the tester itself is never told anything.
 *
 * Its six commands are "init" (nothing to set up), "startListening" (stop
 * "stopListening": each result line judged against the virtual preset),
 * "getDirection", "startTightening" and "stopTightening" (the virtual
 * preset and lock, replacing the generic ones of the tightening-tool base)
 * and "getPresetInfo". It has no "connect" or "disconnect".
 *
 * Its commands share the run-time properties "virtualPresetNo",
 * "virtualPreset" and "lock" of the instance, on its own thread.
 */
class PToolEzTester : public DPluginClass<PToolEzTester, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolEzTester")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{95a076e0-ab9b-44ef-96eb-5c12ceee25fa}", "Plugin Tool EzTester", IPlugin::Tool };

    explicit PToolEzTester(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolEzTester() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace EzTesterTool
