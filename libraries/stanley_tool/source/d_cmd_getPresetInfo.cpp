/*
 * Asks the device for one program's preset and turns the reply into a map of targets with
 * translated labels as keys. executeTheCommand() sends the request and names receivePresetData()
 * as its callback, so the result is set there and not by the call that sends. clone() makes a new
 * command with the given parameters and the same parent.
 */
#include <stanley_tool/d_cmd_getPresetInfo.h>

#include <op_tool/d_op_tool_device.h>
#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>

namespace StanleyToolCore {

using namespace OpTool;

namespace {

const QString c_prog = QStringLiteral("prog");
const QString c_presetData = QStringLiteral("presetData");

} // namespace

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get preset info"));
    declareAParameter(c_prog, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString());
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Quendo"));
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
    const QVariantMap request {
        { QStringLiteral("pset_id"), getParameterValue(c_prog) },
        { QStringLiteral("spindle_Id"), getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(0))).toUInt() },
    };
    // A return of 0 from send() makes the command report failure.
    return OpToolDevice::send(*this, QStringLiteral("getPresetData"), request,
        DReplyCallback(this, &DCmdGetPresetInfo::receivePresetData))
        != 0;
}

bool DCmdGetPresetInfo::receivePresetData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto found = reply.constFind(c_presetData);
    if (found == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // The type is checked before toMap(), because toMap() turns a text into an empty map, which
    // would then pass for an empty preset.
    if (found->userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: Reply data format not managed";
        return false;
    }
    const QVariantMap preset = found->toMap();
    QVariantMap targets;
    // An empty preset leaves the targets empty, while a filled one that lacks an entry gives 0 for
    // it. Dividing by 100.0 keeps the fraction: 1250 becomes 12.5, not 12.
    if (!preset.isEmpty()) {
        //% "Target torque"
        targets.insert(qtTrId("GetPresetInfo_Target_torque"), preset.value(QStringLiteral("torque")).toInt() / 100.0);
        //% "Target angle"
        targets.insert(qtTrId("GetPresetInfo_Target_Angle"), preset.value(QStringLiteral("targetAngle")).toInt());
    }
    return commandUpdateResult(c_presetData, targets);
}

} // namespace StanleyToolCore
