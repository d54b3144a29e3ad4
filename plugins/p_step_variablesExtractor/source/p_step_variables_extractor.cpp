#include "p_step_variables_extractor.h"

#include "d_cmd_start_variablesExtractor.h"

namespace VariablesExtractorStep {

PStepVariablesExtractor::PStepVariablesExtractor(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "variablesExtractor", objectUuid, parent)
{
}

QUuid PStepVariablesExtractor::getPluginId()
{
    return QUuid(QStringLiteral("{d2a27e2c-bad6-44be-8255-b08871033492}"));
}

QString PStepVariablesExtractor::getPluginName()
{
    return QStringLiteral("Plugin PStepVariablesExtractor");
}

IPlugin::Type PStepVariablesExtractor::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepVariablesExtractor::createInstance(const QUuid &objectUuid) const
{
    return new PStepVariablesExtractor(objectUuid);
}

DAbstractCommand *PStepVariablesExtractor::newStepCommand()
{
    return new DCmdStartVariablesExtractor(this);
}

} // namespace VariablesExtractorStep
