/*
 * Constructs the plugin object by passing its id, name, object id and parent to the base class.
 */
#include "p_device_art.h"

namespace ArtDevice {

PDeviceArt::PDeviceArt(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
}

} // namespace ArtDevice
