/*
 * Sets up the tray plug-in for the framework: construction fixes its identity and type properties
 * and registers the QML types of the maintenance panel, and initPluginCommands() then hands over
 * the five commands that do the work.
 */
#include "p_tool_velmar_olvan_gpio.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_getAlarmStatus.h"
#include "d_cmd_init.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_maintenance_status.h"
#include "d_cmd_set_bit.h"
#include <utilities/tools/d_utilities_versions.h>

namespace OlvanGpioTool {

namespace {

const char c_subType[] = "bitSocket";
// The framework's tool-type number of the bit/socket trays.
constexpr int c_bitSocketToolType = 5;

} // namespace

PToolVelmarBitSocketTrayGpio::PToolVelmarBitSocketTrayGpio(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_bitSocketToolType, false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType), false);
}

PToolVelmarBitSocketTrayGpio::~PToolVelmarBitSocketTrayGpio() = default;

void PToolVelmarBitSocketTrayGpio::initPluginCommands()
{
    declareInstructionCommand(new DCmdInit(this));
    declareInstructionCommand(new DCmdSetBit(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    declareInstructionCommand(new DCmdMaintenanceStatus(this));
    // What the tightening step asks right after it selects a socket.
    declareInstructionCommand(new DCmdGetAlarmStatus(this));
    // Comes after the last declaration, since the list it carries is read from commandNames() at
    // this moment.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolVelmarBitSocketTrayGpio::pluginSubTypeName() const
{
    // Points into a static array, so the caller does not free it, and it stays valid while the
    // library is loaded.
    return c_subType;
}

} // namespace OlvanGpioTool
