#include "d_cmd_set_lock.h"

namespace StahlwilleDevice {

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLock"), QStringLiteral("stopSetLock"), parameters, parent)
{
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

bool DCmdSetLock::executeTheCommand()
{
    return false;
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

} // namespace StahlwilleDevice
