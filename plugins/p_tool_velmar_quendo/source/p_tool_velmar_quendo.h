#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace VelmarQuendoTool {

/*!
 * The tool plug-in of the Quendo screwdriver, run by a Quendo controller
 * that is the tool's device (role "device"): every command reaches the
 * hardware through the device only.
 *
 * Its own "startTightening" and "stopTightening" replace the generic ones
 * of the tightening-tool base; with "startListening", "getDirection",
 * "init", "restore", "listenTrigger" and "getPresetInfo" these are its
 * eight commands. It has no "connect" or "disconnect": the workspace's
 * "init" brings a connected screwdriver to its locked starting state.
 */
class PToolVelmarQuendo : public DPluginClass<PToolVelmarQuendo, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarQuendo")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{fe68f24c-ac43-4833-abc7-7d9f33744448}", "Plugin Tool Quendo", IPlugin::Tool };

    explicit PToolVelmarQuendo(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarQuendo() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace VelmarQuendoTool
