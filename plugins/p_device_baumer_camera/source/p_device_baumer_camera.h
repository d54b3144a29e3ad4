#pragma once

#include <identity_device/d_identity_only_device.h>

namespace BaumerCameraDevice {

/*!
 * The parent device of the Baumer VeriSens camera tool. The camera tool
 * speaks raw frames to the TCP driver below this device itself: the device
 * passes everything through (IdentityDevice::DIdentityOnlyDevice).
 */
class PDeviceBaumerCamera : public IdentityDevice::DIdentityOnlyDevice
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceBaumer")
    Q_INTERFACES(IPlugin)

public:
    explicit PDeviceBaumerCamera(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    IPlugin *createInstance(const QUuid &objectId) const override;
};

} // namespace BaumerCameraDevice
