#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <op_device/op_device_global.h>

class QObject;

namespace OpDevice {

/*!
 * The frame of a device plug-in that drives a tightening controller over
 * Open Protocol, through the Open Protocol driver below it (role "driver").
 *
 * A device class hands this base its identity and its flavour, and
 * registers its panel types for QML; everything else is shared:
 * initPluginCommands() declares "connect", "init", "getInfo",
 * "setProgram", "setLock", "getDirection", "getPresetData" and
 * "listenEventsData", in that order, and then announces them.
 *
 * The flavour tells the commands where the generic controller differs
 * from the STANLEY one: it chooses between jobs and parameter sets, may
 * skip the program selection, and addresses no spindle in the direction
 * query.
 */
class OP_DEVICE_EXPORT DOpDevicePlugin : public DAbstractPlugin
{
    Q_OBJECT

public:
    enum class Flavour {
        Stanley,
        Generic,
    };

    DOpDevicePlugin(
        Flavour flavour, const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid, QObject *parent);
    ~DOpDevicePlugin() override;

    //! The packed version of "1.0", that of both devices.
    static quint64 deviceVersion();
    //! The flavour of the device that owns \a command (its parent); STANLEY when it is no such device.
    static Flavour flavourOf(const QObject *command);

    Flavour flavour() const { return m_flavour; }

    //! The empty text: these devices have no sub-types.
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;

private:
    const Flavour m_flavour;
};

} // namespace OpDevice
