/*
 * Multiplexes response time-outs: each active id holds one DTimer out of a pool that grows on
 * demand and is reused. start() and stop() first get onto this object's thread, then everything
 * passes through getTimer(), which maps the id to a slot in m_timers. When a timer ends, by stop
 * or by time-out, its sigReseted comes back through getTimer() and returns the slot to
 * m_freeSlots.
 */
#include <utilities/kernel/d_response_timer.h>

#include <utilities/kernel/d_timer.h>
#include <utilities/logging/d_utilities_log.h>

#include <QStringList>
#include <QThread>

DResponseTimer::DResponseTimer(const QString &name, QObject *parent)
    : DObject(QStringLiteral("DRespTimer"), name, parent)
{
    // Automatic connections: emitted from another thread, these signals are queued to this
    // object's thread, the only one where a QTimer may be started or stopped.
    connect(this, &DResponseTimer::sigStart, this, &DResponseTimer::sltStart);
    connect(this, &DResponseTimer::sigStop, this, &DResponseTimer::sltStop);
}

void DResponseTimer::setInterval(int interval)
{
    if (interval > 0)
        m_defaultInterval = interval;
}

void DResponseTimer::setTimerType(Qt::TimerType type)
{
    m_timerType = type;
    for (const QPointer<DTimer> &timer : qAsConst(m_timers)) {
        if (timer)
            timer->setTimerType(type);
    }
}

DTimer *DResponseTimer::getTimer(const quint64 &id, EnTimerAction action, int interval)
{
    // Only a negative interval selects the default: start(7) passes -1 and gets it, while start(7,
    // 0) keeps 0, which fires as soon as the event loop is idle.
    if (interval < 0)
        interval = m_defaultInterval;

    int slot = m_slotsById.value(id, -1);
    if (slot < 0) {
        if (action == CeTaRelease) {
            D_LOG(critical) << "WARNING: Releasing a timer for the unmanaged ID" << id;
            return nullptr;
        }
        // An idle timer would ignore the stop anyway; assigning one would
        // only tie it to the id until that id is started and ends.
        if (action <= CeTaStop)
            return nullptr;
        if (m_freeSlots.isEmpty()) {
            auto *timer = new DTimer(this);
            timer->setTimerType(m_timerType);
            connect(timer, &DTimer::sigTimeout, this, &DResponseTimer::sltTimeout);
            connect(timer, &DTimer::sigReseted, this, &DResponseTimer::sltReleaseTimer);
            // The slot is the index the new timer is about to get; m_timers is never shortened
            // here, so slots stay valid.
            slot = m_timers.size();
            m_timers.append(timer);
        } else {
            slot = m_freeSlots.takeLast();
        }
        m_slotsById.insert(id, slot);
    }

    DTimer *timer = m_timers.value(slot);
    if (!timer) {
        D_LOG(critical) << "ERROR: Failure to get a timer for ID" << id;
        return nullptr;
    }

    if (action <= CeTaStop) {
        // Emits sigReseted synchronously: a nested getTimer() call with CeTaRelease has already
        // removed the id and freed the slot when this returns.
        timer->sltStop(id);
        return timer;
    }
    switch (action) {
    case CeTaStart:
        // An id that is already running keeps its slot, and its timer begins anew with this
        // interval.
        timer->sltStart(id, interval);
        break;
    case CeTaTimeout:
        emit timeout(id);
        break;
    case CeTaRelease:
        // The timer object stays in m_timers; only its binding to the id ends.
        m_slotsById.remove(id);
        m_freeSlots.append(slot);
        break;
    default:
        break;
    }
    return timer;
}

QString DResponseTimer::strList() const
{
    QStringList ids;
    ids.reserve(m_slotsById.size());
    for (auto it = m_slotsById.cbegin(); it != m_slotsById.cend(); ++it)
        ids << QString::number(it.key());
    return QLatin1Char('(') + ids.join(QLatin1String(", ")) + QLatin1Char(')');
}

void DResponseTimer::sltStart(const quint64 &responseId, int interval)
{
    getTimer(responseId, CeTaStart, interval);
}

void DResponseTimer::sltStop(const quint64 &responseId)
{
    getTimer(responseId, CeTaStop);
}

void DResponseTimer::sltReleaseTimer(const quint64 &responseId)
{
    getTimer(responseId, CeTaRelease);
}

void DResponseTimer::sltTimeout(const quint64 &responseId)
{
    getTimer(responseId, CeTaTimeout);
}

void DResponseTimer::start(const quint64 &responseId, int interval)
{
    // On its own thread the work is done at once, as the signal would do it
    // through its direct connection, without the emission: every watched
    // message starts and stops a time-out.
    if (QThread::currentThread() == thread())
        sltStart(responseId, interval);
    else
        emit sigStart(responseId, interval);
}

void DResponseTimer::start(const quint64 &responseId)
{
    start(responseId, -1);
}

void DResponseTimer::stop(const quint64 &responseId)
{
    if (QThread::currentThread() == thread())
        sltStop(responseId);
    else
        emit sigStop(responseId);
}
