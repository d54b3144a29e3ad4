#include "p_tool_tohnichi_fh.h"

#include "be_maintenance_plugin.h"

namespace TohnichiFhTool {

PToolTohnichiFh::PToolTohnichiFh(const QUuid &objectId, QObject *parent)
    : DTohnichiToolPlugin(getPluginId(), getPluginName(), Kind::Fh, objectId, parent)
{
    registerPanelTypes();
}

PToolTohnichiFh::~PToolTohnichiFh() = default;

QUuid PToolTohnichiFh::getPluginId()
{
    return QUuid(QStringLiteral("{7036c10a-3f58-4087-b765-cb8f0fb8af60}"));
}

QString PToolTohnichiFh::getPluginName()
{
    return QStringLiteral("Plugin Tool Tohnichi (fh/fhw)");
}

IPlugin::Type PToolTohnichiFh::getPluginType()
{
    return IPlugin::Tool;
}

IPlugin *PToolTohnichiFh::createInstance(const QUuid &objectId) const
{
    return new PToolTohnichiFh(objectId, nullptr);
}

} // namespace TohnichiFhTool
