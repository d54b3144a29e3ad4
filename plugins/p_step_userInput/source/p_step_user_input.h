#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace UserInputStep {

/*!
 * The user-input step (sub-type "userInput"): asks the operator for one
 * value through the step's panel, checks it and stores it into a sequence
 * parameter. Its command is DCmdStartUserInput.
 */
class PStepUserInput : public DPluginClass<PStepUserInput, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepUserInput")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{570147bc-fa5a-4922-a89e-023abf08b49f}", "Plugin PStepUserInput", IPlugin::Step };

    explicit PStepUserInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace UserInputStep
