#pragma once

#include "d_abstract_command.h"

namespace TessaroDevice {

/*!
 * "getInfo": asks the Modbus driver for the controller's identification
 * ("deviceInformation", Modbus function 17) and answers the result
 * "deviceInformation", a map of "softwareVersion", "serialNumber",
 * "ipAdress" (the controller's address) and "httpPort" (its web port, 80
 * when the driver gives none).
 *
 * The identification bytes hold the firmware number at bytes 6 and 7 (high
 * byte first; 1234 reads "1.23.4") and the serial number from byte 8 to the
 * last, written last byte first, two digits each ("23.05.3412"). Fewer than
 * 12 bytes give empty texts; a reply without "deviceInformation" an empty
 * map.
 */
class DCmdGetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetInfo(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplDeviceInformation(quint64 instructionId, const QVariantMap &reply);
};

} // namespace TessaroDevice
