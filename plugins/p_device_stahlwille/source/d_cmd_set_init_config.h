#pragma once

#include "d_wrench_command.h"

namespace StahlwilleDevice {

/*!
 * "setInitConfig" (stopped by "stopInitConfig"): switches the serial
 * driver's parallel listening on, which the device's other listenings
 * need, and resets the program of the wrench "serialId" (serial ID, "DEL",
 * CR), in that order.
 *
 * It answers {"doneOk": true, "failed": false} once the driver has
 * answered both with "cmd_success" true, and {"doneOk": false,
 * "failed": true} as soon as one of them is refused or unanswered within
 * driverTimeoutMs(): a driver that is not connected is not reported as a
 * wrench made ready. The wrench's own answer to the reset is not awaited.
 */
class DCmdSetInitConfig : public DWrenchCommand
{
    Q_OBJECT

public:
    DCmdSetInitConfig(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetInitConfig(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool onDriverReply(quint64 instructionId, const QVariantMap &reply);

    //! The driver instructions not yet answered with success.
    QList<quint64> m_awaited;
};

} // namespace StahlwilleDevice
