#pragma once

#include <tohnichi_tool/d_tohnichi_tool_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TohnichiFhTool {

/*!
 * The tool plug-in of a Tohnichi FH/FHW click wrench on a Tohnichi MFH
 * receiver device: the wrench clicks at its set break point and its line
 * tells OK from NOK by a three-digit identifier; the tool sends nothing
 * back and has no "getPresetInfo". Everything but the identity is the
 * Tohnichi tool frame's.
 */
class PToolTohnichiFh : public DPluginClass<PToolTohnichiFh, TohnichiTool::DTohnichiToolPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolTohnichiFh")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{7036c10a-3f58-4087-b765-cb8f0fb8af60}", "Plugin Tool Tohnichi (fh/fhw)", IPlugin::Tool };

    explicit PToolTohnichiFh(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolTohnichiFh() override;
};

} // namespace TohnichiFhTool
