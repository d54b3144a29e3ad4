#pragma once

#include "d_cmd_drv_frame.h"

//! The raw TCP driver's "setKeepAliveFonction": make a frame the keep-alive of the connection and report the device's
//! next answer.

namespace TcpDriver {

class DCmdDrvSetKAFrame : public DCmdDrvFrame
{
    Q_OBJECT

public:
    DCmdDrvSetKAFrame(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSetKAFrame(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace TcpDriver
