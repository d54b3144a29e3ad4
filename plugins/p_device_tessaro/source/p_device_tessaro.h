#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TessaroDevice {

/*!
 * The device plug-in of one Tessaro remote I/O and positioning controller,
 * reached through the Modbus TCP driver below it (role "driver"). The
 * plug-in does no I/O of its own: its commands turn a channel id into
 * Modbus addresses through the element's configured "channels" (fields
 * "register", "readRegisterType", "writeRegisterType", "size"; a digital
 * output "DO…" has its blink-period register in the companion channel
 * "DO…_blinkPeriod").
 *
 * Commands: "getInfo" (firmware, serial number, controller address and web
 * port), "getValue", "getValues", "setTessaroValue", "setValues",
 * "setBlink", and "listenEvents" (stopped by "stopListening"), besides the
 * built-in "connect" and "init".
 *
 * The constructor registers the panel's channel item DTessaroChannel in the
 * QML module "PlgLibDeviceTessaro" 1.0.
 */
class PDeviceTessaro : public DPluginClass<PDeviceTessaro, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceTessaro")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{7dd8a35c-c316-4c89-b667-aec309f5284a}", "Plugin Device Tessaro", IPlugin::Device };

    explicit PDeviceTessaro(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace TessaroDevice
