#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "getValue": reads one item of the channel named by "channel", at its own
 * "register" (reduced modulo 65536) in its "readRegisterType", and answers
 * the driver's one value unchanged as "value".
 *
 * A reply that does not hold a list of exactly one value is logged with the
 * whole reply, and the caller gets no "value". A channel that the channel
 * table lacks is refused before anything is sent: the order ends at once
 * with "doneOk" false.
 */
class DCmdGetValue : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplRead(quint64 instructionId, const QVariantMap &reply);
};

} // namespace TessaroDevice
