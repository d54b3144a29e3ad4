#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace SwitchStep {

/*!
 * The switch step (sub-type "switch"): branches the sequence on one
 * sequence parameter, tested against the conditions of its actions in
 * order. Its command is DCmdStartSwitch.
 */
class PStepSwitch : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepSwitch")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepSwitch(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace SwitchStep
