/*
 * Asks the device once for the tool's direction and passes the answer on as the command's result.
 * executeTheCommand() sends the request with receiveDirection() as its callback, and the result is
 * written there when the reply comes.
 */
#include "d_cmd_getDirection.h"

#include "d_op_tool_device.h"
#include "d_utilities_log.h"

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_values = QStringLiteral("values");
const QString c_direction = QStringLiteral("direction");

} // namespace

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_direction, QStringLiteral("bool"), QStringLiteral("true: loosening, false: tightening"));
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

DCmdGetDirection::~DCmdGetDirection() = default;

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

bool DCmdGetDirection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap request { { QStringLiteral("spindle_Id"),
        getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(1))) } };
    return OpToolDevice::send(*this, QStringLiteral("getDirection"), request,
        DReplyCallback(this, &DCmdGetDirection::receiveDirection))
        != 0;
}

bool DCmdGetDirection::receiveDirection(quint64 instructionId, const QVariantMap &reply)
{
    // A missing "cmd_success" reads as an invalid variant, whose toBool() is false, so it counts
    // as a failure too.
    if (!reply.value(c_cmdSuccess).toBool()) {
        D_LOG(critical) << "ERROR: Command failed for instructionId =" << instructionId;
        return false;
    }
    // Success without "values" also gives no result, but is not logged.
    if (!reply.contains(c_values))
        return false;
    // The value is handed on as the device sent it, without a conversion to bool.
    return commandUpdateResult(c_direction, reply.value(c_values));
}
