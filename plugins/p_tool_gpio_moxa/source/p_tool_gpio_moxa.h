#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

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
class PToolGpioMoxa : public DAbstractPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolGpioMoxa")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolGpioMoxa(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    QUuid getPluginId() const;
    QString getPluginName() const;
    IPlugin::Type getPluginType() const;

    IPlugin *createInstance(const QUuid &objectId) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace GpioMoxaTool
