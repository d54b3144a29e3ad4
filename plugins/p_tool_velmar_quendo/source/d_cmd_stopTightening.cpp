/*
 * Locks the screwdriver with a single "setLock" 1 sent to the tool's device and hands the device's
 * "lockStatus" to the caller as the command's result.
 */
#include "d_cmd_stopTightening.h"

#include "d_quendo_tool_device.h"
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace {

const QString c_lockStatus = QStringLiteral("lockStatus");

} // namespace

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_lockStatus, QStringLiteral("strg"), QStringLiteral("Locking status from Quendo"));
}

DCmdStopTightening::DCmdStopTightening(QObject *parent)
    : DCmdStopTightening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::executeTheCommand()
{
    // Nothing goes to the device unless the base accepts the start.
    if (!commandExecute())
        return false;
    const quint64 id = QuendoTool::sendToDevice(*this, QStringLiteral("setLock"), { { QStringLiteral("lock"), 1 } },
        DReplyCallback(this, &DCmdStopTightening::receiveLockStatus));
    // An id of 0 means the order never went out, so no reply would come and the start counts as
    // failed.
    return id != 0;
}

bool DCmdStopTightening::receiveLockStatus(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_lockStatus)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // The status is passed on as received; a reply with another status than "locked" is still
    // delivered.
    return commandUpdateResult(c_lockStatus, reply.value(c_lockStatus));
}

} // namespace VelmarQuendoTool
