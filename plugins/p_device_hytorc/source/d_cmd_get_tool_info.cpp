#include "d_cmd_get_tool_info.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdGetToolInfo::DCmdGetToolInfo(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("getToolInfo"), parameters, parent)
{
}

DCmdGetToolInfo::DCmdGetToolInfo(QObject *parent)
    : DCmdGetToolInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetToolInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetToolInfo>(new DCmdGetToolInfo(parameters, parent()));
}

bool DCmdGetToolInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
