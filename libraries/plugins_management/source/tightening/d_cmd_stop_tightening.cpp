/*
 * Locks the tool in both directions with one setLock instruction and hands the "lockStatus" of the
 * reply back as the command's result. executeTheCommand() sends the instruction and
 * receiveLockingData() takes the answer. When nothing could be sent, the command finishes itself
 * at once.
 */
#include <plugins_management/tightening/d_cmd_stop_tightening.h>

#include "d_tightening_spindle.h"
#include <utilities/d_utilities.h>

namespace {

const QString c_lockStatus = QStringLiteral("lockStatus");
const int c_lockBothDirections = 1;
const int c_deviceTimeoutMs = 4000;

} // namespace

DAbstractCmdStopTightening::DAbstractCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_lockStatus, QStringLiteral("strg"), QStringLiteral("Locking status from Quendo"), QVariant());
}

DAbstractCmdStopTightening::DAbstractCmdStopTightening(QObject *parent)
    : DAbstractCmdStopTightening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DAbstractCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DAbstractCmdStopTightening>(new DAbstractCmdStopTightening(parameters, parent()));
}

bool DAbstractCmdStopTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // A spindle id other than 0 is added next to "lock"; with 0 the map holds just "lock" = 1.
    const QVariantMap parameters
        = withTighteningSpindleId({ { QStringLiteral("lock"), c_lockBothDirections } }, tighteningSpindleId(*this));
    if (addInstruction(QStringLiteral("device"), QStringLiteral("setLock"), parameters, c_deviceTimeoutMs,
            DReplyCallback(this, &DAbstractCmdStopTightening::receiveLockingData))
        == 0) {
        // No instruction in flight would ever end the command: end it now,
        // so that the caller gets its (empty) reply instead of waiting.
        bool done = false;
        commandFinish(done);
    }
    // True also when nothing was sent: the command has then already been finished, with no
    // "lockStatus" set.
    return true;
}

// A reply without "lockStatus" is rejected and leaves the result unset; a value that is there is
// passed on as it came.
bool DAbstractCmdStopTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_lockStatus)) {
        D_LOG(critical) << "ERROR: Locking data: Invalid reply format";
        return false;
    }
    return commandUpdateResult(c_lockStatus, reply.value(c_lockStatus));
}
