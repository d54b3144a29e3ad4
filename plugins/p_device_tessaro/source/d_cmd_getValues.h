#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "getValues": reads the run of "size" items that starts at the register
 * of the channel named by "channel" (such as a block of point registers)
 * and answers the driver's list unchanged as "values", an empty list
 * included.
 *
 * A reply without "values", or whose "values" is not a list, is logged with
 * the whole reply; the default reply rule then takes what the reply holds.
 * A channel that the channel table lacks is refused before anything is
 * sent: the order ends at once with "doneOk" false.
 */
class DCmdGetValues : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetValues(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetValues(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplRead(quint64 instructionId, const QVariantMap &reply);
};

} // namespace TessaroDevice
