#include "p_device_art.h"

namespace ArtDevice {

PDeviceArt::PDeviceArt(const QUuid &objectId, QObject *parent)
    : DIdentityOnlyDevice(QUuid(QStringLiteral("{8a762018-5221-4cda-9989-4f3bf14074a5}")),
        QStringLiteral("Plugin Device Art"), objectId, parent)
{
}

IPlugin *PDeviceArt::createInstance(const QUuid &objectId) const
{
    return new PDeviceArt(objectId, nullptr);
}

} // namespace ArtDevice
