#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace VariablesExtractorStep {

/*!
 * The variables-extractor step (sub-type "variablesExtractor"): cuts named pieces of one sequence parameter into others.
 */
class PStepVariablesExtractor : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepVariablesExtractor")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepVariablesExtractor(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    //! The prototype DCmdStartVariablesExtractor that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace VariablesExtractorStep
