#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace GpioMoxaTool {

/*!
 * The GPIO tool of the channels of a Moxa ioLogik remote I/O unit (its
 * device element under the role "device"): the steps and the workspace
 * write, toggle, read and watch the tool's own channels, and the tool
 * addresses the unit's channel linked to each through the element's
 * "links". Its output writes carry pulse widths, so that the unit's own
 * pulse registers make pulses and blinking.
 *
 * Commands: "setValue", "switchValue", "getValue", "startListening"
 * (stopped by "stopListening") and "init", which switches every configured
 * output off. It declares neither "connect" nor "listenToAll", and
 * registers no QML type.
 */
class PToolGpioMoxa : public DPluginClass<PToolGpioMoxa, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolGpioMoxa")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{63bb2fd4-a6a4-44bd-95c7-37cfd9f52379}", "Tool Gpio Moxa hardware blink", IPlugin::Tool };

    explicit PToolGpioMoxa(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace GpioMoxaTool
