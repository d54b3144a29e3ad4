#pragma once

#include "d_abstract_command.h"

#include <QVariantMap>

class QTimer;

namespace HytorcTool {

class PToolHytorc;

/*!
 * What "startTightening" and "stopTightening" share: the busy
 * guard around their exchanges with the wrench.
 *
 * The tool instance's property "lockingBusy" is raised while a run
 * exchanges a program or a lock with the wrench. A run that finds it
 * raised waits: it checks again at every interval of DHytorcTiming and
 * gives up at the last timed check that still finds it raised, ending with
 * "doneOk" false and nothing sent. A run lowers the flag once its exchange
 * is over, and when it ends without that (time-out, Error, refusal) while
 * it still holds the flag, so that later runs are never locked out. Only
 * the run that raised the flag lowers it.
 */
class DLockingCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    ~DLockingCommand() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;

protected:
    DLockingCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    //! Sends the first instruction of the run's exchange; false when nothing could be sent.
    virtual bool sendExchange() = 0;
    //! Called once when the run gives up waiting, before it ends.
    virtual void gaveUpWaiting();

    //! False when the run has no tool; otherwise the tool's "lockingBusy".
    bool isLockingBusy() const;
    //! Raises the tool's flag for this run.
    void raiseLockingBusy();
    //! Lowers the tool's flag when this run holds it.
    void releaseLockingBusy();
    //! Ends the run at once with "doneOk" \a doneOk.
    void endRun(bool doneOk);

    //! Sets \a results with "doneOk" \a doneOk; the reply goes out now or when the run ends.
    bool reportOutcome(bool doneOk, QVariantMap results = QVariantMap());

private slots:
    void onTimerTimeout();

private:
    void stopWaiting();

    PToolHytorc *m_tool = nullptr;
    QTimer *m_retryTimer = nullptr;
    int m_attempts = 0;
    bool m_holdsBusy = false;
};

} // namespace HytorcTool
