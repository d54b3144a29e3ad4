#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace SwitchStep {

/*!
 * The switch step (sub-type "switch"): branches the sequence on one
 * sequence parameter, tested against the conditions of its actions in
 * order. Its command is DCmdStartSwitch.
 */
class PStepSwitch : public DPluginClass<PStepSwitch, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepSwitch")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{e24da115-50e2-4ab6-9c73-36af9dc62f42}", "Plugin PStepSwitch", IPlugin::Step };

    explicit PStepSwitch(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace SwitchStep
