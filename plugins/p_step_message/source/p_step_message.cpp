/*
 * Gives the plug-in base its identity and sub-type, and makes a new DCmdStartStepMessage whenever
 * a step command is asked for.
 */
#include "p_step_message.h"

#include "d_cmd_start_step_message.h"

namespace MessageStep {

PStepMessage::PStepMessage(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "message", objectUuid, parent)
{
}

DAbstractCommand *PStepMessage::newStepCommand()
{
    return new DCmdStartStepMessage(this);
}

} // namespace MessageStep
