#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace PickToLightTool {

/*!
 * The tool plug-in of a pick-to-light rack: positions from which the
 * operator takes parts, each a light that shows where to pick and a
 * detector that reports the pick. Both are digital channels of the device
 * under the tool (role "device"): the station's GPIO driver, a Moxa
 * ioLogik unit or a Tessaro controller.
 *
 * The positions come from the tool's "channels" only: a tool channel
 * "<position>.EN" is a position's light, "<position>.ST" its detector.
 * Each is linked to a device channel by the tool's "links".
 *
 * Commands: "init" (every light off), "startPicking" (stopped by
 * "stopPicking"), "setValue" and "getValue". Sub-type "picking", tool type
 * 2; no built-in connect or init.
 */
class PToolVelmarPickToLight : public DPluginClass<PToolVelmarPickToLight, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarPickToLight")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{5b536053-f7b8-4d88-9b7b-bd510116613c}", "Tool Velmar PickToLight", IPlugin::Tool };

    explicit PToolVelmarPickToLight(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarPickToLight() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace PickToLightTool
