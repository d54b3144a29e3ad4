#include "p_step_variables_extractor.h"

#include "d_cmd_start_variablesExtractor.h"

namespace VariablesExtractorStep {

PStepVariablesExtractor::PStepVariablesExtractor(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "variablesExtractor", objectUuid, parent)
{
}

DAbstractCommand *PStepVariablesExtractor::newStepCommand()
{
    return new DCmdStartVariablesExtractor(this);
}

} // namespace VariablesExtractorStep
