#include "d_cmd_drv_read.h"

#include "d_cmd_drv_refusal.h"
#include <utilities/logging/d_utilities_log.h>
#include "modbus_utilities.h"

namespace ModbusDriver {

namespace {

const QString c_register = QStringLiteral("register");
const QString c_registerType = QStringLiteral("registerType");
const QString c_dataSize = QStringLiteral("dataSize");
constexpr int c_workerTimeoutMs = 2000;

} // namespace

DCmdDrvRead::DCmdDrvRead(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                         QObject *parent)
    : DAbstractCommand(commandName, stopCommandName, parameters, parent)
{
    declareReadParameters();
}

DCmdDrvRead::DCmdDrvRead(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("read"), parameters, parent)
{
    declareReadParameters();
}

DCmdDrvRead::DCmdDrvRead(QObject *parent)
    : DCmdDrvRead(QVariantMap(), parent)
{
}

void DCmdDrvRead::declareReadParameters()
{
    setDescription(QStringLiteral("Read once one or many registers of the connected device"));
    declareAParameter(c_register, QStringLiteral("ui16"), QStringLiteral("Register number"));
    declareAParameter(c_registerType, QStringLiteral("strg"),
                      QStringLiteral("modbus register type: coilRegister / inputStatus / holdingRegisters / "
                                     "inputRegisters"));
    declareAParameter(c_dataSize, QStringLiteral("ui16"), QStringLiteral("Number of register read"), QVariant(1));
    declareAResult(QStringLiteral("values"), QStringLiteral("varL"),
                   QStringLiteral("Return a list of the register values of the connected device"));
}

QSharedPointer<ICommand> DCmdDrvRead::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvRead>(new DCmdDrvRead(parameters, parent()));
}

QVariantMap DCmdDrvRead::requestParameters() const
{
    return { { c_register, getParameterValue(c_register).toInt() },
             { c_dataSize, getParameterValue(c_dataSize).toInt() } };
}

bool DCmdDrvRead::executeTheCommand()
{
    if (!commandExecute())
        return false;
    QVariantMap parameters = requestParameters();
    const QString registerType = getParameterValue(c_registerType).toString();
    const quint16 functionCode = ModbusUtilities::functionCodeFromRegisterType(registerType);
    if (functionCode == 0) {
        D_LOG(critical) << "ERROR: Register type not managed";
        return refuseTheOrder(this);
    }
    parameters.insert(QStringLiteral("funcCode"), int(functionCode));
    addInstruction(QString(), QStringLiteral("modbus_read_") + registerType, parameters, c_workerTimeoutMs);
    return true;
}

} // namespace ModbusDriver
