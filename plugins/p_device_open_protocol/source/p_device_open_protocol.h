#pragma once

#include <op_device/d_op_device_plugin.h>

namespace OpenProtocolDevice {

/*!
 * The device plug-in of any tightening controller that speaks Open
 * Protocol, reached through the Open Protocol driver below it. Its
 * operation type "opType" chooses between jobs and parameter sets.
 */
class PDeviceOpenProtocol : public OpDevice::DOpDevicePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceOpenProtocol")
    Q_INTERFACES(IPlugin)

public:
    explicit PDeviceOpenProtocol(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PDeviceOpenProtocol() override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;
};

} // namespace OpenProtocolDevice
