/*
 * Finds a wanted parameter set in the controller's list and then requests its data, leaving the
 * reading of the data to the subclass. executeTheCommand() fixes the wanted number and asks for
 * the list; replyPsetIds() searches it and sends the second request with the subclass's handler.
 * Answers that mean "no data" go through answeredUnavailable(), which the subclass can use for the
 * second answer too. declareLookupParameters() has to run before execution, since it declares the
 * parameters read there.
 */
#include "d_parameter_set_lookup.h"

#include <op_device/d_op_mid_exchange.h>
#include <utilities/logging/d_utilities_log.h>

namespace OpDevice {

using namespace OpMidExchange;

namespace {

const QString c_psetId = QStringLiteral("pset_id");
const QString c_preset = QStringLiteral("preset");
const QString c_spindleId = QStringLiteral("spindle_Id");
constexpr int c_midPsetIdsRequest = 10;
constexpr int c_midPsetIds = 11;
constexpr int c_midPsetDataRequest = 12;
constexpr int c_psetDigits = 3;

// A key counts whether it stands at the top level or in the nested "parameters" section.
bool instructionHolds(const QVariantMap &parameters, const QString &key)
{
    return parameters.contains(key) || parameters.value(QStringLiteral("parameters")).toMap().contains(key);
}

} // namespace

// The choice is made from what the instruction itself carries, because "pset_id" has a declared
// default of 1 that would hide its absence later. {"preset": 7} looks up set 7, while {"pset_id":
// 9, "preset": 7} looks up set 9.
DParameterSetLookup::DParameterSetLookup(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
    , m_wantedFromPreset(!instructionHolds(parameters, c_psetId) && instructionHolds(parameters, c_preset))
{
}

void DParameterSetLookup::declareLookupParameters(bool withSpindle)
{
    m_withSpindle = withSpindle;
    declareAParameter(c_psetId, QStringLiteral("uint"), QStringLiteral("The task number"), QVariant(1));
    if (withSpindle)
        declareAParameter(c_spindleId, QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
}

QVariantMap DParameterSetLookup::request(int midId, const QVariantMap &fields) const
{
    if (!m_withSpindle)
        return midRequestWithoutSpindle(midId, fields);
    const uint spindle = getParameterValue(c_spindleId).toUInt();
    // Empty fields choose the form without "mid_param", so the list request carries no such key.
    return fields.isEmpty() ? midRequest(midId, spindle) : midRequest(midId, spindle, fields);
}

bool DParameterSetLookup::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Stored because the search, the second request and the log lines all use it after this method
    // has returned.
    m_wantedPset = getParameterValue(m_wantedFromPreset ? c_preset : c_psetId).toUInt();
    return addInstruction(driverRole(), sendMidInstruction(), request(c_midPsetIdsRequest), c_midTimeoutMs,
                          DReplyCallback(this, &DParameterSetLookup::replyPsetIds))
        != 0;
}

bool DParameterSetLookup::answeredUnavailable(quint64 instructionId, const QVariantMap &reply)
{
    if (isUnknownMid(reply)) {
        D_LOG(info) << "INFO: The controller does not implement the parameter set upload: no data of set"
                    << m_wantedPset << "for instructionId =" << instructionId;
        dataUnavailable(instructionId, notAvailableReason());
        return true;
    }
    if (isUnreadable(reply)) {
        D_LOG(critical) << "ERROR: The controller's parameter set answer could not be read: no data of set"
                        << m_wantedPset << "for instructionId =" << instructionId;
        dataUnavailable(instructionId, unreadableReason());
        return true;
    }
    return false;
}

bool DParameterSetLookup::replyPsetIds(quint64 instructionId, const QVariantMap &reply)
{
    // Has to come first: an unknown MID is no MID 11 either, and the next test would end the
    // command without giving the subclass a chance to answer with a reason.
    if (answeredUnavailable(instructionId, reply))
        return true;
    if (responseId(reply) != c_midPsetIds) {
        D_LOG(critical) << "ERROR: Could not fetch psets id for instructionId =" << instructionId;
        return false;
    }
    // The field that sorts first is the number of sets, not a set.
    const QVariantMap ids = fields(reply);
    bool found = false;
    // Stops at the first match. For {"1": "002", "2": "003", "3": "005"} the sets compared are 3
    // and 5, so a wanted set 2 is not found.
    for (auto it = ids.constBegin(); it != ids.constEnd() && !found; ++it) {
        if (it != ids.constBegin())
            found = numberField(it.value()) == m_wantedPset;
    }
    if (!found)
        return psetNotFound(instructionId);

    // The number is sent with at least three digits: set 7 goes out as "007".
    const QVariantMap selection { { QStringLiteral("0"), paddedNumber(m_wantedPset, c_psetDigits) } };
    addInstruction(driverRole(), sendMidInstruction(), request(c_midPsetDataRequest, selection), c_midTimeoutMs,
                   psetDataHandler());
    return true;
}

} // namespace OpDevice
