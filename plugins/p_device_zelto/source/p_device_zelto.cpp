/*
 * Gives the ZELTO plug-in its identity and its set of orders: the constructor hands id, name, type
 * and version to the base class, and initPluginCommands adds the commands of this device to the
 * inherited ones.
 */
#include "p_device_zelto.h"

#include "d_cmd_getValues.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_setMode.h"
#include "d_cmd_setProgram.h"
#include <utilities/tools/d_utilities_versions.h>

namespace ZeltoDevice {

PDeviceZELTO::PDeviceZELTO(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

const char *PDeviceZELTO::pluginSubTypeName() const
{
    return "";
}

void PDeviceZELTO::initPluginCommands()
{
    initAbstractCommands();
    declareInstructionCommand(new DCmdSetMode(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdListenEventsData(this));
    declareInstructionCommand(new DCmdGetValues(this));
    // Emitted last, because commandNames() has to include the commands declared above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace ZeltoDevice
