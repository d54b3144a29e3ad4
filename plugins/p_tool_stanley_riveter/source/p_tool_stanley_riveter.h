#pragma once

#include <stanley_tool/d_stanley_tool_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace StanleyRiveterTool {

/*!
 * The tool plug-in of a STANLEY riveter on an Open Protocol controller
 * device. A riveting cycle is reported with a force and a stroke in place
 * of a screwdriver's torque and angle; the riveter works without a
 * bit/socket tray ("features": "hide_bit_socket_tray").
 */
class PToolStanleyRiveter : public DPluginClass<PToolStanleyRiveter, StanleyToolCore::DStanleyToolPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolStanleyRiveter")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{9309ef4e-d324-4409-b77d-a7ef2d8537fd}", "Plugin Tool Stanley Riveter", IPlugin::Tool };

    explicit PToolStanleyRiveter(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolStanleyRiveter() override;

protected:
    DAbstractCommand *createEventListen() override;
};

} // namespace StanleyRiveterTool
