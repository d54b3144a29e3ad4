#pragma once

#include <identity_device/d_identity_only_device.h>

namespace ArtDevice {

/*!
 * The parent device of the ART positioning tool. The tool's instructions
 * go on unchanged to whatever element sits below this device
 * (IdentityDevice::DIdentityOnlyDevice), which answers them.
 */
class PDeviceArt : public IdentityDevice::DIdentityOnlyDevice
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceArt")
    Q_INTERFACES(IPlugin)

public:
    explicit PDeviceArt(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    IPlugin *createInstance(const QUuid &objectId) const override;
};

} // namespace ArtDevice
