/*
 * Hands the base class the tool's identity, sets two descriptive properties at construction, and
 * creates the five command objects in initPluginCommands(), each of them built with this tool as
 * its argument.
 */
#include "p_tool_gpio_moxa.h"

#include "d_cmd_getValue.h"
#include "d_cmd_init.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_setValue.h"
#include "d_cmd_switchValue.h"
#include <utilities/tools/d_utilities_versions.h>

namespace GpioMoxaTool {

PToolGpioMoxa::PToolGpioMoxa(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), 3, false);
    // Called from the constructor, so this class's own override answers, not one of a derived
    // class.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

const char *PToolGpioMoxa::pluginSubTypeName() const
{
    return "gpio";
}

void PToolGpioMoxa::initPluginCommands()
{
    declareInstructionCommand(new DCmdSetValue(this));
    declareInstructionCommand(new DCmdSwitchValue(this));
    declareInstructionCommand(new DCmdGetValue(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    declareInstructionCommand(new DCmdInitMoxa(this));
    // Emitted last, because commandNames() is read here and has to follow the declarations.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace GpioMoxaTool
