/*
 * Sets up the plug-in instance: the constructor gives it its type properties and registers the
 * panel types, and the command set-up declares what the station can call. Each command gets this
 * object as its parent, and the listening, start and stop commands cast that parent back to reach
 * the properties they share.
 */
#include "p_tool_eztester.h"

#include "be_maintenance_plugin.h"

#include <wrench_tool/d_cmd_getDirection.h>
#include <wrench_tool/d_cmd_get_preset_limits.h>
#include <wrench_tool/d_cmd_init.h>
#include "d_cmd_listen.h"
#include "d_cmd_start_tightening.h"
#include "d_cmd_stop_tightening.h"
#include <utilities/tools/d_utilities_versions.h>

namespace EzTesterTool {

namespace {

// Serves both the "typeName" property and the sub-type name, so the two agree; being static, the
// pointer handed out stays valid.
const char c_subType[] = "tightening";

} // namespace

PToolEzTester::PToolEzTester(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent)
{
    setProperty(QStringLiteral("toolType"), 0);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType));
}

PToolEzTester::~PToolEzTester() = default;

void PToolEzTester::initPluginCommands()
{
    declareInstructionCommand(new WrenchTool::DCmdInit(this));
    declareInstructionCommand(new DCmdListen(this));
    declareInstructionCommand(new WrenchTool::DCmdGetDirection(this));
    // These two replace the generic ones that the tightening-tool base declared.
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    declareInstructionCommand(new WrenchTool::DCmdGetPresetLimits(QStringLiteral("prog"), this));
    // Comes last, so that the names it carries include all commands declared above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolEzTester::pluginSubTypeName() const
{
    return c_subType;
}

} // namespace EzTesterTool
