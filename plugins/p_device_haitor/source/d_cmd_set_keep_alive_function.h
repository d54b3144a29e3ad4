#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace HaitorDevice {

/*!
 * "setKeepAliveFonction" (so spelled on the bus): hands the serial driver
 * the periodic keep-alive exchange with the wrench, "frame" to send on a
 * silent link and "responseFrame" to expect back, both passed on as given
 * (absent ones as no value). Answers the driver's "cmd_success".
 */
class DCmdSetKeepAliveFonction : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetKeepAliveFonction(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool onDriverReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace HaitorDevice
