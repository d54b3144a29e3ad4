/*
 * Sets up the tool's identity and properties in the constructor, and its commands later in
 * initPluginCommands(). Each command is created with the plug-in as its parent. Other code learns
 * that the command list is complete from sigCommandsInitDone.
 */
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
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent, false)
{
    // No "features": the tightening step keeps offering loosening and a bit/socket tray as for any nutrunner.
    setProperty(QStringLiteral("toolType"), int(IPlugin::Tightening), false);
    registerPanelTypes();
    // Inside a constructor this virtual call reaches this class's own version, even if a derived
    // class overrides it.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolMultispindle::~PToolMultispindle() = default;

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
    // Emitted after the last declaration, so that commandNames() lists all five commands; a
    // command declared below this line would be missing from the signal.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace MultispindleTool
