#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace HytorcDevice {

/*!
 * The device plug-in of the cordless HYTORC torque tools: between the
 * HYTORC tool plug-in above (which addresses it in role "device") and the
 * serial driver below (role "driver"), over the tool's Bluetooth serial
 * link.
 *
 * The class only declares its identity and its twelve commands; all the
 * behaviour lives in the commands. The commands of one instance share
 * state through its run-time properties: "programList",
 * "programListCount" and "currentProgId" (written by "listProgram" and
 * "setProgram", read by "getPresetData", "setProgram" and the tightening
 * events), and "lock" ("setLock").
 */
class PDeviceHytorc : public DPluginClass<PDeviceHytorc, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceHytorc")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}", "Plugin Device Hytorc", IPlugin::Device };

    explicit PDeviceHytorc(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace HytorcDevice
