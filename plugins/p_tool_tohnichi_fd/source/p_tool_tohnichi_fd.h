#pragma once

#include <tohnichi_tool/d_tohnichi_tool_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TohnichiFdTool {

/*!
 * The tool plug-in of a Tohnichi FD/FDW click wrench on a Tohnichi MFD
 * receiver device: the tool judges every click against the receiver's
 * preset of the step's program and sends the verdict back to the wrench.
 * Everything but the identity is the Tohnichi tool frame's.
 */
class PToolTohnichiFd : public DPluginClass<PToolTohnichiFd, TohnichiTool::DTohnichiToolPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolTohnichiFd")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{096728da-2b76-4df7-8f77-e0a4585135cb}", "Plugin Tool Tohnichi fd/fdw", IPlugin::Tool };

    explicit PToolTohnichiFd(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolTohnichiFd() override;
};

} // namespace TohnichiFdTool
