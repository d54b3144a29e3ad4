#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ModbusDriver {

/*!
 * "write": writes one coil ("coilsRegister"), one holding register
 * ("singleRegister"), several coils ("multipleCoils") or several holding
 * registers ("multipleRegisters") of the connected device, from "register"
 * on, with "data" (one value or a list), and answers {"values": [1]} when
 * the device echoed the request, [0] when its echo differs.
 *
 * The order fails at once, and nothing reaches the device, for a register
 * type it does not manage or a "register" that is missing or not a number
 * in 0..65535: a write never falls back to register 0 of a live controller.
 */
class DCmdDrvWrite : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvWrite(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvWrite(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The write function of \a registerType; 0 for a type "write" does not manage.
    static int functionCodeFromRegisterType(const QString &registerType);
};

} // namespace ModbusDriver
