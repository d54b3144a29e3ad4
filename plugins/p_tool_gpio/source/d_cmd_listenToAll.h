#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ToolGpio {

/*!
 * "listenToAll" (stopped by "stopListening"): relays the device's combined
 * value of all its digital inputs, one number whose bit i is the i-th
 * input, as "value" at each change. Only the board's GPIO driver answers
 * it; on another device the run gets no reply and still stops cleanly.
 */
class DCmdListenToAll : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenToAll(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenToAll(QObject *parent);

    bool executeTheCommand() override;
    bool finishTheCommand(bool &finishedNow) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveValues(quint64 instructionId, const QVariantMap &reply);

    quint64 m_deviceInstructionId = 0;
};

} // namespace ToolGpio
