#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace PickingStep {

/*!
 * The picking step: a step plug-in serving the sub type
 * "picking". Its one command, DCmdStartPicking, answers "startStep" and
 * is ended by "stopStep"; each order of it is one run of the step, which
 * guides the operator through the step's pick-to-light tool (role "tool").
 */
class PStepPicking : public DPluginClass<PStepPicking, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepPicking")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}", "Plugin PStepPicking", IPlugin::Step };

    explicit PStepPicking(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepPicking() override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace PickingStep
