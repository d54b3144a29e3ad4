/*
 * Builds the tool's identity and registers its commands with the framework. The constructor sets
 * the two type properties, while the commands are created later, in initPluginCommands().
 */
#include "p_tool_velmar_io_screwdriver.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getDirection.h"
#include "d_cmd_init_io_screwdriver.h"
#include "d_cmd_startTightening.h"
#include "d_cmd_stopTightening.h"
#include <utilities/tools/d_utilities_versions.h>

namespace IoScrewdriverTool {

namespace {

// One text serves both the "typeName" property and pluginSubTypeName(), so the two cannot differ.
const char c_subType[] = "tightening";
// The framework's tool-type number of the tightening tools.
constexpr int c_tighteningToolType = 0;

} // namespace

PToolVelmarIoScrewdriver::PToolVelmarIoScrewdriver(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent)
{
    setProperty(QStringLiteral("toolType"), c_tighteningToolType, false);
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType), false);
}

PToolVelmarIoScrewdriver::~PToolVelmarIoScrewdriver() = default;

void PToolVelmarIoScrewdriver::initPluginCommands()
{
    // The tool's own start and stop replace the generic ones of the base.
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    declareInstructionCommand(new DCmdEventListen(this));
    declareInstructionCommand(new DCmdGetDirection(this));
    declareInstructionCommand(new DCmdInit(this));
    // Emitted last, so that commandNames() already covers the five commands declared above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolVelmarIoScrewdriver::pluginSubTypeName() const
{
    // The array has static storage, so the returned pointer outlives the instance.
    return c_subType;
}

} // namespace IoScrewdriverTool
