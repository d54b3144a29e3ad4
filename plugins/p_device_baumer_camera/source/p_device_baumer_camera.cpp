#include "p_device_baumer_camera.h"

namespace BaumerCameraDevice {

PDeviceBaumerCamera::PDeviceBaumerCamera(const QUuid &objectId, QObject *parent)
    : DIdentityOnlyDevice(QUuid(QStringLiteral("{0f4d961a-94e5-4611-886d-7763bace2229}")),
        QStringLiteral("Plugin Device Baumer Camera"), objectId, parent)
{
}

IPlugin *PDeviceBaumerCamera::createInstance(const QUuid &objectId) const
{
    return new PDeviceBaumerCamera(objectId, nullptr);
}

} // namespace BaumerCameraDevice
