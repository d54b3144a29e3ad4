#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace UserInputStep {

/*!
 * The user-input step (sub-type "userInput"): asks the operator for one
 * value through the step's panel, checks it and stores it into a sequence
 * parameter. Its command is DCmdStartUserInput.
 */
class PStepUserInput : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepUserInput")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepUserInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace UserInputStep
