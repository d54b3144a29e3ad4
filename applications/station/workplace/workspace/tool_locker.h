#pragma once

#include <plugins_management/bus/i_messenger.h>

#include <QSet>
#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Locks the station's tightening tools when the station stops: every
 * connected tool that declares "stopTightening" is sent it, whether a run
 * freed it or not (locking a locked tool changes nothing), and
 * sigToolsLocked() tells once each has answered or failed.
 *
 * A tool left free when its station goes would fasten with nothing to
 * record it; the station therefore waits for these answers before it lets
 * the tools' links go.
 */
class ToolLocker
{
public:
    explicit ToolLocker(WorkspacePrivate &d) : d(d) {}

    //! Sends the locks; the number of tools asked. sigToolsLocked() follows at once when it is 0.
    int lockTools();
    //! Whether locks sent by lockTools() still wait for their answer.
    bool isLocking() const { return !m_pending.isEmpty(); }

private:
    bool lockAnswered(qulonglong instructionId, const QVariantMap &reply);
    bool lockFailed(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
    void release(qulonglong instructionId);

    WorkspacePrivate &d;
    QSet<qulonglong> m_pending;
};

} // namespace StationWorkspace
