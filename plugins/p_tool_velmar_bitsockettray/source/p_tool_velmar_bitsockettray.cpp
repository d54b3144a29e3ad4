/*
 * Presents the tray tool to the plug-in manager: the constructor sets its identity properties and
 * registers the panel types, and initPluginCommands() fills the command table and then announces
 * it by signal.
 */
#include "p_tool_velmar_bitsockettray.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_getAlarmStatus.h"
#include "d_cmd_init.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_set_bit.h"
#include <utilities/tools/d_utilities_versions.h>

namespace BitSocketTrayTool {

namespace {

// The "bitSocket" entry of the station's tool types.
constexpr int c_bitSocketToolType = 5;

} // namespace

PToolVelmarBitSocketTray::PToolVelmarBitSocketTray(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_bitSocketToolType, false);
    // Inside the constructor this virtual call resolves to the class's own version, so the
    // property and the sub-type name cannot differ.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    registerPanelTypes();
}

PToolVelmarBitSocketTray::~PToolVelmarBitSocketTray() = default;

const char *PToolVelmarBitSocketTray::pluginSubTypeName() const
{
    return "bitSocket";
}

void PToolVelmarBitSocketTray::initPluginCommands()
{
    // The tool's own "init" replaces the generic one of the same name.
    initAbstractCommands();
    // Has to come after initAbstractCommands(), as the later declaration is the one that keeps the
    // name.
    declareInstructionCommand(new DCmdInit(this));
    declareInstructionCommand(new DCmdSetBit(this));
    declareInstructionCommand(new DCmdGetValue(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    // Emitted last, so that commandNames() already includes the commands declared above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace BitSocketTrayTool
