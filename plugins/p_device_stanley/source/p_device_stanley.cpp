#include "p_device_stanley.h"

#include "be_maintenance_plugin.h"

#include <QtQml>

namespace StanleyDevice {

using namespace OpDevice;

PDeviceStanley::PDeviceStanley(const QUuid &objectUuid, QObject *parent)
    : DOpDevicePlugin(
        DOpDevicePlugin::Flavour::Stanley, getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
    qmlRegisterType<BeMaintenanceDeviceStanley>("PlgLibDeviceStanley", 1, 0, "BeMaintenanceDeviceStanley");
    qmlRegisterType<DStanleyChannel>("PlgLibDeviceStanley", 1, 0, "DStanleyChannel");
}

PDeviceStanley::~PDeviceStanley() = default;

QUuid PDeviceStanley::getPluginId()
{
    return QUuid(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
}

const char *PDeviceStanley::getPluginName()
{
    return "Plugin Device STANLEY";
}

IPlugin::Type PDeviceStanley::getPluginType()
{
    return IPlugin::Device;
}

IPlugin *PDeviceStanley::createInstance(const QUuid &objectUuid) const
{
    return new PDeviceStanley(objectUuid, nullptr);
}

} // namespace StanleyDevice
