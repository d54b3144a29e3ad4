/*
 * Builds the common frame of a receiver device: the constructor passes identity and version to the
 * base, and initPluginCommands() declares the commands that receiverCommands() creates. A subclass
 * changes the set by overriding receiverCommands() alone.
 */
#include <receiver_device/d_receiver_device_plugin.h>

#include <receiver_device/d_cmd_get_preset_data.h>
#include <receiver_device/d_cmd_listen.h>
#include <receiver_device/d_cmd_send_judgement.h>
#include <utilities/tools/d_utilities_versions.h>

namespace ReceiverDevice {

// pluginSubTypeName() is virtual, but a call from this constructor does not reach an override in a
// subclass, so "typeName" is set from the version in this class.
DReceiverDevicePlugin::DReceiverDevicePlugin(
    const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(pluginUuid, pluginName, IPlugin::Device, deviceVersion(), objectUuid, parent, false)
{
    // Present and empty, so that the instance description names the sub-type.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

DReceiverDevicePlugin::~DReceiverDevicePlugin() = default;

quint64 DReceiverDevicePlugin::deviceVersion()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

const char *DReceiverDevicePlugin::pluginSubTypeName() const
{
    return "";
}

void DReceiverDevicePlugin::initPluginCommands()
{
    initAbstractCommands();
    const QList<DAbstractCommand *> commands = receiverCommands();
    for (DAbstractCommand *command : commands)
        declareInstructionCommand(command);
    // Emitted last, so that commandNames() is read after the receiver's commands were declared.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

QList<DAbstractCommand *> DReceiverDevicePlugin::receiverCommands()
{
    return { new DCmdListen(this), new DCmdSendJudgement(this), new DCmdGetPresetData(this) };
}

} // namespace ReceiverDevice
