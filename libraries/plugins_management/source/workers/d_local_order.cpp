/*
 * Runs one worker function under a running time-out and turns its outcome, immediate or late, into
 * sigResultsSet(). The active timer marks a run that is still open, so whichever comes first, the
 * return, the late answer or the time-out, closes it for the others. Each report stores a copy of
 * its results, which the receiver of the signal collects with takeReportedResults().
 */
#include "d_local_order.h"

#include <utilities/d_utilities.h>

#include <QStringBuilder>

namespace {
const int c_retries = 5;
const int c_defaultTimeout = 1000;
const QString c_recurrent = QStringLiteral("recurrent");
const QString c_asyncResult = QStringLiteral("asyncResult");
const QString c_doneOk = QStringLiteral("doneOk");
} // namespace

DLocalOrder *DLocalOrder::create(quint64 orderId, const QString &commandName, const QVariantMap &parameters,
                                 int timeout, const DWorkerFunction &function, QObject *parent)
{
    return new DLocalOrder(orderId, commandName, parameters, timeout, function, parent);
}

// m_timer is built from m_timeout, which must therefore stay declared before it in the class.
DLocalOrder::DLocalOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout,
                         const DWorkerFunction &function, QObject *parent)
    : DObject(QStringLiteral("DLocOrder"), QString::number(orderId) % QLatin1Char('(') % commandName % QLatin1Char(')'),
              parent)
    , m_orderId(orderId)
    , m_commandName(commandName)
    , m_parameters(parameters)
    , m_subscription(parameters.value(QStringLiteral("subscription")).toBool())
    , m_retries(c_retries)
    , m_timeout(timeout == 0 ? c_defaultTimeout : timeout)
    , m_function(function)
    , m_timer(m_timeout)
{
}

void DLocalOrder::run()
{
    if (m_function.isEmpty()) {
        D_LOG(critical) << "ERROR: Failure to get function for command" << m_commandName;
        setResults(false);
        return;
    }
    // Started before the call, so that an answer delivered while the function still runs finds the
    // run open.
    m_timer.start(this);
    const bool ok = m_function(m_orderId, m_parameters, m_results);
    if (m_results.value(c_asyncResult).toBool()) {
        // Kept for a time-out after requestStop(), which reports this flag instead of a failure.
        m_doneOk = ok;
        if (isSubscription() && m_timer.isActive()) {
            m_timer.stop();
            emit sigCommunicationDone(m_orderId);
        }
        return;
    }
    // An expired timer has already reported this run as failed.
    if (m_timer.isActive()) {
        m_timer.stop();
        setResults(ok);
    }
}

void DLocalOrder::sltSetAsyncResults(qulonglong orderId, QVariantMap results)
{
    if (orderId != m_orderId)
        return;
    if (takeAsyncResults(results))
        setResults(m_doneOk);
}

bool DLocalOrder::takeAsyncResults(const QVariantMap &results)
{
    // Too late, or not awaited: the run was already reported.
    if (!m_timer.isActive() && !isSubscription())
        return false;
    m_timer.stop();
    // The set tells how the exchange went; the map it replaces only said that an answer would follow.
    m_doneOk = results.value(c_doneOk, true).toBool();
    m_results = results;
    return true;
}

void DLocalOrder::timerEvent(QTimerEvent *event)
{
    if (m_timer.takeTimeout(event))
        sltRunningTimeoutOccurred();
    else
        DObject::timerEvent(event);
}

void DLocalOrder::sltRunningTimeoutOccurred()
{
    setResults(m_stopRequested ? m_doneOk : false);
}

void DLocalOrder::setResults(bool doneOk)
{
    m_doneOk = doneOk;
    // One entry per signal keeps sets and signals paired: if A and B are reported before a queued
    // receiver runs, its first call takes A and its second B.
    m_reportedResults.append(m_results);
    emit sigResultsSet(m_orderId, doneOk);
}

QVariantMap DLocalOrder::takeReportedResults()
{
    // The fallback serves a run ended without a report, such as one closed through
    // takeAsyncResults() or a communication failure.
    return m_reportedResults.isEmpty() ? m_results : m_reportedResults.takeFirst();
}

int DLocalOrder::recurrentInterval() const
{
    if (!isRecurrent())
        return -1;
    bool ok = false;
    const int interval = m_parameters.value(QStringLiteral("recurrentInterval")).toInt(&ok);
    // A missing or non-numeric interval gives -1, while an explicit 0 is returned as 0.
    return ok ? interval : -1;
}

bool DLocalOrder::isRecurrent() const
{
    return m_parameters.value(c_recurrent).toBool();
}

// After five successful calls the sixth returns false, until resetRetries() restores the count.
bool DLocalOrder::takeRetry()
{
    if (m_retries <= 0)
        return false;
    --m_retries;
    return true;
}

void DLocalOrder::resetRetries()
{
    m_retries = c_retries;
}

void DLocalOrder::requestStop()
{
    // isRecurrent() reads this entry on each call, so removing it is enough to end the repetition.
    m_parameters.remove(c_recurrent);
    m_stopRequested = true;
}

// Sets already reported stay in m_reportedResults, as their signals may still be on the way.
void DLocalOrder::clearResults()
{
    m_results.clear();
    m_doneOk = false;
}
