#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <wrench_tool/wrench_tool_global.h>

#include <QVariantMap>

class DAbstractPlugin;
class QTimer;

namespace WrenchTool {

/*!
 * What a wrench tool's "startTightening" and "stopTightening" share when
 * their program and lock exchanges with the wrench must never interleave.
 *
 * The tool instance's property "lockingBusy" is raised while a run
 * exchanges a program or a lock with the wrench. A run that finds it
 * raised waits: it checks again at every interval of DLockingTiming and,
 * when the flag is down, sends its exchange; at the last timed check that
 * still finds it raised it gives up, ending at once with "doneOk" false and
 * nothing sent, so that its caller is told rather than left waiting.
 *
 * A run lowers the flag once its exchange is over, and when it ends without
 * that (time-out, Error, refusal) while it still holds the flag, so that
 * later runs are never locked out. Only the run that raised the flag
 * lowers it. The derived commands declare "doneOk" among their results.
 */
class WRENCH_TOOL_EXPORT DLockingExchange : public DAbstractCommand
{
    Q_OBJECT

public:
    ~DLockingExchange() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;

protected:
    DLockingExchange(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    //! Sends the run's exchange (raising the flag first); false when nothing could be sent.
    virtual bool sendExchange() = 0;
    //! Called when a waiting run finds the tool free at the check \a attempts, before it sends.
    virtual void toolFreedAfter(int attempts);
    //! Called once when the run gives up waiting, before it ends.
    virtual void gaveUpWaiting();

    //! False when the run has no tool; otherwise the tool's "lockingBusy".
    bool isLockingBusy() const;
    //! Raises the tool's flag for this run.
    void raiseLockingBusy();
    //! Lowers the tool's flag when this run holds it.
    void releaseLockingBusy();
    //! Sets \a results with "doneOk" \a doneOk; the reply goes out now or when the run ends.
    bool reportOutcome(bool doneOk, QVariantMap results = QVariantMap());
    //! Ends the run at once with "doneOk" \a doneOk.
    void endRun(bool doneOk);

private slots:
    void onTimerTimeout();

private:
    void stopWaiting();

    DAbstractPlugin *m_tool = nullptr;
    QTimer *m_timer = nullptr;
    int m_attempts = 0;
    bool m_holdsBusy = false;
};

} // namespace WrenchTool
