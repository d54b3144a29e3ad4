/*
 * Logs a critical line with the command name and order id and returns false, without handing any
 * instruction to the driver.
 */
#include "d_cmd_set_keep_alive_fonction.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setKeepAliveFonction"), parameters, parent)
{
}

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(QObject *parent)
    : DCmdSetKeepAliveFonction(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetKeepAliveFonction::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetKeepAliveFonction>(new DCmdSetKeepAliveFonction(parameters, parent()));
}

bool DCmdSetKeepAliveFonction::executeTheCommand()
{
    // A run that commandExecute() turns down ends here, so the log line below appears only for
    // runs that were let through.
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
