#include "d_cmd_connect_to_device.h"

#include "d_utilities_log.h"

namespace HytorcDevice {

DCmdConnectToDevice::DCmdConnectToDevice(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("searchAndConnect"), parameters, parent)
{
}

DCmdConnectToDevice::DCmdConnectToDevice(QObject *parent)
    : DCmdConnectToDevice(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdConnectToDevice::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdConnectToDevice>(new DCmdConnectToDevice(parameters, parent()));
}

bool DCmdConnectToDevice::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: The HYTORC device command" << commandName()
                    << "is not available in this build, orderId =" << getOrderId();
    return false;
}

} // namespace HytorcDevice
