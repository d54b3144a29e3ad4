/*
 * Reads one parameter set and reduces its rotation direction to a bool. The lookup base is steered
 * through three overrides: one for a set that is not there, one for data the controller does not
 * give, and one that names replyPsetDirection() as the handler of the data answer.
 */
#include "d_cmd_getDirection.h"

#include <op_device/d_op_device_plugin.h>
#include <op_device/d_op_mid_exchange.h>
#include <utilities/logging/d_utilities_log.h>

namespace OpDevice {

using namespace OpMidExchange;

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
constexpr int c_midPsetData = 13;
constexpr uint c_clockwise = 1;

} // namespace

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DParameterSetLookup(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Get the direction in the current preset."));
    // The flavour comes from the parent, so a command whose parent is not its device declares the
    // STANLEY parameters; clone() passes the parent on for the same reason.
    declareLookupParameters(DOpDevicePlugin::flavourOf(this) == DOpDevicePlugin::Flavour::Stanley);
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("True when command has succeed"));
    declareAResult(QStringLiteral("values"), QStringLiteral("bool"), QStringLiteral("true: loosening, false: tightening"));
    declareAResult(QStringLiteral("reason"), QStringLiteral("strg"), QStringLiteral("Why the controller gave no direction"));
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

bool DCmdGetDirection::psetNotFound(quint64 instructionId)
{
    // A missing set writes no result and returns false, whereas getPresetData answers it with an
    // empty map and true.
    D_LOG(critical) << "ERROR: getDirection: pset not found for instructionId =" << instructionId;
    return false;
}

bool DCmdGetDirection::dataUnavailable(quint64 instructionId, const QString &reason)
{
    Q_UNUSED(instructionId)
    return commandUpdateResults({ { c_cmdSuccess, false }, { QStringLiteral("reason"), reason } });
}

DReplyCallback DCmdGetDirection::psetDataHandler()
{
    return DReplyCallback(this, &DCmdGetDirection::replyPsetDirection);
}

bool DCmdGetDirection::replyPsetDirection(quint64 instructionId, const QVariantMap &reply)
{
    // Must precede the MID check, which would turn such an answer into a failure without its
    // reason.
    if (answeredUnavailable(instructionId, reply))
        return true;
    if (responseId(reply) != c_midPsetData) {
        commandUpdateResult(c_cmdSuccess, false);
        return false;
    }
    // numberField() reads a missing field as 0, which would pass for a loosening set.
    bool readable = false;
    // Text "1" parses to 1; a missing or empty field leaves readable false.
    const uint direction = textField(fields(reply).value(QStringLiteral("3"))).trimmed().toUInt(&readable, 10);
    if (!readable) {
        D_LOG(critical) << "ERROR: getDirection: no rotation direction in the pset data for instructionId ="
                        << instructionId;
        commandUpdateResult(c_cmdSuccess, false);
        return true;
    }
    // 1 gives false, tightening; another readable number, such as 2, gives true, loosening.
    commandUpdateResults({ { c_cmdSuccess, true }, { QStringLiteral("values"), direction != c_clockwise } });
    return true;
}

} // namespace OpDevice
