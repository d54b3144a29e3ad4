#include "d_cmd_get_preset_info_tohnichi.h"

namespace TohnichiTool {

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

DCmdGetPresetInfo::~DCmdGetPresetInfo() = default;

QSharedPointer<ICommand> DCmdGetPresetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetInfo>(new DCmdGetPresetInfo(parameters, parent()));
}

bool DCmdGetPresetInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Nothing sent, nothing would ever answer: the editor is told at once.
    return addInstruction(QStringLiteral("device"), QStringLiteral("getPresetData"),
               { { QStringLiteral("pset_id"), getParameterValue(QStringLiteral("prog")) } }, c_presetTimeoutMs,
               DReplyCallback(this, &DCmdGetPresetInfo::receivePreset))
        != 0;
}

bool DCmdGetPresetInfo::receivePreset(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap limits;
    if (!readPresetData(reply, limits))
        return false;
    QVariantMap shown;
    if (!limits.isEmpty()) {
        // The limits are in the wrench's own unit, which the judgement compares
        // its torque with as they stand: they are shown as they stand too.
        //% "Min. torque"
        shown.insert(qtTrId("GetPresetInfo_Torque_min"), limits.value(QStringLiteral("torqueMin")).toDouble());
        //% "Max. torque"
        shown.insert(qtTrId("GetPresetInfo_Torque_max"), limits.value(QStringLiteral("torqueMax")).toDouble());
        //% "Min. angle"
        shown.insert(qtTrId("GetPresetInfo_Angle_min"), limits.value(QStringLiteral("angleMin")).toInt());
        //% "Max. angle"
        shown.insert(qtTrId("GetPresetInfo_Angle_max"), limits.value(QStringLiteral("angleMax")).toInt());
    }
    return commandUpdateResult(c_presetData, shown);
}

} // namespace TohnichiTool
