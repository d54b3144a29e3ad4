#include "d_cmd_drv_device_info.h"

namespace ModbusDriver {

namespace {

const QString c_info = QStringLiteral("info");
const QString c_ipAdress = QStringLiteral("ipAdress");
const QString c_httpPort = QStringLiteral("httpPort");
constexpr int c_workerTimeoutMs = 2000;

} // namespace

DCmdDrvDeviceInfo::DCmdDrvDeviceInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("deviceInformation"), parameters, parent)
{
    setDescription(QStringLiteral("Read once one or many registers of the connected device"));
    declareAResult(QStringLiteral("deviceInformation"), QStringLiteral("varM"),
                   QStringLiteral("Return a list of the register values of the connected device"));
}

DCmdDrvDeviceInfo::DCmdDrvDeviceInfo(QObject *parent)
    : DCmdDrvDeviceInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvDeviceInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvDeviceInfo>(new DCmdDrvDeviceInfo(parameters, parent()));
}

bool DCmdDrvDeviceInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    addInstruction(QString(), QStringLiteral("modbus_device_information"), QVariantMap(), c_workerTimeoutMs,
                   DReplyCallback(this, &DCmdDrvDeviceInfo::receiveDeviceInformationReply));
    return true;
}

bool DCmdDrvDeviceInfo::receiveDeviceInformationReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_info) || !reply.contains(c_ipAdress))
        return false;
    QVariantMap information { { c_info, reply.value(c_info) }, { c_ipAdress, reply.value(c_ipAdress) } };
    if (reply.contains(c_httpPort))
        information.insert(c_httpPort, reply.value(c_httpPort));
    return commandUpdateResult(QStringLiteral("deviceInformation"), information);
}

} // namespace ModbusDriver
