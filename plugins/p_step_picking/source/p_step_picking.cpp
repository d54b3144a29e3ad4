#include "p_step_picking.h"

#include "d_cmd_startPicking.h"

namespace PickingStep {

PStepPicking::PStepPicking(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "picking", objectUuid, parent)
{
}

PStepPicking::~PStepPicking() = default;

QUuid PStepPicking::getPluginId()
{
    return QUuid(QStringLiteral("{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}"));
}

QString PStepPicking::getPluginName()
{
    return QStringLiteral("Plugin PStepPicking");
}

IPlugin *PStepPicking::createInstance(const QUuid &objectUuid) const
{
    return new PStepPicking(objectUuid);
}

DAbstractCommand *PStepPicking::newStepCommand()
{
    return new DCmdStartPicking(QVariantMap(), this);
}

} // namespace PickingStep
