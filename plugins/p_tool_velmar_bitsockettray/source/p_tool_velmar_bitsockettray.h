#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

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
class PToolVelmarBitSocketTray : public DAbstractPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarBitSocketTray")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolVelmarBitSocketTray(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarBitSocketTray() override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace BitSocketTrayTool
