#include "p_step_button_input.h"

#include "d_cmd_start_buttonInput.h"

namespace ButtonInputStep {

PStepButtonInput::PStepButtonInput(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "buttonInput", objectUuid, parent)
{
}

QUuid PStepButtonInput::getPluginId()
{
    return QUuid(QStringLiteral("{45f454a1-decd-4f23-920d-027fe620f8b2}"));
}

QString PStepButtonInput::getPluginName()
{
    return QStringLiteral("Plugin PStepButtonInput");
}

IPlugin::Type PStepButtonInput::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepButtonInput::createInstance(const QUuid &objectUuid) const
{
    return new PStepButtonInput(objectUuid);
}

DAbstractCommand *PStepButtonInput::newStepCommand()
{
    return new DCmdStartButtonInput(this);
}

} // namespace ButtonInputStep
