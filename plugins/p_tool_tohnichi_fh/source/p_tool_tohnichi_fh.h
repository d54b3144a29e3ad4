#pragma once

#include <tohnichi_tool/d_tohnichi_tool_plugin.h>

namespace TohnichiFhTool {

/*!
 * The tool plug-in of a Tohnichi FH/FHW click wrench on a Tohnichi MFH
 * receiver device: the wrench clicks at its set break point and its line
 * tells OK from NOK by a three-digit identifier; the tool sends nothing
 * back and has no "getPresetInfo". Everything but the identity is the
 * Tohnichi tool frame's.
 */
class PToolTohnichiFh : public TohnichiTool::DTohnichiToolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolTohnichiFh")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolTohnichiFh(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolTohnichiFh() override;

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectId) const override;
};

} // namespace TohnichiFhTool
