#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioMoxaTool {

/*!
 * "getValue": reads one tool channel, input or output, once from the
 * linked unit channel and answers "value", the unit's reading as an
 * unsigned 16-bit number (70000 gives 4464).
 *
 * A reading without "value" is logged and the caller gets no "value". An
 * empty channel, or one with no linked unit channel, is refused before
 * anything is sent: the order ends at once with "doneOk" false.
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

} // namespace GpioMoxaTool
