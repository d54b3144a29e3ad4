#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ZeltoDevice {

/*!
 * "getValues": reads once the "size" registers from the "register" of the
 * channel named by "channel" (the tray tool asks for "alarm") with its
 * "readRegisterType", and answers the driver's list as "values".
 *
 * A channel the table lacks is read at register 0 with an empty register
 * type, which the driver refuses: the order then ends through its time-out.
 * A reply without "values", or whose "values" is not a list, is logged with
 * the whole reply; the default reply rule then takes what the reply holds.
 * With no driver to ask, the order ends at once with "doneOk" false.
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

} // namespace ZeltoDevice
