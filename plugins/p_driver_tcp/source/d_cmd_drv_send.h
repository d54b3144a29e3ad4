#pragma once

#include "d_cmd_drv_frame.h"

//! The raw TCP driver's "send": write one frame and report the device's next answer.

namespace TcpDriver {

class DCmdDrvSend : public DCmdDrvFrame
{
    Q_OBJECT

public:
    DCmdDrvSend(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSend(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace TcpDriver
