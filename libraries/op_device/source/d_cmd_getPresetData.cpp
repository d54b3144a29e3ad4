/*
 * Fetches one parameter set and answers it as a single map of a name and eight numbers. The lookup
 * base finds the set; the overrides here decide what the caller gets when the set is missing, when
 * the controller gives no data, and when the data arrives. c_numberFields drives the conversion,
 * so a further numeric field needs only a new pair there.
 */
#include "d_cmd_getPresetData.h"

#include <op_device/d_op_device_plugin.h>
#include <op_device/d_op_mid_exchange.h>
#include <utilities/logging/d_utilities_log.h>

#include <QPair>

namespace OpDevice {

using namespace OpMidExchange;

namespace {

const QString c_presetData = QStringLiteral("presetData");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_reason = QStringLiteral("reason");
constexpr int c_midPsetData = 13;

//! The numbers of the preset map and the MID 13 field each one comes from.
const QList<QPair<QString, QString>> c_numberFields {
    { QStringLiteral("direction"), QStringLiteral("3") },  { QStringLiteral("batch_size"), QStringLiteral("4") },
    { QStringLiteral("torque_min"), QStringLiteral("5") }, { QStringLiteral("torque_max"), QStringLiteral("6") },
    { QStringLiteral("torque"), QStringLiteral("7") },     { QStringLiteral("angle_min"), QStringLiteral("8") },
    { QStringLiteral("angle_max"), QStringLiteral("9") },  { QStringLiteral("targetAngle"), QStringLiteral("10") },
};

} // namespace

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DParameterSetLookup(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Get the direction in the current preset. 1=CW 2=CCW"));
    // Passed as true for both flavours, unlike getDirection, which passes true for the STANLEY
    // device only.
    declareLookupParameters(true);
    declareAResult(c_presetData, QStringLiteral("varM"),
                   QStringLiteral("Variant map containing parameter such as torque and target angle"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("True when the controller gave the data"));
    declareAResult(c_reason, QStringLiteral("strg"), QStringLiteral("Why the controller gave no data"));
}

DCmdGetPresetData::DCmdGetPresetData(QObject *parent)
    : DCmdGetPresetData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPresetData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetData>(new DCmdGetPresetData(parameters, parent()));
}

bool DCmdGetPresetData::psetNotFound(quint64 instructionId)
{
    Q_UNUSED(instructionId)
    // Only the STANLEY device logs a set its controller lacks; the generic one answers quietly.
    if (DOpDevicePlugin::flavourOf(this) == DOpDevicePlugin::Flavour::Stanley)
        D_LOG(critical) << "ERROR: pset id = " << wantedPset() << " not found";
    // Only presetData is written: the empty map tells of a missing set, while cmd_success false
    // with a reason is left to dataUnavailable().
    commandUpdateResult(c_presetData, QVariantMap());
    return true;
}

bool DCmdGetPresetData::dataUnavailable(quint64 instructionId, const QString &reason)
{
    Q_UNUSED(instructionId)
    return commandUpdateResults({ { c_cmdSuccess, false }, { c_presetData, QVariantMap() }, { c_reason, reason } });
}

DReplyCallback DCmdGetPresetData::psetDataHandler()
{
    return DReplyCallback(this, &DCmdGetPresetData::replyPsetData);
}

bool DCmdGetPresetData::replyPsetData(quint64 instructionId, const QVariantMap &reply)
{
    // Checked first because the MID test below would report such an answer without its reason.
    if (answeredUnavailable(instructionId, reply))
        return true;
    if (responseId(reply) != c_midPsetData) {
        D_LOG(critical) << "ERROR: getPresetData failed (no mid 13) got" << reply.value(QStringLiteral("response_id"))
                        << "InstructionId:" << instructionId;
        // An unexpected answer sets only cmd_success; presetData is not replaced by an empty map
        // here.
        commandUpdateResult(c_cmdSuccess, false);
        return false;
    }
    const QVariantMap data = fields(reply);
    // The map carries its own cmd_success beside the result of that name, so code handed only
    // presetData can tell a set that was read from an empty map.
    QVariantMap preset { { QStringLiteral("cmd_success"), true },
                         { QStringLiteral("name"), textField(data.value(QStringLiteral("2"))) } };
    // Values are stored as unsigned whole numbers, without scaling. A missing field gives 0 and
    // does not fail the command: without field 10, targetAngle is 0, and without field 3,
    // direction is 0, where getDirection would report a failure.
    for (const auto &number : c_numberFields)
        preset.insert(number.first, numberField(data.value(number.second)));
    return commandUpdateResults({ { c_presetData, preset }, { c_cmdSuccess, true } });
}

} // namespace OpDevice
