#include "p_tool_stanley_riveter.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_eventListen.h"

#include <QtQml>

namespace StanleyRiveterTool {

using namespace StanleyToolCore;

PToolStanleyRiveter::PToolStanleyRiveter(const QUuid &objectUuid, QObject *parent)
    : DStanleyToolPlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
    setProperty(QStringLiteral("toolType"), int(IPlugin::Tightening), false);
    setProperty(QStringLiteral("features"), QStringList { QStringLiteral("hide_bit_socket_tray") }, false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolStanleyRiveter::~PToolStanleyRiveter() = default;

QUuid PToolStanleyRiveter::getPluginId()
{
    return QUuid(QStringLiteral("{9309ef4e-d324-4409-b77d-a7ef2d8537fd}"));
}

const char *PToolStanleyRiveter::getPluginName()
{
    return "Plugin Tool Stanley Riveter";
}

IPlugin::Type PToolStanleyRiveter::getPluginType()
{
    return IPlugin::Tool;
}

IPlugin *PToolStanleyRiveter::createInstance(const QUuid &objectUuid) const
{
    return new PToolStanleyRiveter(objectUuid, nullptr);
}

DAbstractCommand *PToolStanleyRiveter::createEventListen()
{
    return new DCmdEventListen(this);
}

} // namespace StanleyRiveterTool
