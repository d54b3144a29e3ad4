#include "p_step_external_results.h"

#include "d_cmd_start_externalResults.h"

namespace ExternalResultsStep {

PStepExternalResults::PStepExternalResults(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "externalResults", objectUuid, parent)
{
}

QUuid PStepExternalResults::getPluginId()
{
    return QUuid(QStringLiteral("{4f8c312c-c58e-4a42-9a9b-41061af482a0}"));
}

QString PStepExternalResults::getPluginName()
{
    return QStringLiteral("Plugin PStepExternalResults");
}

IPlugin::Type PStepExternalResults::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepExternalResults::createInstance(const QUuid &objectUuid) const
{
    return new PStepExternalResults(objectUuid);
}

DAbstractCommand *PStepExternalResults::newStepCommand()
{
    return new DCmdStartExternalResults(this);
}

} // namespace ExternalResultsStep
