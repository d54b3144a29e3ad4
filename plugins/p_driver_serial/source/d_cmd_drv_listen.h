#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace SerialDriver {

/*!
 * The serial driver's "listenEventsData", stopped by "stopListening": opens
 * a listening slot of its own in the worker under "validator" and hands
 * each frame the worker gives it to the caller as {"frame", "number"}.
 * Stopping it closes exactly that slot.
 */
class DCmdDrvListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvListen(QObject *parent);

    bool executeTheCommand() override;
    //! Stops the worker's listening, tells the worker which slot to close, then finishes.
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    quint64 m_listenInstructionId = 0;
};

} // namespace SerialDriver
