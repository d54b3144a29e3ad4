/*
 * Creates the device plug-in with the Generic flavour and makes its maintenance types known to
 * QML.
 */
#include "p_device_open_protocol.h"

#include "be_maintenance_plugin.h"

#include <QtQml>

namespace OpenProtocolDevice {

using namespace OpDevice;

PDeviceOpenProtocol::PDeviceOpenProtocol(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(DOpDevicePlugin::Flavour::Generic, getPluginId(), getPluginName(), objectUuid, parent)
{
    // The module name has to equal the one BeMaintenanceDeviceOpenProtocol passes to its base, and
    // a page must import it as version 1.0.
    qmlRegisterType<BeMaintenanceDeviceOpenProtocol>(
        "PlgLibDeviceOpenProtocol", 1, 0, "BeMaintenanceDeviceOpenProtocol");
    qmlRegisterType<DOpenProtocolChannel>("PlgLibDeviceOpenProtocol", 1, 0, "DOpenProtocolChannel");
}

PDeviceOpenProtocol::~PDeviceOpenProtocol() = default;

} // namespace OpenProtocolDevice
