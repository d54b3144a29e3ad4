#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace VariablesExtractorStep {

/*!
 * The variables-extractor step (sub-type "variablesExtractor"): cuts named pieces of one sequence parameter into others.
 */
class PStepVariablesExtractor : public DPluginClass<PStepVariablesExtractor, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepVariablesExtractor")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{d2a27e2c-bad6-44be-8255-b08871033492}", "Plugin PStepVariablesExtractor", IPlugin::Step };

    explicit PStepVariablesExtractor(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    //! The prototype DCmdStartVariablesExtractor that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace VariablesExtractorStep
