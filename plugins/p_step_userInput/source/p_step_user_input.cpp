#include "p_step_user_input.h"

#include "d_cmd_start_userInput.h"

namespace UserInputStep {

PStepUserInput::PStepUserInput(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "userInput", objectUuid, parent)
{
}

DAbstractCommand *PStepUserInput::newStepCommand()
{
    return new DCmdStartUserInput(this);
}

} // namespace UserInputStep
