#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OpenProtocolDriver {

/*!
 * "sendMid": sends one Open Protocol message to the controller and answers
 * {"response_id", "parameters"} from the message that answered it.
 *
 * The instruction names the "mid_id", its "revision" and "spindle_Id" (1
 * each when absent) and a "mid_param" payload keyed by data field numbers.
 * The driver's worker does the rest, as its function "sendMid".
 */
class DCmdDrvSendMid : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvSendMid(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSendMid(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace OpenProtocolDriver
