#include "p_step_analog_input.h"

#include "d_cmd_startStep.h"

namespace AnalogInputStep {

PStepAnalogInput::PStepAnalogInput(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "analogInput", objectUuid, parent)
{
}

PStepAnalogInput::~PStepAnalogInput() = default;

QUuid PStepAnalogInput::getPluginId()
{
    return QUuid(QStringLiteral("{d0f54553-52cf-45c5-8a55-e2623a1feb81}"));
}

QString PStepAnalogInput::getPluginName()
{
    return QStringLiteral("Plugin PStepAnalogInput");
}

IPlugin *PStepAnalogInput::createInstance(const QUuid &objectUuid) const
{
    return new PStepAnalogInput(objectUuid);
}

DAbstractCommand *PStepAnalogInput::newStepCommand()
{
    return new DCmdStartStep(QVariantMap(), this);
}

} // namespace AnalogInputStep
