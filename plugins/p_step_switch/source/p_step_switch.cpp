#include "p_step_switch.h"

#include "d_cmd_start_switch.h"

namespace SwitchStep {

PStepSwitch::PStepSwitch(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "switch", objectUuid, parent)
{
}

QUuid PStepSwitch::getPluginId()
{
    return QUuid(QStringLiteral("{e24da115-50e2-4ab6-9c73-36af9dc62f42}"));
}

QString PStepSwitch::getPluginName()
{
    return QStringLiteral("Plugin PStepSwitch");
}

IPlugin::Type PStepSwitch::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepSwitch::createInstance(const QUuid &objectUuid) const
{
    return new PStepSwitch(objectUuid);
}

DAbstractCommand *PStepSwitch::newStepCommand()
{
    return new DCmdStartSwitch(this);
}

} // namespace SwitchStep
