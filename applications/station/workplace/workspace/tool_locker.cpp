/*
 * Asks the connected tools to lock and reports through the workspace's sigToolsLocked() once no
 * request is outstanding. lockTools() records the instruction ids in m_pending; the answer or the
 * error of an instruction ends in release(), which removes its id and signals when that empties
 * the set.
 */
#include <station/workplace/workspace/tool_locker.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <utilities/logging/d_utilities_log.h>
#include <tool/tool.h>

namespace StationWorkspace {

namespace {

const QString c_stopTightening = QStringLiteral("stopTightening");
//! As long as any tool instruction may take.
constexpr int c_lockTimeoutMs = 5000;

} // namespace

int ToolLocker::lockTools()
{
    for (const QSharedPointer<Tool> &tool : qAsConst(d.tools->m_items)) {
        if (!tool || !d.commands.checkToolConnectionStatus(tool->objId)
            || !d.commands.hasToolCommandName(tool->objId, c_stopTightening))
            continue;
        const qulonglong instructionId = d.commands.sendAnInstruction(
            tool->objId, c_stopTightening, {},
            DReplyCallback(d.q, [this](qulonglong id, const QVariantMap &reply) { return lockAnswered(id, reply); }),
            c_lockTimeoutMs,
            DErrorCallback(d.q, [this](qulonglong id, IMessenger::EnErrorCode code, const QVariantMap &data) {
                return lockFailed(id, code, data);
            }));
        // An id of 0 is taken as not sent: it stays out of m_pending, where it would hold back the
        // signal.
        if (instructionId == 0) {
            D_LOG(critical) << "ERROR: The tool" << tool->objId << "could not be asked to lock";
            continue;
        }
        D_LOG(debug) << "Locking the tool" << tool->objId << "before the station stops";
        m_pending.insert(instructionId);
    }
    const int asked = m_pending.size();
    if (asked == 0)
        emit d.q->sigToolsLocked();
    return asked;
}

bool ToolLocker::lockAnswered(qulonglong instructionId, const QVariantMap &reply)
{
    // A reply without "doneOk" counts as accepted. A refusal is logged but still released, so that
    // one tool cannot hold up the stop.
    if (!reply.value(QStringLiteral("doneOk"), true).toBool())
        D_LOG(critical) << "ERROR: A tool refused to lock before the station stops, instructionId =" << instructionId;
    release(instructionId);
    return true;
}

bool ToolLocker::lockFailed(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
{
    Q_UNUSED(errorData)
    D_LOG(critical) << "ERROR: A tool did not lock before the station stops, instructionId =" << instructionId
                    << ", errorCode =" << errorCode;
    release(instructionId);
    return true;
}

void ToolLocker::release(qulonglong instructionId)
{
    // remove() is false for an id no longer held, so a repeated answer does not signal again. With
    // 7 and 8 pending, the answer to 7 stays silent and the answer to 8 signals.
    if (m_pending.remove(instructionId) && m_pending.isEmpty())
        emit d.q->sigToolsLocked();
}

} // namespace StationWorkspace
