#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ModbusDriver {

/*!
 * "deviceInformation": answers {"deviceInformation": {"info", "ipAdress",
 * "httpPort"}}: the device's answer to the report-server-id request, the
 * address of the connected device, and the HTTP port that was given when
 * the driver was connected (never read from the device).
 */
class DCmdDrvDeviceInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvDeviceInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvDeviceInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes an answer holding "info" and "ipAdress"; false declines any other.
    bool receiveDeviceInformationReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace ModbusDriver
