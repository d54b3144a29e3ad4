/*
 * Gives the output commands one way to the unit: sendWrite() ties the answer to rplDone(), which
 * sets "doneOk", while sendUnanswered() registers no handler. Both give false when nothing was
 * sent.
 */
#include "d_moxa_output_command.h"

#include <gpio_tool/gpio_tool_outputs.h>

namespace GpioMoxaTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_device = QStringLiteral("device");

} // namespace

DMoxaOutputCommand::DMoxaOutputCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
{
}

// Called from the derived constructors. With false as the default, a run without any answer does
// not count as done.
void DMoxaOutputCommand::declareDoneOk()
{
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

bool DMoxaOutputCommand::sendWrite(const QString &instruction, const QVariantMap &parameters)
{
    return addInstruction(
               c_device, instruction, parameters, c_unitTimeoutMs, DReplyCallback(this, &DMoxaOutputCommand::rplDone))
        != 0;
}

bool DMoxaOutputCommand::sendUnanswered(const QString &instruction, const QVariantMap &parameters)
{
    return addInstruction(c_device, instruction, parameters, c_unitTimeoutMs) != 0;
}

bool DMoxaOutputCommand::rplDone(quint64 instructionId, const QVariantMap &reply)
{
    // 0 stands for an instruction that was not sent, so such a reply leaves "doneOk" as it is.
    if (instructionId == 0)
        return false;
    return commandUpdateResult(c_doneOk, GpioTool::writeConfirmed(reply));
}

} // namespace GpioMoxaTool
