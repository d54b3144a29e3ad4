#include "d_cmd_drv_send.h"

DCmdDrvSend::DCmdDrvSend(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvFrame(QStringLiteral("send"), QString(), QString(), parameters, parent)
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

bool DCmdDrvSend::executeTheCommand()
{
    const bool started = commandExecute();
    sendFrame(QStringLiteral("send"));
    return started;
}
