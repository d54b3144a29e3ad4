/*
 * Turns a lock value into one of two tool requests and takes the resulting state only from the
 * controller's answer. executeTheCommand() queues the request at the driver, and replyLock()
 * handles what comes back. No member carries the request over: both steps read the lock value from
 * the parameters.
 */
#include "d_cmd_setLock.h"

#include <op_device/d_op_mid_exchange.h>
#include <utilities/logging/d_utilities_log.h>

namespace OpDevice {

using namespace OpMidExchange;

namespace {

const QString c_lock = QStringLiteral("lock");
const QString c_spindleId = QStringLiteral("spindle_Id");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
constexpr uint c_lockBoth = 1;
constexpr int c_midDisableTool = 42;
constexpr int c_midEnableTool = 43;

} // namespace

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLock"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock state of the Device"));
    declareAParameter(c_lock, QStringLiteral("ui16"), QStringLiteral("Use the cmd_screwdriver convention"));
    // A caller that names no spindle gets spindle 1, and the request then names it explicitly.
    declareAParameter(c_spindleId, QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(QStringLiteral("lockStatus"), QStringLiteral("strg"), QStringLiteral("String describing lock status"));
    declareAResult(QStringLiteral("fasteningLocked"), QStringLiteral("bool"),
                   QStringLiteral("Lock status in fastening mode"));
    declareAResult(QStringLiteral("looseningLocked"), QStringLiteral("bool"),
                   QStringLiteral("Lock status in loosening mode"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    // The clone gets this command's own parent, so it belongs to the same device.
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::locksBothDirections() const
{
    // A missing or non-numeric value converts to 0 and therefore enables the tool. The values 2
    // and 3, which ask for one direction only, give false here as well.
    return getParameterValue(c_lock).toUInt() == c_lockBoth;
}

bool DCmdSetLock::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap request =
        midRequest(locksBothDirections() ? c_midDisableTool : c_midEnableTool, getParameterValue(c_spindleId).toUInt());
    // An instruction id of 0 counts as a failed start, so the command then returns false.
    return addInstruction(driverRole(), sendMidInstruction(), request, c_midTimeoutMs,
                          DReplyCallback(this, &DCmdSetLock::replyLock))
        != 0;
}

bool DCmdSetLock::replyLock(quint64 instructionId, const QVariantMap &reply)
{
    const int answer = responseId(reply);
    // A reply without "response_id" reads as MID 0 and lands in this branch too.
    if (answer != c_midAccepted) {
        D_LOG(critical) << "ERROR: setLock not applied, the controller answered MID" << answer
                        << "for instructionId =" << instructionId;
        commandUpdateResult(c_cmdSuccess, false);
        return false;
    }
    const bool locked = locksBothDirections();
    // Both flags carry the same value because the tool is disabled or enabled as a whole: lock 1
    // gives "locked", true, true, and lock 3 gives "unlocked", false, false.
    return commandUpdateResults({ { QStringLiteral("lockStatus"),
                                    locked ? QStringLiteral("locked") : QStringLiteral("unlocked") },
                                  { QStringLiteral("fasteningLocked"), locked },
                                  { QStringLiteral("looseningLocked"), locked },
                                  { c_cmdSuccess, true } });
}

} // namespace OpDevice
