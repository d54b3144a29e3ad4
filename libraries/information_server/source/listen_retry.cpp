/*
 * Runs a caller's attempt to open a port and repeats it from a single-shot timer until it succeeds
 * or is stopped. start() and retryLater() both reset the round through beginRound(); tryAgain()
 * then makes the attempt and arms the timer again only after a failure. The attempt count decides
 * what is logged.
 */
#include "listen_retry.h"

#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

ListenRetry::ListenRetry(const QString &tag, const QString &what, QObject *parent)
    : QObject(parent)
    , m_tag(tag)
    , m_what(what)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ListenRetry::tryAgain);
}

bool ListenRetry::start(const Attempt &attempt, int intervalMs)
{
    beginRound(attempt, intervalMs, 0);
    tryAgain();
    // Success at once leaves the count at 1 and the timer idle. A slot that answers failed() with
    // stop() also leaves the timer idle, but the count is then 0, so the result is still false.
    return m_attempts == 1 && !isRetrying();
}

void ListenRetry::retryLater(const Attempt &attempt, int intervalMs)
{
    // Counts the caller's own attempt, so the next one is number 2 and its success is logged.
    beginRound(attempt, intervalMs, 1);
    m_timer->start(m_intervalMs);
}

void ListenRetry::beginRound(const Attempt &attempt, int intervalMs, int attemptsMade)
{
    stop();
    m_attempt = attempt;
    // An interval of 0 would fire at every pass of the event loop.
    m_intervalMs = qMax(1, intervalMs);
    m_attempts = attemptsMade;
    m_sinceReminder.start();
}

void ListenRetry::stop()
{
    m_timer->stop();
    m_attempt = nullptr;
    m_attempts = 0;
}

bool ListenRetry::isRetrying() const
{
    return m_timer->isActive();
}

void ListenRetry::tryAgain()
{
    if (!m_attempt)
        return;
    // Counted before the call, since the attempt may read attempts(), as ModbusServer does to log
    // just its first failure.
    ++m_attempts;
    quint16 port = 0;
    QString reason;
    if (m_attempt(&port, &reason)) {
        if (m_attempts > 1) {
            D_LOG(info) << qUtf8Printable(QStringLiteral("INFO: %1 Listening on port %2 for %3 after %4 attempts")
                                              .arg(m_tag)
                                              .arg(port)
                                              .arg(m_what)
                                              .arg(m_attempts));
        }
        // Cleared before the signal, so a slot can call start() without its new attempt being
        // wiped.
        m_attempt = nullptr;
        emit opened(port, m_attempts);
        return;
    }
    // The first failure is the server's own line; then a reminder now and then.
    if (m_attempts > 1 && m_sinceReminder.elapsed() >= c_reminderMs) {
        m_sinceReminder.restart();
        D_LOG(critical) << qUtf8Printable(QStringLiteral("CRITICAL: %1 ERROR: Port %2 for %3 still cannot be opened after %4 attempts: %5")
                                              .arg(m_tag)
                                              .arg(port)
                                              .arg(m_what)
                                              .arg(m_attempts)
                                              .arg(reason));
    }
    // Armed before the signal, so a slot that calls stop() really ends the round.
    m_timer->start(m_intervalMs);
    emit failed(port, reason, m_attempts);
}
