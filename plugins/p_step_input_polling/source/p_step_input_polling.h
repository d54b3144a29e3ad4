#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace InputPollingStep {

/*!
 * The input-polling step (sub-type "inputPolling"): watches inputs of a tool in the background and asks for an abort of the run when they meet its combination.
 */
class PStepInputPolling : public DPluginClass<PStepInputPolling, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepInputPolling")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{4d1e861b-8835-40bc-ac34-413e36300a1a}", "Plugin PStepInputPolling", IPlugin::Step };

    explicit PStepInputPolling(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    //! The prototype DCmdStartStep that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace InputPollingStep
