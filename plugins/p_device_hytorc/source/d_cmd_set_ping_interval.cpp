#include "d_cmd_set_ping_interval.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdSetPingInterval::DCmdSetPingInterval(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("setPingInterval"), parameters, parent)
{
}

DCmdSetPingInterval::DCmdSetPingInterval(QObject *parent)
    : DCmdSetPingInterval(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetPingInterval::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetPingInterval>(new DCmdSetPingInterval(parameters, parent()));
}

bool DCmdSetPingInterval::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
