#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace HytorcTool {

/*!
 * The tool plug-in of a HYTORC torque wrench, reached over a Bluetooth
 * serial link by the HYTORC device, its lower element of role "device":
 * every command reaches the wrench through that device only.
 *
 * Its six commands are "init" (connects and prepares the wrench),
 * "startListening" (stop "stopListening", relays each tightening as
 * "eventData"), "getDirection", "startTightening" and "stopTightening"
 * (select the program and unlock, lock; they replace the generic ones of
 * the tightening-tool base) and "getPresetInfo". It has no "connect" or
 * "disconnect": "init" brings the wrench up.
 *
 * The start and stop runs of one instance share its property
 * "lockingBusy", so that their program and lock exchanges with the wrench
 * never interleave; instances share nothing.
 */
class PToolHytorc : public DPluginClass<PToolHytorc, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolHytorc")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{258717e9-6fbb-4524-9657-5b7b2319d989}", "Plugin Tool Hytorc", IPlugin::Tool };

    explicit PToolHytorc(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolHytorc() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace HytorcTool
