/*
 * Registers the plug-in for its two step types and hands out a command prototype the plug-in owns.
 */
#include "p_step_gpio.h"

#include "d_cmd_startStep.h"

namespace GpioStep {

PStepGpio::PStepGpio(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "digitalInput,digitalOutput", objectUuid, parent)
{
}

DAbstractCommand *PStepGpio::newStepCommand()
{
    return new DCmdStartStep(this);
}

} // namespace GpioStep
