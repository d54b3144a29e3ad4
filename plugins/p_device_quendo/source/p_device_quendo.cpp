/*
 * Sets up the device instance: its constructor registers the QML panel types, and
 * initPluginCommands() declares the commands it answers. Commands come back to it for channel
 * names, which channelId() builds from a base name and the generation read from the instance at
 * that moment. A generation learned while running therefore redirects the commands that follow.
 */
#include "p_device_quendo.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_backup.h"
#include "d_cmd_getInfo.h"
#include "d_cmd_getPresetData.h"
#include "d_cmd_getRegister.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_listenMotorState.h"
#include "d_cmd_resetAlarm.h"
#include "d_cmd_restore.h"
#include "d_cmd_setDirection.h"
#include "d_cmd_setLock.h"
#include "d_cmd_setLockScreen.h"
#include "d_cmd_setProgram.h"
#include "d_cmd_setTriggerProgram.h"
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <device_panel/device_panel_registration.h>

#include <QJsonValue>
#include <QtQml>

namespace QuendoDevice {

namespace {

const char c_qmlModule[] = "PlgLibDeviceQuendo";

// Every instance's constructor asks for the registration; QML needs it once.
void registerPanelTypes()
{
    DevicePanel::registerDevicePanelTypes<BeMaintenanceDeviceQuendo, DQuendoChannel>(
        c_qmlModule, "BeMaintenanceDeviceQuendo", "DQuendoChannel", "OLM_DQuendoChannel");
}

} // namespace

PDeviceQuendo::PDeviceQuendo(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
}

const char *PDeviceQuendo::pluginSubTypeName() const
{
    return "";
}

// Looked up anew on each call and not cached: 2 gives "V2", while 0 and 1 give the empty suffix.
QString PDeviceQuendo::generationSuffix() const
{
    bool found = false;
    QVariant generation = getProperty(QStringLiteral("softwareVersion"), &found);
    // Unwrapped first, so that a configured value meets the same null test and number conversion
    // as one stored as a plain value.
    if (generation.userType() == QMetaType::QJsonValue)
        generation = generation.value<QJsonValue>().toVariant();
    if (!found || generation.isNull()) {
        D_LOG(critical) << "ERROR: version number is not found. using version 1";
        return QString();
    }
    const quint16 number = quint16(generation.toUInt());
    return number > 1 ? QLatin1Char('V') + QString::number(number) : QString();
}

QString PDeviceQuendo::channelId(const QString &baseName) const
{
    return baseName + generationSuffix();
}

void PDeviceQuendo::initPluginCommands()
{
    initAbstractCommands();
    // The instance is passed as the parent: writeQuendoChannel() takes the generation from the
    // command's parent and refuses a command whose parent is of another class.
    declareInstructionCommand(new DCmdGetInfo(this));
    declareInstructionCommand(new DCmdSetDirection(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdSetTriggerProgram(this));
    declareInstructionCommand(new DCmdSetLock(this));
    declareInstructionCommand(new DCmdSetLockScreen(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    declareInstructionCommand(new DCmdListenMotorRun(this));
    declareInstructionCommand(new DCmdGetPresetData(this));
    declareInstructionCommand(new DCmdBackup(this));
    declareInstructionCommand(new DCmdRestore(this));
    declareInstructionCommand(new DCmdResetAlarm(this));
    declareInstructionCommand(new DCmdGetRegister(this));
    // Comes last because the names are collected here: a command declared further down would be
    // absent from the announced list.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace QuendoDevice
