#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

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
class PToolGpio : public DPluginClass<PToolGpio, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolGpio")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{78c1adc4-57e9-4b97-bb64-a19f85c099a2}", "Tool Gpio", IPlugin::Tool };

    explicit PToolGpio(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolGpio() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace ToolGpio
