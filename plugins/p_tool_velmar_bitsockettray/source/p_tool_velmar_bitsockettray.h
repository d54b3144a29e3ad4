#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace BitSocketTrayTool {

/*!
 * The tool plug-in of a bit/socket tray on its own tray controller (a
 * Zelto controller, the element below it, role "device"). A program number
 * tells the tray which slot the operator takes the bit or socket from, and
 * the tray's alarm tells whether it is in order.
 *
 * Commands: the base's "connect", its own "init" (program 0) in place of
 * the generic one, "setBit", "getAlarmStatus" and "startListening"
 * (stopped by "stopListening"). Sub-type "bitSocket", tool type 5.
 */
class PToolVelmarBitSocketTray : public DPluginClass<PToolVelmarBitSocketTray, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarBitSocketTray")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{4d6c6161-fa2c-42fa-9000-b7ddf321977f}", "Tool Velmar BitSocketTray", IPlugin::Tool };

    explicit PToolVelmarBitSocketTray(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarBitSocketTray() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace BitSocketTrayTool
