#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace OlvanGpioTool {

/*!
 * A bit/socket tray wired to the station through plain digital I/O: the
 * station selects the socket by a program number on four outputs
 * ("progSelectOut1" … "progSelectOut4", least significant first), and the
 * tray answers on "toolAvailable", "toolUnavailable" (its alarm) and a
 * 4-bit program feedback ("progSelectIn1" … "progSelectIn4"). Every pin is
 * reached through the tool's lower element in the role "device", by the
 * device channel its "links" tie to the tool channel; an unlinked channel
 * is left alone.
 *
 * Commands: "setBit" (codes a program onto the outputs under the
 * "masterSlaveMode" and "codingMode" parameters), "init" (clears every
 * digital output), "startListening" (the tray's readiness "ready",
 * stopped by "stopListening") and "maintenanceStatus" (all ten pins,
 * stopped by "maintenanceStatusStop"). It has no "connect".
 *
 * Its maintenance panel ("maintenance_panel.qml" in the resources under the
 * plug-in id) runs on BeMaintenanceToolOlvanGpio, which the constructor
 * registers with DOlvanGpioChannel in the QML module PlgLibToolOlvanGpio 1.0.
 */
class PToolVelmarBitSocketTrayGpio : public DPluginClass<PToolVelmarBitSocketTrayGpio, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarOlvanGpio")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{6d022d4d-fff5-406d-a4d2-cd342cc24516}", "Tool Velmar BitSocketTray Gpio", IPlugin::Tool };

    explicit PToolVelmarBitSocketTrayGpio(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarBitSocketTrayGpio() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace OlvanGpioTool
