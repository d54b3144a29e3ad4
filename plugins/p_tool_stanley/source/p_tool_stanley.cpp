#include "p_tool_stanley.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_eventListen.h"

#include <QtQml>

namespace StanleyTool {

using namespace StanleyToolCore;

PToolStanley::PToolStanley(const QUuid &objectUuid, QObject *parent)
    : DStanleyToolPlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
    // No "features": the tightening step keeps offering a bit/socket tray for a nutrunner.
    setProperty(QStringLiteral("toolType"), int(IPlugin::Tightening), false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolStanley::~PToolStanley() = default;

QUuid PToolStanley::getPluginId()
{
    return QUuid(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"));
}

const char *PToolStanley::getPluginName()
{
    return "Plugin Tool Stanley";
}

IPlugin::Type PToolStanley::getPluginType()
{
    return IPlugin::Tool;
}

IPlugin *PToolStanley::createInstance(const QUuid &objectUuid) const
{
    return new PToolStanley(objectUuid, nullptr);
}

DAbstractCommand *PToolStanley::createEventListen()
{
    return new DCmdEventListen(this);
}

} // namespace StanleyTool
