#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace GpioStep {

/*!
 * The GPIO step (sub-types "digitalInput" and "digitalOutput"): waits for inputs of a GPIO tool, or sets its outputs.
 */
class PStepGpio : public DPluginClass<PStepGpio, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepGpio")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{67bee246-30d4-440f-a74d-eb9a84b1f757}", "Plugin PStepGpio", IPlugin::Step };

    explicit PStepGpio(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    //! The prototype DCmdStartStep that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace GpioStep
