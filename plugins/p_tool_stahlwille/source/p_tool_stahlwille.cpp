/*
 * Sets up the tool plug-in: the constructor gives the base its identity and sets the tool's
 * properties, and initPluginCommands() registers the commands and then announces their names.
 */
#include "p_tool_stahlwille.h"

#include "be_maintenance_plugin.h"

#include "d_cmd_get_preset_info.h"
#include "d_cmd_init.h"
#include "d_cmd_listen.h"
#include "d_cmd_send_command.h"
#include "d_cmd_start_tightening.h"
#include "d_cmd_stop_tightening.h"
#include <utilities/tools/d_utilities_versions.h>

#include <wrench_tool/d_cmd_getDirection.h>

namespace StahlwilleTool {

namespace {
// One constant serves both the typeName property and pluginSubTypeName(), so the two agree; as a
// static array it stays valid behind the pointer that method returns.
const char c_subType[] = "tightening";
} // namespace

PToolStahlwille::PToolStahlwille(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')),
        objectId, parent)
{
    setProperty(QStringLiteral("toolType"), 0);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType));
}

PToolStahlwille::~PToolStahlwille() = default;

void PToolStahlwille::initPluginCommands()
{
    declareInstructionCommand(new DCmdInit(this));
    declareInstructionCommand(new DCmdListen(this));
    declareInstructionCommand(new WrenchTool::DCmdGetDirection(this));
    // Declared after the base's generic start and stop, which they replace.
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    declareInstructionCommand(new DCmdGetPresetInfo(this));
    declareInstructionCommand(new DCmdSendCommand(this));
    // Emitted last, so that commandNames() is read after the declarations above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolStahlwille::pluginSubTypeName() const
{
    return c_subType;
}

} // namespace StahlwilleTool
