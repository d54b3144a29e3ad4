#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace MessageStep {

/*!
 * The message step (sub-type "message"): shows the operator a message and
 * one validation button, and ends when the operator validates. Its
 * command is DCmdStartStepMessage.
 */
class PStepMessage : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepMessage")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepMessage(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace MessageStep
