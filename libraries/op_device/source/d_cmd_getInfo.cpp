/*
 * Asks the driver for the tool data of one spindle and copies the answer into the command's
 * results. executeTheCommand() sends a single request, and replyToolData() fills the results when
 * the driver answers. The answer's MID decides between success and failure, and is checked before
 * a field is read.
 */
#include "d_cmd_getInfo.h"

#include <op_device/d_op_mid_exchange.h>

namespace OpDevice {

using namespace OpMidExchange;

namespace {

const QString c_spindleId = QStringLiteral("spindle_Id");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
constexpr int c_midToolDataRequest = 40;
constexpr int c_midToolData = 41;

} // namespace

DCmdGetInfo::DCmdGetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get the connected device information"));
    // A caller that names no spindle asks for spindle 1.
    declareAParameter(c_spindleId, QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("True when command has succeed"));
    declareAResult(QStringLiteral("ctrl_serial_nb"), QStringLiteral("strg"), QStringLiteral("Controller serial number"));
    declareAResult(QStringLiteral("tool_serial_nb"), QStringLiteral("strg"), QStringLiteral("Tool serial number"));
    declareAResult(QStringLiteral("nb_tightening"), QStringLiteral("ui32"), QStringLiteral("Total number of tightening"));
    declareAResult(QStringLiteral("calibration"), QStringLiteral("strg"),
                   QStringLiteral("Las calibration date format YYYY-MM-DD:HH:MM:SS"));
}

DCmdGetInfo::DCmdGetInfo(QObject *parent)
    : DCmdGetInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetInfo>(new DCmdGetInfo(parameters, parent()));
}

bool DCmdGetInfo::executeTheCommand()
{
    // Nothing is sent to the driver when the base refuses the start.
    if (!commandExecute())
        return false;
    // An instruction id of 0 means that no request was added, so the command reports a failed
    // start.
    return addInstruction(driverRole(), sendMidInstruction(),
                          midRequest(c_midToolDataRequest, getParameterValue(c_spindleId).toUInt()), c_midTimeoutMs,
                          DReplyCallback(this, &DCmdGetInfo::replyToolData))
        != 0;
}

bool DCmdGetInfo::replyToolData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (responseId(reply) != c_midToolData) {
        // Reached by a command error (MID 4) and also by an answer that names no MID, which
        // responseId() reads as 0; the other results are not touched.
        commandUpdateResult(c_cmdSuccess, false);
        return false;
    }
    const QVariantMap data = fields(reply);
    // Results are matched by field number, not by position: the controller serial is field 4, the
    // tool serial field 1. A count that is missing or not a number is reported as 0, with
    // cmd_success still true.
    commandUpdateResults({ { c_cmdSuccess, true },
                           { QStringLiteral("ctrl_serial_nb"), textField(data.value(QStringLiteral("4"))) },
                           { QStringLiteral("tool_serial_nb"), textField(data.value(QStringLiteral("1"))) },
                           { QStringLiteral("nb_tightening"), numberField(data.value(QStringLiteral("2"))) },
                           { QStringLiteral("calibration"), textField(data.value(QStringLiteral("3"))) } });
    return true;
}

} // namespace OpDevice
