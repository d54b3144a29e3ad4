/*
 * Ties the plug-in's identity and step sub-type to its command, which newStepCommand creates
 * without parameters as the plug-in's child.
 */
#include "p_step_external_results.h"

#include "d_cmd_start_externalResults.h"

namespace ExternalResultsStep {

PStepExternalResults::PStepExternalResults(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "externalResults", objectUuid, parent)
{
}

DAbstractCommand *PStepExternalResults::newStepCommand()
{
    return new DCmdStartExternalResults(this);
}

} // namespace ExternalResultsStep
