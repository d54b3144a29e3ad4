/*
 * Locks a tool in a chain of three instructions in which each reply handler sends the next one.
 * executeTheCommand starts with the device's info, receiveInfo sends the lock, receiveLock the
 * screen lock, and receiveLockScreen reports the outcome. m_locked carries the result of the
 * middle step to the last, because "doneOk" is decided there from both.
 */
#include "d_cmd_init_quendo.h"

#include "d_quendo_tool_device.h"
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DCmdInitQuendo::DCmdInitQuendo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init quendo"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitQuendo::DCmdInitQuendo(QObject *parent)
    : DCmdInitQuendo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInitQuendo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInitQuendo>(new DCmdInitQuendo(parameters, parent()));
}

bool DCmdInitQuendo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint64 id = QuendoTool::sendToDevice(
        *this, QStringLiteral("getInfo"), {}, DReplyCallback(this, &DCmdInitQuendo::receiveInfo));
    return id != 0;
}

// The reply's content is not read; its arrival is what lets the lock be sent.
bool DCmdInitQuendo::receiveInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    QuendoTool::sendToDevice(*this, QStringLiteral("setLock"), { { QStringLiteral("lock"), 1 } },
        DReplyCallback(this, &DCmdInitQuendo::receiveLock));
    return true;
}

bool DCmdInitQuendo::receiveLock(quint64 instructionId, const QVariantMap &reply)
{
    // Assigned on every lock reply, so a later refusal replaces an earlier confirmation. A failed
    // lock does not end the chain, and true is returned below so that the last step can still
    // report it.
    m_locked = QuendoTool::confirmsLocked(reply);
    if (!m_locked)
        D_LOG(critical) << "ERROR: Tool not locked by init, instructionId =" << instructionId;
    // The screen lock is still set: the controller's own panel must not
    // free the tool either.
    QuendoTool::sendToDevice(*this, QStringLiteral("setLockScreen"), {},
        DReplyCallback(this, &DCmdInitQuendo::receiveLockScreen));
    return true;
}

bool DCmdInitQuendo::receiveLockScreen(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_doneOk)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        // Sets an explicit false instead of just refusing the reply, so the caller gets an answer
        // in this case too.
        return commandUpdateResult(c_doneOk, false);
    }
    // Both halves must hold: with the lock unconfirmed, a screen lock reply of true still gives
    // false.
    return commandUpdateResult(c_doneOk, m_locked && reply.value(c_doneOk).toBool());
}

} // namespace VelmarQuendoTool
