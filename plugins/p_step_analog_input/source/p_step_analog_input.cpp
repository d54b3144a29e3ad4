#include "p_step_analog_input.h"

#include "d_cmd_startStep.h"

namespace AnalogInputStep {

PStepAnalogInput::PStepAnalogInput(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "analogInput", objectUuid, parent)
{
}

PStepAnalogInput::~PStepAnalogInput() = default;

DAbstractCommand *PStepAnalogInput::newStepCommand()
{
    return new DCmdStartStep(QVariantMap(), this);
}

} // namespace AnalogInputStep
