/*
 * Constructing the plug-in selects the Stanley flavour of the shared device base and registers the
 * panel's two QML types, which must happen before any QML that imports their module is loaded.
 */
#include "p_device_stanley.h"

#include "be_maintenance_plugin.h"

#include <QtQml>

namespace StanleyDevice {

using namespace OpDevice;

PDeviceStanley::PDeviceStanley(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(DOpDevicePlugin::Flavour::Stanley, getPluginId(), getPluginName(), objectUuid, parent)
{
    qmlRegisterType<BeMaintenanceDeviceStanley>("PlgLibDeviceStanley", 1, 0, "BeMaintenanceDeviceStanley");
    qmlRegisterType<DStanleyChannel>("PlgLibDeviceStanley", 1, 0, "DStanleyChannel");
}

PDeviceStanley::~PDeviceStanley() = default;

} // namespace StanleyDevice
