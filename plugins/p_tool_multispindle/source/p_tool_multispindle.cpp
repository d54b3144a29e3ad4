#include "p_tool_multispindle.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_eventListen.h"
#include <op_tool/d_cmd_getDirection.h>
#include <op_tool/d_cmd_init.h>
#include "d_cmd_startTightening.h"
#include "d_cmd_stopTightening.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QtQml>

namespace MultispindleTool {

using namespace OpTool;

PToolMultispindle::PToolMultispindle(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(getPluginId(), QString::fromLatin1(getPluginName()), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent, false)
{
    // No "features": the tightening step keeps offering loosening and a bit/socket tray as for any nutrunner.
    setProperty(QStringLiteral("toolType"), int(IPlugin::Tightening), false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolMultispindle::~PToolMultispindle() = default;

QUuid PToolMultispindle::getPluginId()
{
    return QUuid(QStringLiteral("{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}"));
}

const char *PToolMultispindle::getPluginName()
{
    return "Plugin Tool Multispindle";
}

IPlugin::Type PToolMultispindle::getPluginType()
{
    return IPlugin::Tool;
}

IPlugin *PToolMultispindle::createInstance(const QUuid &objectUuid) const
{
    return new PToolMultispindle(objectUuid, nullptr);
}

const char *PToolMultispindle::pluginSubTypeName() const
{
    return "tightening";
}

void PToolMultispindle::initPluginCommands()
{
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    declareInstructionCommand(new DCmdEventListen(this));
    declareInstructionCommand(new DCmdGetDirection(this));
    declareInstructionCommand(new DCmdInit(QStringLiteral("Init open protocol multispindle tool"), this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace MultispindleTool
