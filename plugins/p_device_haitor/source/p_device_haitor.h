#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace HaitorDevice {

/*!
 * The device plug-in of the Haitor radio module through which a Norbar
 * torque wrench talks to the station.
 *
 * The module hangs on the serial port of the driver below (role
 * "driver"); the device never changes that port. Its commands speak AT
 * commands to the module ("ATS", "ATH", "ATD") and short text commands
 * ending in CR LF to the wrench behind it, and turn the wrench's "RE:F:"
 * reading lines into tightening events. The class itself only declares
 * its identity, its QML types and its commands.
 *
 * Run-time properties the commands share, on the instance's thread:
 * "lock" (the wrench's data transmission is on), "programList",
 * "programListCount" and "currentProgId" (the program the wrench runs,
 * reported with every reading as "progId").
 */
class PDeviceHaitor : public DPluginClass<PDeviceHaitor, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceHaitor")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{b3b68306-268a-4bce-b400-9f7c133e4cef}", "Plugin Device Haitor", IPlugin::Device };

    explicit PDeviceHaitor(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace HaitorDevice
