#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "getRegister": reads one register of a configured channel, named by the
 * caller, and answers {"values": the driver's list}.
 *
 * The channel id is the "channel" parameter followed by the controller's
 * generation suffix. A channel that is not configured, or that lacks its
 * register or read type, is refused before anything is read.
 */
class DCmdGetRegister : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetRegister(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetRegister(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplRead(quint64 instructionId, const QVariantMap &reply);
};

} // namespace QuendoDevice
