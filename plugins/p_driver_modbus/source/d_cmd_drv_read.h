#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ModbusDriver {

/*!
 * "read": reads once one or several consecutive coils, discrete inputs,
 * holding registers or input registers of the connected device, and
 * answers {"values": list}.
 *
 * The instruction names the first "register", the "registerType"
 * ("coilsRegister", "inputStatus", "holdingRegisters" or "inputRegisters",
 * exactly) and the "dataSize" (1 when absent). The command asks the
 * driver's worker for "modbus_read_" + the register type, with 2000 ms. A
 * register type it does not manage fails the order at once, and nothing is
 * sent.
 */
class DCmdDrvRead : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvRead(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvRead(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    //! For a command that reads the same way under another name.
    DCmdDrvRead(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                QObject *parent);

    //! The worker's parameters of the request: "register" and "dataSize".
    virtual QVariantMap requestParameters() const;

private:
    void declareReadParameters();
};

} // namespace ModbusDriver
