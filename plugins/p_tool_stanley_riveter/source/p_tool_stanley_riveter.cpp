/*
 * Sets the riveter's properties and registers its panel types on construction, and replaces the
 * shared listening command with one that reports force and stroke.
 */
#include "p_tool_stanley_riveter.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_eventListen.h"

#include <QtQml>

namespace StanleyRiveterTool {

using namespace StanleyToolCore;

PToolStanleyRiveter::PToolStanleyRiveter(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
    setProperty(QStringLiteral("toolType"), int(IPlugin::Tightening), false);
    setProperty(QStringLiteral("features"), QStringList { QStringLiteral("hide_bit_socket_tray") }, false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolStanleyRiveter::~PToolStanleyRiveter() = default;

// The plug-in becomes the command's parent, so QObject deletes the command with it at the latest.
DAbstractCommand *PToolStanleyRiveter::createEventListen()
{
    return new DCmdEventListen(this);
}

} // namespace StanleyRiveterTool
