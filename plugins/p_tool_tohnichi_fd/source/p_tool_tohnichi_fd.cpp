#include "p_tool_tohnichi_fd.h"

#include "be_maintenance_plugin.h"

namespace TohnichiFdTool {

PToolTohnichiFd::PToolTohnichiFd(const QUuid &objectId, QObject *parent)
    : DTohnichiToolPlugin(getPluginId(), getPluginName(), Kind::Fd, objectId, parent)
{
    registerPanelTypes();
}

PToolTohnichiFd::~PToolTohnichiFd() = default;

QUuid PToolTohnichiFd::getPluginId()
{
    return QUuid(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}"));
}

QString PToolTohnichiFd::getPluginName()
{
    return QStringLiteral("Plugin Tool Tohnichi fd/fdw");
}

IPlugin::Type PToolTohnichiFd::getPluginType()
{
    return IPlugin::Tool;
}

IPlugin *PToolTohnichiFd::createInstance(const QUuid &objectId) const
{
    return new PToolTohnichiFd(objectId, nullptr);
}

} // namespace TohnichiFdTool
