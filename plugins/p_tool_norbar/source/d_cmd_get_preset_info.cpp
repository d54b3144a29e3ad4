/*
 * Asks the device for one program's preset and turns the answer into labelled values to show.
 * executeTheCommand sends the request through the wrench base class, and presetDataReceived
 * handles the reply and publishes "presetData".
 */
#include "d_cmd_get_preset_info.h"

namespace NorbarTool {

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : WrenchTool::DCmdGetPresetInfo(parameters, parent)
{
}

DCmdGetPresetInfo::DCmdGetPresetInfo(QObject *parent)
    : DCmdGetPresetInfo(QVariantMap(), parent)
{
}

DCmdGetPresetInfo::~DCmdGetPresetInfo() = default;

QSharedPointer<ICommand> DCmdGetPresetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetInfo>(new DCmdGetPresetInfo(parameters, parent()));
}

bool DCmdGetPresetInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    return requestPreset(QStringLiteral("progId"), DReplyCallback(this, &DCmdGetPresetInfo::presetDataReceived));
}

bool DCmdGetPresetInfo::presetDataReceived(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap preset;
    if (!readPresetData(reply, preset))
        return false;
    // Stays empty for an empty preset and is still published, so the caller gets a result either
    // way.
    QVariantMap shown;
    if (!preset.isEmpty()) {
        // Integer division truncates toward zero.
        shown.insert(qtTrId("GetPresetInfo_Target_torque"), preset.value(QStringLiteral("torque")).toInt() / 100);
        // Unlike the torque, the angle is not scaled: 90 shows as 90.
        shown.insert(qtTrId("GetPresetInfo_Target_Angle"), preset.value(QStringLiteral("targetAngle")).toInt());
    }
    return commandUpdateResult(QStringLiteral("presetData"), shown);
}

} // namespace NorbarTool
