/*
 * Asks the device for a program's preset and turns the reply into a map of display labels and
 * values. executeTheCommand() sends "getPresetData" with receivePresetInfo() as its callback,
 * which checks the reply's shape and stores what labelled() makes of it as the command's result.
 */
#include "d_cmd_get_preset_info.h"

#include "d_stahlwille_wrench.h"
#include <utilities/logging/d_utilities_log.h>

namespace StahlwilleTool {

namespace {
const QString c_presetData = QStringLiteral("presetData");
constexpr int c_presetTimeoutMs = 4000;
} // namespace

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : WrenchTool::DCmdGetPresetInfo(parameters, parent)
{
}

DCmdGetPresetInfo::DCmdGetPresetInfo(QObject *parent)
    : DCmdGetPresetInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPresetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetInfo>(new DCmdGetPresetInfo(parameters, parent()));
}

bool DCmdGetPresetInfo::executeTheCommand()
{
    // When the base declines the run, no instruction is sent.
    if (!commandExecute())
        return false;
    const quint64 id = addInstruction(c_device, QStringLiteral("getPresetData"),
        { { QStringLiteral("program"), getParameterValue(QStringLiteral("prog")) } }, c_presetTimeoutMs,
        DReplyCallback(this, &DCmdGetPresetInfo::receivePresetInfo));
    // Nothing sent, nothing would ever answer: the run ends at once, undone.
    return id != 0;
}

// The labels are the map's keys; qtTrId() returns the id itself when no translation is loaded.
QVariantMap DCmdGetPresetInfo::labelled(const QVariantMap &preset)
{
    QVariantMap labels;
    const QString configuration = preset.value(QStringLiteral("torque_str")).toString();
    // A configuration text replaces the numbers: torque and angle are then not read.
    if (!configuration.isEmpty()) {
        //% "Configuration"
        labels.insert(qtTrId("GetPresetInfo_configuration"), configuration);
        return labels;
    }
    const int angle = preset.value(QStringLiteral("targetAngle")).toInt();
    // The torque arrives in hundredths and keeps its fraction: 1299 becomes 12.99. Zero, negative
    // or missing values get no label.
    const double torque = preset.value(QStringLiteral("torque")).toDouble() / 100.0;
    if (torque > 0.0)
        labels.insert(qtTrId("GetPresetInfo_Target_torque"), torque);
    if (angle > 0)
        labels.insert(qtTrId("GetPresetInfo_Target_Angle"), angle);
    const int startTorque = preset.value(QStringLiteral("startTorque")).toInt();
    // The start torque is shown only along with a positive angle.
    if (startTorque > 0 && angle > 0)
        labels.insert(QStringLiteral("Start torque"), startTorque);
    return labels;
}

bool DCmdGetPresetInfo::receivePresetInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_presetData)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    const QVariant preset = reply.value(c_presetData);
    // A list or a plain text is refused here, since toMap() would turn it into an empty map and
    // hide the error.
    if (preset.userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: Reply data format not managed";
        return false;
    }
    return commandUpdateResult(c_presetData, labelled(preset.toMap()));
}

} // namespace StahlwilleTool
