#include "p_step_user_input.h"

#include "d_cmd_start_userInput.h"

namespace UserInputStep {

PStepUserInput::PStepUserInput(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "userInput", objectUuid, parent)
{
}

QUuid PStepUserInput::getPluginId()
{
    return QUuid(QStringLiteral("{570147bc-fa5a-4922-a89e-023abf08b49f}"));
}

QString PStepUserInput::getPluginName()
{
    return QStringLiteral("Plugin PStepUserInput");
}

IPlugin::Type PStepUserInput::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepUserInput::createInstance(const QUuid &objectUuid) const
{
    return new PStepUserInput(objectUuid);
}

DAbstractCommand *PStepUserInput::newStepCommand()
{
    return new DCmdStartUserInput(this);
}

} // namespace UserInputStep
