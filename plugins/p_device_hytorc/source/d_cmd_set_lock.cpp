#include "d_cmd_set_lock.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("setLock"), parameters, parent)
{
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
