#include "d_cmd_drv_write.h"

#include "d_cmd_drv_refusal.h"
#include <utilities/logging/d_utilities_log.h>
#include "modbus_utilities.h"

namespace ModbusDriver {

namespace {

const QString c_register = QStringLiteral("register");
const QString c_registerType = QStringLiteral("registerType");
const QString c_data = QStringLiteral("data");
constexpr int c_workerTimeoutMs = 2000;

} // namespace

DCmdDrvWrite::DCmdDrvWrite(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("write"), parameters, parent)
{
    setDescription(QStringLiteral("Write once one or many registers of the connected device"));
    declareAParameter(c_register, QStringLiteral("ui16"), QStringLiteral("Register number"));
    declareAParameter(c_registerType, QStringLiteral("strg"),
                      QStringLiteral("modbus register type: coilRegister / inputStatus / holdingRegisters / "
                                     "inputRegisters"));
    declareAParameter(c_data, QStringLiteral("vart"), QStringLiteral("Data to write to the registers"));
    declareAResult(QStringLiteral("values"), QStringLiteral("varL"),
                   QStringLiteral("Return a list of the register values of the connected device"));
}

DCmdDrvWrite::DCmdDrvWrite(QObject *parent)
    : DCmdDrvWrite(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvWrite::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvWrite>(new DCmdDrvWrite(parameters, parent()));
}

int DCmdDrvWrite::functionCodeFromRegisterType(const QString &registerType)
{
    if (registerType == QLatin1String("coilsRegister"))
        return ModbusUtilities::WriteSingleCoil;
    if (registerType == QLatin1String("singleRegister"))
        return ModbusUtilities::WriteSingleRegister;
    if (registerType == QLatin1String("multipleCoils"))
        return ModbusUtilities::WriteMultipleCoils;
    if (registerType == QLatin1String("multipleRegisters"))
        return ModbusUtilities::WriteMultipleRegisters;
    return 0;
}

bool DCmdDrvWrite::executeTheCommand()
{
    if (!commandExecute())
        return false;
    bool registerValid = false;
    const quint16 address = ModbusUtilities::toUInt16(getParameterValue(c_register), 0, &registerValid);
    const QVariant data = getParameterValue(c_data);
    const QString registerType = getParameterValue(c_registerType).toString();
    const int functionCode = functionCodeFromRegisterType(registerType);
    if (functionCode == 0) {
        D_LOG(critical) << "ERROR: Register type not managed";
        return refuseTheOrder(this);
    }
    if (!registerValid) {
        D_LOG(critical) << "ERROR: register is not valid";
        return refuseTheOrder(this);
    }
    const QVariantMap parameters { { c_register, int(address) },
                                   { c_data, data },
                                   { QStringLiteral("funcCode"), functionCode } };
    addInstruction(QString(), QStringLiteral("modbus_write_") + registerType, parameters, c_workerTimeoutMs);
    return true;
}

} // namespace ModbusDriver
