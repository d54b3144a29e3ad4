#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ExternalResultsStep {

/*!
 * The external-results step (sub-type "externalResults"): brings the
 * status and the report PDF of a run made elsewhere, found in folders or
 * asked of another station, into the current run. Its command is
 * DCmdStartExternalResults.
 */
class PStepExternalResults : public DPluginClass<PStepExternalResults, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepExternalResults")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{4f8c312c-c58e-4a42-9a9b-41061af482a0}", "Plugin PStepExternalResults", IPlugin::Step };

    explicit PStepExternalResults(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace ExternalResultsStep
