#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ToolGpio {

/*!
 * "getValue": the present value of one tool channel, input or output alike,
 * read from its linked device channel and given as "value", a 16-bit
 * unsigned number. An empty or unlinked channel is refused at once, so the
 * caller is answered without "value" instead of waiting for its time-out.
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
    bool receiveValueReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace ToolGpio
