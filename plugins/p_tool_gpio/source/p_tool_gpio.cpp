/*
 * Sets up the gpio tool as a plug-in. Constructing an instance gives the base class its identity,
 * stores its tool type and type name as properties, and makes the panel's types known to QML. The
 * commands come later, when initPluginCommands() declares one object for each and announces their
 * names.
 */
#include "p_tool_gpio.h"

#include "be_maintenance_plugin.h"
#include "d_gpio_channel.h"
#include "d_cmd_getValue.h"
#include "d_cmd_init_gpio.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_listenToAll.h"
#include "d_cmd_setValue.h"
#include "d_cmd_switchValue.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QtQml>

namespace ToolGpio {

namespace {

const char c_subType[] = "gpio";
// The framework's tool-type number of the gpio tools.
constexpr int c_gpioToolType = 3;
const char c_qmlModule[] = "PlgLibToolGpio";

// Every instance's constructor asks for the registration; QML needs it once.
void registerPanelTypes()
{
    // A function-local static is initialised once, even when several threads construct instances
    // together, so later calls skip the lambda. The bool exists only to give it an initialiser.
    static const bool registered = [] {
        qmlRegisterType<BeMaintenanceToolGpio>(c_qmlModule, 1, 0, "BeMaintenanceToolGpio");
        qmlRegisterType<DGpioChannel>(c_qmlModule, 1, 0, "DGpioChannel");
        qmlRegisterUncreatableType<OLM_DGpioChannel>(c_qmlModule, 1, 0, "OLM_DGpioChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PToolGpio::PToolGpio(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_gpioToolType, false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType), false);
}

PToolGpio::~PToolGpio() = default;

void PToolGpio::initPluginCommands()
{
    declareInstructionCommand(new DCmdSetValue(this));
    declareInstructionCommand(new DCmdSwitchValue(this));
    declareInstructionCommand(new DCmdGetValue(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    declareInstructionCommand(new DCmdInitGpio(this));
    declareInstructionCommand(new DCmdListenToAll(this));
    // Sent after the last declaration, so that commandNames() already holds all six names.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolGpio::pluginSubTypeName() const
{
    // The array has static storage, so the returned pointer stays valid after the instance is
    // gone.
    return c_subType;
}

} // namespace ToolGpio
