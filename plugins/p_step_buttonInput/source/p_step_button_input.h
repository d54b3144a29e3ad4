#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ButtonInputStep {

/*!
 * The button-input step (sub-type "buttonInput"): the operator answers by
 * choosing one of the step's buttons, whose text is stored into a sequence
 * parameter. Its command is DCmdStartButtonInput.
 */
class PStepButtonInput : public DPluginClass<PStepButtonInput, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepButtonInput")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{45f454a1-decd-4f23-920d-027fe620f8b2}", "Plugin PStepButtonInput", IPlugin::Step };

    explicit PStepButtonInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace ButtonInputStep
