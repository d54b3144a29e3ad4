#include "d_cmd_set_screen_lock.h"

namespace StahlwilleDevice {

DCmdSetScreenLock::DCmdSetScreenLock(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setScreenLock"), parameters, parent)
{
}

DCmdSetScreenLock::DCmdSetScreenLock(QObject *parent)
    : DCmdSetScreenLock(QVariantMap(), parent)
{
}

bool DCmdSetScreenLock::executeTheCommand()
{
    return false;
}

QSharedPointer<ICommand> DCmdSetScreenLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetScreenLock>(new DCmdSetScreenLock(parameters, parent()));
}

} // namespace StahlwilleDevice
