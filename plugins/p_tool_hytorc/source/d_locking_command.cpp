#include "d_locking_command.h"

#include "d_hytorc_timing.h"
#include "p_tool_hytorc.h"

#include <QTimer>

namespace HytorcTool {

namespace {

const QString c_lockingBusy = QStringLiteral("lockingBusy");
const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DLockingCommand::DLockingCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
{
}

// The retry timer is a child and goes with the command.
DLockingCommand::~DLockingCommand() = default;

bool DLockingCommand::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_tool = qobject_cast<PToolHytorc *>(parent());
    if (!m_tool)
        return false;
    m_attempts = 0;
    if (!isLockingBusy())
        return sendExchange();
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        connect(m_retryTimer, &QTimer::timeout, this, &DLockingCommand::onTimerTimeout);
    }
    m_retryTimer->start(DHytorcTiming::busyCheckIntervalMs());
    return true;
}

void DLockingCommand::onTimerTimeout()
{
    ++m_attempts;
    // The check comes before the give-up: a flag lowered just in time counts.
    if (!isLockingBusy()) {
        stopWaiting();
        if (!sendExchange())
            endRun(false);
        return;
    }
    if (m_attempts < DHytorcTiming::busyCheckAttempts())
        return;
    stopWaiting();
    gaveUpWaiting();
    // Nothing was sent, so nothing else would ever end the run: its caller
    // would wait for an answer that never comes.
    endRun(false);
}

void DLockingCommand::gaveUpWaiting()
{
}

bool DLockingCommand::finishTheCommand(bool &done)
{
    stopWaiting();
    // A time-out, an Error or a refusal ends the run before its exchange
    // could lower the flag: left raised, every later start and stop of this
    // tool would give up.
    releaseLockingBusy();
    return commandFinish(done);
}

bool DLockingCommand::isLockingBusy() const
{
    return m_tool && m_tool->getProperty(c_lockingBusy).toBool();
}

void DLockingCommand::raiseLockingBusy()
{
    if (!m_tool)
        return;
    m_tool->setProperty(c_lockingBusy, true, true);
    m_holdsBusy = true;
}

void DLockingCommand::releaseLockingBusy()
{
    if (!m_tool || !m_holdsBusy)
        return;
    m_tool->setProperty(c_lockingBusy, false, true);
    m_holdsBusy = false;
}

void DLockingCommand::endRun(bool doneOk)
{
    reportOutcome(doneOk);
    bool done = false;
    finishTheCommand(done);
}

bool DLockingCommand::reportOutcome(bool doneOk, QVariantMap results)
{
    results.insert(c_doneOk, doneOk);
    return commandUpdateResults(results);
}

void DLockingCommand::stopWaiting()
{
    if (m_retryTimer)
        m_retryTimer->stop();
}

} // namespace HytorcTool
