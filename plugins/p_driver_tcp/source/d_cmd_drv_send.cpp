/*
 * Binds the command "send" to the worker function of the same name, without a stop command;
 * writing and answering are left to DCmdDrvFrame.
 */
#include "d_cmd_drv_send.h"

namespace TcpDriver {

DCmdDrvSend::DCmdDrvSend(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvFrame(QStringLiteral("send"), QString(), QString(), QStringLiteral("send"), parameters, parent)
{
}

DCmdDrvSend::DCmdDrvSend(QObject *parent)
    : DCmdDrvSend(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSend::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSend>(new DCmdDrvSend(parameters, parent()));
}

} // namespace TcpDriver
