#include <wrench_tool/d_locking_exchange.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <wrench_tool/d_locking_timing.h>

#include <QTimer>

namespace WrenchTool {

namespace {

const QString c_lockingBusy = QStringLiteral("lockingBusy");

} // namespace

DLockingExchange::DLockingExchange(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
{
}

// The timer is a child and goes with the command.
DLockingExchange::~DLockingExchange() = default;

bool DLockingExchange::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_tool = qobject_cast<DAbstractPlugin *>(parent());
    if (!m_tool)
        return false;
    m_attempts = 0;
    if (!isLockingBusy())
        return sendExchange();
    if (!m_timer) {
        m_timer = new QTimer(this);
        // A coarse timer may fire early; the checks are never closer than the interval.
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &DLockingExchange::onTimerTimeout);
    }
    m_timer->start(DLockingTiming::busyCheckInterval.ms());
    return true;
}

void DLockingExchange::onTimerTimeout()
{
    ++m_attempts;
    DLockingTiming::observeCheck(m_tool, m_attempts);
    // The check comes before the give-up: a flag lowered just in time counts.
    if (!isLockingBusy()) {
        stopWaiting();
        toolFreedAfter(m_attempts);
        if (!sendExchange())
            endRun(false);
        return;
    }
    if (m_attempts < DLockingTiming::busyCheckAttempts.count())
        return;
    stopWaiting();
    gaveUpWaiting();
    // Nothing was sent, so nothing else would ever end the run.
    endRun(false);
}

void DLockingExchange::toolFreedAfter(int attempts)
{
    Q_UNUSED(attempts)
}

void DLockingExchange::gaveUpWaiting()
{
}

bool DLockingExchange::finishTheCommand(bool &done)
{
    stopWaiting();
    // A time-out, an Error or a refusal ends the run before its exchange
    // could lower the flag: left raised, every later start and stop of this
    // tool would give up.
    releaseLockingBusy();
    return commandFinish(done);
}

bool DLockingExchange::isLockingBusy() const
{
    return m_tool && m_tool->getProperty(c_lockingBusy).toBool();
}

void DLockingExchange::raiseLockingBusy()
{
    if (!m_tool)
        return;
    m_tool->setProperty(c_lockingBusy, true, true);
    m_holdsBusy = true;
}

void DLockingExchange::releaseLockingBusy()
{
    if (!m_tool || !m_holdsBusy)
        return;
    m_tool->setProperty(c_lockingBusy, false, true);
    m_holdsBusy = false;
}

bool DLockingExchange::reportOutcome(bool doneOk, QVariantMap results)
{
    results.insert(QStringLiteral("doneOk"), doneOk);
    return commandUpdateResults(results);
}

void DLockingExchange::endRun(bool doneOk)
{
    reportOutcome(doneOk);
    bool done = false;
    finishTheCommand(done);
}

void DLockingExchange::stopWaiting()
{
    if (m_timer)
        m_timer->stop();
}

} // namespace WrenchTool
