#include "d_cmd_check_serial_id.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdCheckSerialId::DCmdCheckSerialId(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("checkSerialId"), parameters, parent)
{
}

DCmdCheckSerialId::DCmdCheckSerialId(QObject *parent)
    : DCmdCheckSerialId(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdCheckSerialId::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdCheckSerialId>(new DCmdCheckSerialId(parameters, parent()));
}

bool DCmdCheckSerialId::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
