#pragma once

#include <op_device/d_op_device_plugin.h>

namespace StanleyDevice {

/*!
 * The device plug-in of a STANLEY tightening controller, reached through
 * the Open Protocol driver below it.
 */
class PDeviceStanley : public OpDevice::DOpDevicePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceStanley")
    Q_INTERFACES(IPlugin)

public:
    explicit PDeviceStanley(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceStanley() override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;
};

} // namespace StanleyDevice
