#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace MessageStep {

/*!
 * The message step (sub-type "message"): shows the operator a message and
 * one validation button, and ends when the operator validates. Its
 * command is DCmdStartStepMessage.
 */
class PStepMessage : public DPluginClass<PStepMessage, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepMessage")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{84419b0c-1814-445a-9168-9936b986d0c5}", "Plugin PStepMessage", IPlugin::Step };

    explicit PStepMessage(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace MessageStep
