#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace HaitorDevice {

/*!
 * "checkSerialId": answers the serial number the wrench is configured
 * with ("serialId" of the instruction, else of the element), with
 * "cmd_success" true, empty or not: the requester judges it.
 */
class DCmdCheckSerialId : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdCheckSerialId(const QVariantMap &parameters, QObject *parent);
    explicit DCmdCheckSerialId(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HaitorDevice
