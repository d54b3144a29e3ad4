#pragma once

#include "d_cmd_drv_forward.h"

namespace SerialDriver {

/*!
 * The serial driver's "setParallelListening": switches parallel listening
 * on or off (off unless given); answers "cmd_success".
 */
class DCmdDrvSetParallelListening : public DCmdDrvForward
{
    Q_OBJECT

public:
    DCmdDrvSetParallelListening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSetParallelListening(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace SerialDriver
