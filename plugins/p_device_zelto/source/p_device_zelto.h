#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ZeltoDevice {

/*!
 * The device plug-in of one ZELTO controller, which drives a bit/socket
 * tray: it offers one of the tray's positions to the operator (a program
 * number), reports the tray's alarm signal and switches the controller
 * between master and slave mode. The controller is reached through the
 * Modbus TCP driver below (role "driver"); the plug-in holds no register
 * number: each command finds its register in the element's configured
 * "channels" ("alarm", "program", "mode" and any channel "getValues" is
 * asked for).
 *
 * Commands: "program", "getValues", "startListening" (the alarm, stopped by
 * "stopListening") and "mode", besides the built-in "connect" and "init".
 *
 * The element's "parameters" may hold "modeMasterValue" and
 * "modeSlaveValue", the words that "mode" writes for each mode (1 and 0 when
 * absent).
 */
class PDeviceZELTO : public DPluginClass<PDeviceZELTO, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceZELTO")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{4c7376f9-f300-45ae-944d-1cb059074ba5}", "Plugin Device ZELTO", IPlugin::Device };

    explicit PDeviceZELTO(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace ZeltoDevice
