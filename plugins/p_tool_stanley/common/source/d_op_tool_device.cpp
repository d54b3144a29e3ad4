/*
 * Adds an instruction for a command and, when addInstruction() answers 0, ends that command.
 */
#include "d_stanley_device.h"

#include "d_abstract_command.h"

namespace StanleyDevice {

bool send(DAbstractCommand &command, const QString &name, const QVariantMap &parameters, const DReplyCallback &reply,
    const QVariantMap &unsentResults)
{
    if (command.addInstruction(QStringLiteral("device"), name, parameters, c_replyTimeoutMs, reply) != 0)
        return true;
    // Written before commandFinish(), so that the results are in place when the command ends.
    if (!unsentResults.isEmpty())
        command.commandUpdateResults(unsentResults);
    bool finished = false;
    command.commandFinish(finished);
    return false;
}

} // namespace StanleyDevice
