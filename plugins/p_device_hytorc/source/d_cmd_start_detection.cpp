#include "d_cmd_start_detection.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdStartDetection::DCmdStartDetection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startDetection"), QStringLiteral("stopListening"), parameters, parent)
{
}

DCmdStartDetection::DCmdStartDetection(QObject *parent)
    : DCmdStartDetection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartDetection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartDetection>(new DCmdStartDetection(parameters, parent()));
}

bool DCmdStartDetection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
