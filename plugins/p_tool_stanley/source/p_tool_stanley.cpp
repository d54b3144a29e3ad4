#include "p_tool_stanley.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_eventListen.h"

#include <QtQml>

namespace StanleyTool {

using namespace StanleyToolCore;

PToolStanley::PToolStanley(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
    // No "features": the tightening step keeps offering a bit/socket tray for a nutrunner.
    setProperty(QStringLiteral("toolType"), int(IPlugin::Tightening), false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolStanley::~PToolStanley() = default;

DAbstractCommand *PToolStanley::createEventListen()
{
    return new DCmdEventListen(this);
}

} // namespace StanleyTool
