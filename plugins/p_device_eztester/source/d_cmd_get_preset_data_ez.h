#pragma once

#include <receiver_device/d_cmd_get_preset_data.h>

namespace EzTesterDevice {

/*!
 * "getPresetData" of the EzTester: the receivers' virtual preset lookup in
 * the element's "presets", unchanged.
 */
class DCmdGetPresetDataEz : public ReceiverDevice::DCmdGetPresetData
{
    Q_OBJECT

public:
    DCmdGetPresetDataEz(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetDataEz(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace EzTesterDevice
