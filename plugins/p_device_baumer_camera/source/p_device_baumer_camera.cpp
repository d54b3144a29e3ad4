/*
 * Hands the plug-in's id and name, the object id and the parent to the base.
 */
#include "p_device_baumer_camera.h"

namespace BaumerCameraDevice {

PDeviceBaumerCamera::PDeviceBaumerCamera(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
}

} // namespace BaumerCameraDevice
