#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace HytorcDevice {

/*!
 * "checkSerialId": answers the tool's Bluetooth address, "serialId",
 * trimmed, with "doneOk" true when there is one. The address comes from
 * the instruction's "serialId" or, as the HYTORC tool sends an empty map,
 * from the device element's configured "serialId". Without either the
 * answer is "serialId" "" and "doneOk" false, and the command still ends
 * normally: the caller decides. The form of the address is checked where
 * it is used, by "searchAndConnect".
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

} // namespace HytorcDevice
