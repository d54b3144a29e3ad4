#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace AnalogInputStep {

/*!
 * The analog-input step: a step plug-in serving the sub type
 * "analogInput". Its one command, DCmdStartStep, answers "startStep" and
 * is ended by "stopStep"; each order of it is one run of the step, which
 * listens to one channel of the step's tool (role "tool").
 */
class PStepAnalogInput : public DPluginClass<PStepAnalogInput, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepAnalogInput")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{d0f54553-52cf-45c5-8a55-e2623a1feb81}", "Plugin PStepAnalogInput", IPlugin::Step };

    explicit PStepAnalogInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepAnalogInput() override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace AnalogInputStep
