#pragma once

#include "d_wrench_command.h"

namespace StahlwilleDevice {

/*!
 * "setScreenLock" (one-shot): locks ("lock" true, frame DKS) or unlocks
 * (EKS) the screen of the wrench "serialId", listening on the driver under
 * the validator "screenLock". The answer line made of the serial ID and
 * exactly "OK" gives {"doneOk": true, "failed": false}; none within
 * Timings::confirmation (3000 ms) gives {"doneOk": false, "failed": true}. Either
 * reply is the last: the command then ends and stops its listening.
 */
class DCmdSetScreenLock : public DWrenchCommand
{
    Q_OBJECT

public:
    DCmdSetScreenLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetScreenLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    void outcomeTold(bool success) override;
};

} // namespace StahlwilleDevice
