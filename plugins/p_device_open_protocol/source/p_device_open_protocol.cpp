#include "p_device_open_protocol.h"

#include "be_maintenance_plugin.h"

#include <QtQml>

namespace OpenProtocolDevice {

using namespace OpDevice;

PDeviceOpenProtocol::PDeviceOpenProtocol(const QUuid &objectUuid, QObject *parent)
    : DOpDevicePlugin(
        DOpDevicePlugin::Flavour::Generic, getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
    qmlRegisterType<BeMaintenanceDeviceOpenProtocol>(
        "PlgLibDeviceOpenProtocol", 1, 0, "BeMaintenanceDeviceOpenProtocol");
    qmlRegisterType<DOpenProtocolChannel>("PlgLibDeviceOpenProtocol", 1, 0, "DOpenProtocolChannel");
}

PDeviceOpenProtocol::~PDeviceOpenProtocol() = default;

QUuid PDeviceOpenProtocol::getPluginId()
{
    return QUuid(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));
}

const char *PDeviceOpenProtocol::getPluginName()
{
    return "Plugin Device OPEN PROTOCOL";
}

IPlugin::Type PDeviceOpenProtocol::getPluginType()
{
    return IPlugin::Device;
}

IPlugin *PDeviceOpenProtocol::createInstance(const QUuid &objectUuid) const
{
    return new PDeviceOpenProtocol(objectUuid, nullptr);
}

} // namespace OpenProtocolDevice
