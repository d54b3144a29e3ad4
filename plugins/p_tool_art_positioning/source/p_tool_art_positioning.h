#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ArtPositioningTool {

/*!
 * The positioning tool of an ART optical tracking system (VARAZIDEVA): the
 * station follows where the operator's tool stands through the ART
 * controller element, which sits below the tool's pass-through device
 * `PDeviceArt` (role "device"). A tightening step uses it as its
 * "positioning" tool exactly like a positioning arm: it loads the step's
 * points, names the next target and follows point-state events.
 *
 * The plug-in keeps no points and computes nothing: each of its nine
 * commands turns a station request into one instruction for the element
 * below ("init", "addPoint", "editPoint", "deletePoint", "pollPointState",
 * "loadPoints", "resetPoints", "setTarget", "checkStatus"). It declares
 * none of the framework's generic commands.
 *
 * Sub-type "positioning", tool type 1. Its maintenance panel types
 * (`BeMaintenanceToolArt`, `DArtChannel`) are registered in the QML module
 * "PlgLibToolArtPositionning" 1.0.
 */
class PToolArtPositioning : public DPluginClass<PToolArtPositioning, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolArtPositioning")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{24564093-4d6f-4b90-8ad2-ec7597dca31d}", "Plugin Tool ART positioning", IPlugin::Tool };

    explicit PToolArtPositioning(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolArtPositioning() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace ArtPositioningTool
