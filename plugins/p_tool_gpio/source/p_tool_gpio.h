#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

namespace ToolGpio {

/*!
 * The GPIO tool: the I/O channels of its lower element (role "device": the
 * board's GPIO driver, a Moxa ioLogik or a Tessaro unit) as a tool. Steps
 * and the workspace name the tool's own channels; every command turns one
 * into the device channel its "links" give, and refuses a channel that has
 * none rather than address the device with an empty name.
 *
 * Commands: "setValue" (ON, OFF, PULSE, BLINK; stopped by
 * "stopTheCommand"), "switchValue", "getValue", "startListening" and
 * "listenToAll" (stopped by "stopListening"), and "init", which writes
 * nothing.
 */
class PToolGpio : public DAbstractPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolGpio")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolGpio(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolGpio() override;

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectId) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace ToolGpio
