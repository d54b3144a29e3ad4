#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "getInfo": asks the Modbus driver for the controller's identification
 * ("deviceInformation", Modbus function 17) and answers the result
 * "deviceInformation", a map of "softwareVersion", "serialNumber",
 * "ipAdress" (the controller's address) and "httpPort" (its web port, 80
 * when the driver gives none).
 *
 * decodeDeviceInformation() (d_tessaro_identity.h) says how the
 * identification bytes read; a reply without "deviceInformation" gives an
 * empty map.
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
