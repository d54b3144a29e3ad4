#pragma once

#include <tohnichi_tool/d_tohnichi_tool_plugin.h>

namespace TohnichiFdTool {

/*!
 * The tool plug-in of a Tohnichi FD/FDW click wrench on a Tohnichi MFD
 * receiver device: the tool judges every click against the receiver's
 * preset of the step's program and sends the verdict back to the wrench.
 * Everything but the identity is the Tohnichi tool frame's.
 */
class PToolTohnichiFd : public TohnichiTool::DTohnichiToolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolTohnichiFd")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolTohnichiFd(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolTohnichiFd() override;

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectId) const override;
};

} // namespace TohnichiFdTool
