/*
 * Fetches one preset and reduces it to a few labelled values that can be shown as they are.
 * executeTheCommand passes "prog" on to the device as its "preset", and receivePresetData picks
 * the fields out of the reply and builds the summary. The raw preset is not passed on, so a field
 * that a display needs has to be added to the summary here.
 */
#include "d_cmd_getPresetInfo.h"

#include "d_quendo_tool_device.h"

namespace VelmarQuendoTool {

namespace {

const QString c_presetData = QStringLiteral("presetData");

} // namespace

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get preset info"));
    declareAParameter(QStringLiteral("prog"), QStringLiteral("ui16"), QStringLiteral("Tightening program"),
        QString(QLatin1String("")));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Quendo"));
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
    if (!commandExecute())
        return false;
    const quint64 id = QuendoTool::sendToDevice(*this, QStringLiteral("getPresetData"),
        { { QStringLiteral("preset"), getParameterValue(QStringLiteral("prog")) } },
        DReplyCallback(this, &DCmdGetPresetInfo::receivePresetData));
    return id != 0;
}

bool DCmdGetPresetInfo::receivePresetData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap preset;
    // Without a preset map the reply is refused and no result is set, unlike an empty map, which
    // goes on to give an empty summary.
    if (QuendoTool::takeMap(reply, c_presetData, preset) != QuendoTool::MapEntry::Found)
        return false;
    QVariantMap summary;
    if (!preset.isEmpty()) {
        // A preset without this field reads as 0 and is therefore shown as torque controlled.
        const bool angleControlled = preset.value(QStringLiteral("tcamActm")).toInt() != 0;
        //: Label of a preset's control mode
        //% "Control mode"
        const QString controlMode = qtTrId("GetPresetInfo_Control_Mode");
        //% "Angle"
        const QString angle = qtTrId("GetPresetInfo_Angle");
        //% "Torque"
        const QString torque = qtTrId("GetPresetInfo_Torque");
        // The keys are translated texts looked up when the reply arrives, so they change with the
        // language and code must not search the summary by a fixed name. Dividing by 100.0 rather
        // than 100 keeps the fraction of the torque: 1250 becomes 12.5, not 12.
        summary.insert(controlMode, angleControlled ? angle : torque);
        //: Label of a preset's target torque
        summary.insert(qtTrId("GetPresetInfo_Target_torque"), preset.value(QStringLiteral("torque")).toInt() / 100.0);
        //: Label of a preset's target angle
        summary.insert(qtTrId("GetPresetInfo_Target_Angle"), preset.value(QStringLiteral("targetAngle")).toInt());
    }
    return commandUpdateResult(c_presetData, summary);
}

} // namespace VelmarQuendoTool
