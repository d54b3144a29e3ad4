/*
 * Ties the sub-type "switch" to its command: newStepCommand() returns a new DCmdStartSwitch with
 * the plug-in as parent.
 */
#include "p_step_switch.h"

#include "d_cmd_start_switch.h"

namespace SwitchStep {

PStepSwitch::PStepSwitch(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "switch", objectUuid, parent)
{
}

DAbstractCommand *PStepSwitch::newStepCommand()
{
    return new DCmdStartSwitch(this);
}

} // namespace SwitchStep
