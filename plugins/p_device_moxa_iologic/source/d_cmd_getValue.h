#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace MoxaIoLogicDevice {

/*!
 * "getValue": reads one item of the channel named by "channel" and answers
 * it as "value" (0 or 1 for a digital channel, a 16-bit number for an
 * analog one). A channel read from the coil table ("coilsRegister") is read
 * at its "register" counted from the base of the table entry
 * "DO_PulseStatus", the module's pulse-status coils; the address is reduced
 * modulo 65536.
 *
 * A channel that the channel table lacks is refused before anything is
 * sent: the order ends at once, with "doneOk" false and no "value".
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

} // namespace MoxaIoLogicDevice
