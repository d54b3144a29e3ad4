#include "p_step_input_polling.h"

#include "d_cmd_startStep.h"

namespace InputPollingStep {

PStepInputPolling::PStepInputPolling(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "inputPolling", objectUuid, parent)
{
}

QUuid PStepInputPolling::getPluginId()
{
    return QUuid(QStringLiteral("{4d1e861b-8835-40bc-ac34-413e36300a1a}"));
}

QString PStepInputPolling::getPluginName()
{
    return QStringLiteral("Plugin PStepInputPolling");
}

IPlugin::Type PStepInputPolling::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepInputPolling::createInstance(const QUuid &objectUuid) const
{
    return new PStepInputPolling(objectUuid);
}

DAbstractCommand *PStepInputPolling::newStepCommand()
{
    return new DCmdStartStep(this);
}

} // namespace InputPollingStep
