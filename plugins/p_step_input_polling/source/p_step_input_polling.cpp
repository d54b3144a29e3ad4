/*
 * Names the plugin's step type and hands out its start command, whose clones share the plugin as
 * their parent.
 */
#include "p_step_input_polling.h"

#include "d_cmd_startStep.h"

namespace InputPollingStep {

PStepInputPolling::PStepInputPolling(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "inputPolling", objectUuid, parent)
{
}

DAbstractCommand *PStepInputPolling::newStepCommand()
{
    return new DCmdStartStep(this);
}

} // namespace InputPollingStep
