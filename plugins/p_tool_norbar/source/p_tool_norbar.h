#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace NorbarTool {

/*!
 * The tool plug-in of a Norbar torque wrench, presented to the station as
 * a tightening tool. Its lower element of role "device" is the Haitor
 * device, which reaches the wrench through a radio module on the serial
 * driver: every command reaches the wrench through that device only.
 *
 * Its six commands are "init" (brings the wrench up through the device),
 * "startListening" (stop "stopListening": each reading of the wrench
 * judged and summed up), "getDirection", "startTightening" and
 * "stopTightening" (select the program, lock the wrench; they replace the
 * generic ones of the tightening-tool base) and "getPresetInfo". It has no
 * "connect" or "disconnect".
 *
 * The start and stop runs of one instance share its property
 * "lockingBusy", so that their exchanges with the wrench never interleave.
 */
class PToolNorbar : public DPluginClass<PToolNorbar, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolNorbar")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{0b4346b0-40e8-4b15-bf9a-52189d73900e}", "Plugin Tool Norbar", IPlugin::Tool };

    explicit PToolNorbar(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolNorbar() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace NorbarTool
