/*
 * Sets up the device plug-in: its identity, its QML types and its commands. The constructor
 * registers the QML types, and initPluginCommands adds the device's commands to the built-in ones
 * and then announces them all.
 */
#include "p_device_tessaro.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_getInfo.h"
#include "d_cmd_getValue.h"
#include "d_cmd_getValues.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_setBlink.h"
#include "d_cmd_setValue.h"
#include "d_cmd_setValues.h"
#include "d_tessaro_channel.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QtQml>

namespace TessaroDevice {

namespace {

// Every instance's constructor asks for the registration; QML needs it once.
void registerQmlTypes()
{
    // A function-local static is initialised once per process, even with several threads, so a
    // second plug-in instance skips the lambda.
    static const bool registered = [] {
        qmlRegisterType<DTessaroChannel>("PlgLibDeviceTessaro", 1, 0, "DTessaroChannel");
        qmlRegisterType<BeMaintenanceDeviceTessaro>("PlgLibDeviceTessaro", 1, 0, "BeMaintenanceDeviceTessaro");
        // QML may name this type, for instance for a property, but trying to create one reports
        // the text given here.
        qmlRegisterUncreatableType<OLM_DTessaroChannel>(
            "PlgLibDeviceTessaro", 1, 0, "OLM_DTessaroChannel", QStringLiteral("The channel list belongs to its back-end"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PDeviceTessaro::PDeviceTessaro(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    registerQmlTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

const char *PDeviceTessaro::pluginSubTypeName() const
{
    return "";
}

void PDeviceTessaro::initPluginCommands()
{
    initAbstractCommands();
    declareInstructionCommand(new DCmdGetInfo(this));
    declareInstructionCommand(new DCmdGetValue(this));
    declareInstructionCommand(new DCmdGetValues(this));
    declareInstructionCommand(new DCmdTessaroSetValue(this));
    declareInstructionCommand(new DCmdSetValues(this));
    declareInstructionCommand(new DCmdSetBlink(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    // Must stay last: commandNames() is read at this moment, so a command declared after it would
    // be absent from the announced list.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace TessaroDevice
