#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace MitutoyoCaliperTool {

/*!
 * The tool plug-in of a Mitutoyo caliper read through a caliper receiver
 * device (its lower element of role "device"): a measuring tool of the
 * station ("toolType" 8) whose readings the measurement step takes.
 *
 * It declares "init" (nothing to set up), "startListening" (stop
 * "stopListening": each reading passed on with the tool's identity) and
 * "getPresetInfo"; the generic "startTightening" and "stopTightening" of
 * the tightening-tool base stay in force. The receiver knows no preset,
 * program or lock, so those end in its bus error for an unknown command.
 */
class PToolMitutoyoCaliper : public DPluginClass<PToolMitutoyoCaliper, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolMitutoyoCaliper")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{21595f2f-8c77-4288-ae49-e4126df86f16}", "Plugin Tool MitutoyoCaliper", IPlugin::Tool };

    explicit PToolMitutoyoCaliper(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolMitutoyoCaliper() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace MitutoyoCaliperTool
