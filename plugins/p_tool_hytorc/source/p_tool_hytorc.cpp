/*
 * Sets up one tool instance and the commands it answers. The constructor gives the plug-in
 * identity to the base class and fills the two type properties; initPluginCommands() declares one
 * parameterless object per command, each a child of the tool, and then announces the names.
 */
#include "p_tool_hytorc.h"

#include "be_maintenance_plugin.h"

#include <wrench_tool/d_cmd_getDirection.h>
#include "d_cmd_getPresetInfo.h"
#include "d_cmd_init.h"
#include "d_cmd_listen.h"
#include "d_cmd_start_tightening.h"
#include "d_cmd_stop_tightening.h"
#include <utilities/tools/d_utilities_versions.h>

namespace HytorcTool {

namespace {

// Serves both the "typeName" property and pluginSubTypeName(); as a static array it keeps the
// returned pointer valid.
const char c_subType[] = "tightening";

} // namespace

PToolHytorc::PToolHytorc(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent)
{
    setProperty(QStringLiteral("toolType"), 0);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType));
}

PToolHytorc::~PToolHytorc() = default;

void PToolHytorc::initPluginCommands()
{
    declareInstructionCommand(new DCmdInit(this));
    declareInstructionCommand(new DCmdListen(this));
    declareInstructionCommand(new WrenchTool::DCmdGetDirection(this));
    // These two replace the generic ones that the tightening-tool base declared.
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    declareInstructionCommand(new DCmdGetPresetInfo(this));
    // Comes after the last declaration, so that commandNames() already holds the whole set.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolHytorc::pluginSubTypeName() const
{
    return c_subType;
}

} // namespace HytorcTool
