#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace ButtonInputStep {

/*!
 * The button-input step (sub-type "buttonInput"): the operator answers by
 * choosing one of the step's buttons, whose text is stored into a sequence
 * parameter. Its command is DCmdStartButtonInput.
 */
class PStepButtonInput : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepButtonInput")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepButtonInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace ButtonInputStep
