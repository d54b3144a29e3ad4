#pragma once

#include <stanley_tool/d_stanley_tool_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace StanleyTool {

/*!
 * The tool plug-in of a STANLEY nutrunner (a fastening spindle) on an Open
 * Protocol controller device. Each tightening is reported with its torque
 * and angle.
 */
class PToolStanley : public DPluginClass<PToolStanley, StanleyToolCore::DStanleyToolPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolStanley")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}", "Plugin Tool Stanley", IPlugin::Tool };

    explicit PToolStanley(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolStanley() override;

protected:
    DAbstractCommand *createEventListen() override;
};

} // namespace StanleyTool
