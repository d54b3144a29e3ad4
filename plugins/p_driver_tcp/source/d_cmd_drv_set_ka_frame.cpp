/*
 * Binds the command to the worker function "setKeepAliveFonction". The spelling must stay the one
 * DWorkerTcp declares, and the empty stop name makes the command a non-recurrent one.
 */
#include "d_cmd_drv_set_ka_frame.h"

namespace TcpDriver {

DCmdDrvSetKAFrame::DCmdDrvSetKAFrame(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvFrame(QStringLiteral("setKeepAliveFonction"), QString(), QString(), QStringLiteral("setKeepAliveFonction"),
        parameters, parent)
{
}

DCmdDrvSetKAFrame::DCmdDrvSetKAFrame(QObject *parent)
    : DCmdDrvSetKAFrame(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSetKAFrame::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSetKAFrame>(new DCmdDrvSetKAFrame(parameters, parent()));
}

} // namespace TcpDriver
