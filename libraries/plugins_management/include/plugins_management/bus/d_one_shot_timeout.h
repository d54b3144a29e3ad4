#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QTimerEvent>

/*!
 * A single-shot time-out of an owner QObject, without a timer object of its
 * own: the owner starts it for itself and hands its timerEvent() to
 * takeTimeout(), which tells whether the event was this time-out's.
 *
 * The bus makes orders, instructions and local orders for every message
 * and each of them times something; a QTimer child would cost each of them
 * one more object, its name and its connections. Used on the owner's thread
 * only, as a QTimer is.
 */
class DOneShotTimeout
{
public:
    explicit DOneShotTimeout(int interval = 0, Qt::TimerType type = Qt::CoarseTimer)
        : m_interval(interval)
        , m_type(type)
    {
    }

    void setInterval(int interval) { m_interval = interval; }
    int interval() const { return m_interval; }

    //! Starts, or starts over, the time-out of \a owner with the interval set.
    void start(QObject *owner) { m_timer.start(m_interval, m_type, owner); }
    //! The same with a new \a interval, kept for the next starts.
    void start(int interval, QObject *owner)
    {
        m_interval = interval;
        start(owner);
    }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    //! True when \a event is this time-out's; it is then over, as a single shot is.
    bool takeTimeout(const QTimerEvent *event)
    {
        if (!m_timer.isActive() || event->timerId() != m_timer.timerId())
            return false;
        m_timer.stop();
        return true;
    }

private:
    QBasicTimer m_timer;
    int m_interval;
    Qt::TimerType m_type;
};
