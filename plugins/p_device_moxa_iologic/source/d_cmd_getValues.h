#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace MoxaIoLogicDevice {

/*!
 * "getValues": reads "size" consecutive items from the channel named by
 * "channel" on, at its own "register" (no pulse-status base, whatever the
 * table), and answers the driver's list unchanged as "values": the caller
 * judges its form and length.
 *
 * A channel that the channel table lacks is refused before anything is
 * sent: the order ends at once, with "doneOk" false.
 */
class DCmdGetValues : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetValues(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetValues(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
};

} // namespace MoxaIoLogicDevice
