#include "d_cmd_set_level_access.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdSetLevelAccess::DCmdSetLevelAccess(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("setLevelAccess"), parameters, parent)
{
}

DCmdSetLevelAccess::DCmdSetLevelAccess(QObject *parent)
    : DCmdSetLevelAccess(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLevelAccess::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLevelAccess>(new DCmdSetLevelAccess(parameters, parent()));
}

bool DCmdSetLevelAccess::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
