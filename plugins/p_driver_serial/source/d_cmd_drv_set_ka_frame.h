#pragma once

#include "d_cmd_drv_forward.h"

namespace SerialDriver {

/*!
 * The serial driver's "setKeepAliveFonction": starts the keep-alive exchange
 * with "frame", "responseFrame", "ackFrame" and the interval "timeout"
 * (3000 ms unless given), and sets parallel listening with it; answers
 * "cmd_success" with the worker's outcome.
 */
class DCmdDrvSetKAFrame : public DCmdDrvForward
{
    Q_OBJECT

public:
    DCmdDrvSetKAFrame(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSetKAFrame(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace SerialDriver
