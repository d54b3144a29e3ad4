#include "p_step_gpio.h"

#include "d_cmd_startStep.h"

namespace GpioStep {

PStepGpio::PStepGpio(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "digitalInput,digitalOutput", objectUuid, parent)
{
}

QUuid PStepGpio::getPluginId()
{
    return QUuid(QStringLiteral("{67bee246-30d4-440f-a74d-eb9a84b1f757}"));
}

QString PStepGpio::getPluginName()
{
    return QStringLiteral("Plugin PStepGpio");
}

IPlugin::Type PStepGpio::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepGpio::createInstance(const QUuid &objectUuid) const
{
    return new PStepGpio(objectUuid);
}

DAbstractCommand *PStepGpio::newStepCommand()
{
    return new DCmdStartStep(this);
}

} // namespace GpioStep
