#pragma once

#include "d_wrench_command.h"

namespace StahlwilleDevice {

/*!
 * "setLock" (stopped by "stopSetLock"): locks ("lock" true, frame LCK) or
 * unlocks (UCK) the wrench "serialId", listening on the driver under the
 * validator "lock". The answer line made of the serial ID and exactly
 * "OK" gives {"doneOk": true, "failed": false}; none within
 * Timings::confirmation (3000 ms) gives {"doneOk": false, "failed": true}, and
 * that failure stands. The order runs until its stop.
 */
class DCmdSetLock : public DWrenchCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
