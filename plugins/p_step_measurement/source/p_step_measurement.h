#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace MeasurementStep {

/*!
 * The measurement step: a step plug-in serving the sub type
 * "measurement". Its one command, DCmdStartStep, answers "startStep" and
 * is ended by "stopStep"; each order of it is one run of the step, which
 * judges the measurements of the step's measuring tool (role "tool").
 */
class PStepMeasurement : public DPluginClass<PStepMeasurement, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepMeasurement")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{e84c3136-bb81-4c06-af64-1c9adc4439b5}", "Plugin PStepMeasurement", IPlugin::Step };

    explicit PStepMeasurement(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepMeasurement() override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace MeasurementStep
