#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace StahlwilleTool {

/*!
 * The tool plug-in of a Stahlwille torque wrench, presented to the
 * tightening step as a tightening tool. Its device (role "device") is the
 * Stahlwille device, which talks to the wrench over the serial driver; the
 * tool never reaches the driver itself.
 *
 * The wrench keeps real programs and a real lock and judges each
 * tightening itself: the tool relays the device's results and drives the
 * wrench's initialisation, program and lock through device commands. Its
 * seven commands are "init", "startListening" (stop "stopListening"),
 * "getDirection", "startTightening", "stopTightening" (its own, in place
 * of the generic ones of the tightening-tool base), "getPresetInfo" and
 * "sendCommand". It has no "connect" or "disconnect".
 *
 * The commands read the element's "serial" (its "parameters" section: the
 * wrench's serial, sent as "serialId"), "serialNumber" and "validityDate"
 * (the maintenance data copied into each event) and its "name".
 */
class PToolStahlwille : public DPluginClass<PToolStahlwille, DAbstractTighteningTool>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolStahlwille")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{f6b55182-10b3-49d0-9ac8-c82e08611dd2}", "Plugin Tool Stahlwille", IPlugin::Tool };

    explicit PToolStahlwille(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolStahlwille() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace StahlwilleTool
