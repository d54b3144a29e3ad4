#include "p_step_message.h"

#include "d_cmd_start_step_message.h"

namespace MessageStep {

PStepMessage::PStepMessage(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "message", objectUuid, parent)
{
}

QUuid PStepMessage::getPluginId()
{
    return QUuid(QStringLiteral("{84419b0c-1814-445a-9168-9936b986d0c5}"));
}

QString PStepMessage::getPluginName()
{
    return QStringLiteral("Plugin PStepMessage");
}

IPlugin::Type PStepMessage::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepMessage::createInstance(const QUuid &objectUuid) const
{
    return new PStepMessage(objectUuid);
}

DAbstractCommand *PStepMessage::newStepCommand()
{
    return new DCmdStartStepMessage(this);
}

} // namespace MessageStep
