#pragma once

#include "d_cmd_drv_forward.h"

namespace SerialDriver {

/*!
 * The serial driver's "changeDevicePath": reopens the link on "devicePath"
 * with the serial settings of the last connect, raw mode and parallel
 * listening as given (off unless given); answers the worker's whole answer
 * as "results", whose "doneOk" tells whether the link is open again.
 */
class DCmdDrvChangePath : public DCmdDrvForward
{
    Q_OBJECT

public:
    DCmdDrvChangePath(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvChangePath(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace SerialDriver
