// PLACEHOLDER
#include "d_gui_step.h"

// Reads no member, so the answer depends neither on the step's status nor on the function mode.
bool DGuiStep::isAmendableStep() const
{
    return false;
}

bool DGuiStep::isReworkableStep() const
{
    return false;
}

bool DGuiStep::isSkippableReworkStep() const
{
    return false;
}

bool DGuiStep::isActionsClickable() const
{
    return false;
}

// The map is ignored and no signal goes out from here.
void DGuiStep::sendReworkData(const QVariantMap &data)
{
    Q_UNUSED(data)
}

void DGuiStep::activeStepPluginRework(bool enable)
{
    Q_UNUSED(enable)
}

void DGuiStep::endStepOfSequenceRework()
{
}

void DGuiStep::clickToSwitchReworkToDo()
{
}

void DGuiStep::sltFunctionModeChanged(const QString &functionMode)
{
    Q_UNUSED(functionMode)
}
