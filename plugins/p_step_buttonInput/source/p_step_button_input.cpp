/*
 * Ties the button-input plug-in to its command: each newStepCommand() call creates a
 * DCmdStartButtonInput with the plug-in as parent.
 */
#include "p_step_button_input.h"

#include "d_cmd_start_buttonInput.h"

namespace ButtonInputStep {

PStepButtonInput::PStepButtonInput(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "buttonInput", objectUuid, parent)
{
}

DAbstractCommand *PStepButtonInput::newStepCommand()
{
    return new DCmdStartButtonInput(this);
}

} // namespace ButtonInputStep
