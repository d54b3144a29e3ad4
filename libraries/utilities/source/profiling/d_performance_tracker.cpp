/*
 * Measures how long pieces of work last and, for recurrent ones, the gap between runs.
 * DPerformanceTracker finds an item by its id and forwards start() and track() to it, ignoring
 * unknown ids, while the item keeps the shortest and longest values. A duration runs from the last
 * start() to the track().
 */
#include <utilities/profiling/d_performance_tracker.h>

#include <QDateTime>

namespace {

// A negative limit counts as not set, so the first value replaces it: -1 and 12 give 12, then 9
// gives 9.
void lowerLimit(qint64 &limit, qint64 value)
{
    if (limit < 0 || value < limit)
        limit = value;
}

void raiseLimit(qint64 &limit, qint64 value)
{
    if (limit < 0 || value > limit)
        limit = value;
}

} // namespace

DPerformanceItem::DPerformanceItem(
    const QString &trackerName, quint64 id, const QString &label, int recurrenceMs, QObject *parent)
    : QObject(parent)
    , m_trackerName(trackerName)
    , m_id(id)
    , m_label(label)
    , m_recurrenceMs(recurrenceMs)
{
}

void DPerformanceItem::start()
{
    if (isRecurrent())
        m_lastStartMs = QDateTime::currentMSecsSinceEpoch();
    m_timer.start();
}

void DPerformanceItem::track()
{
    // An invalid timer has no defined elapsed time, so a track without a
    // start measures nothing.
    if (m_timer.isValid()) {
        const qint64 duration = m_timer.elapsed();
        lowerLimit(m_minDurationMs, duration);
        raiseLimit(m_maxDurationMs, duration);
    }

    if (!isRecurrent())
        return;

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_count++ > 0) {
        // Runs from the previous track to the latest start: a track at 1000 ms and a start at 1400
        // ms give 400 ms.
        const qint64 period = m_lastStartMs - m_lastTrackMs;
        lowerLimit(m_minPeriodMs, period);
        raiseLimit(m_maxPeriodMs, period);
    }
    m_lastTrackMs = now;
}

DPerformanceTracker::DPerformanceTracker(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

DPerformanceTracker::~DPerformanceTracker()
{
    clear();
}

void DPerformanceTracker::add(quint64 id, const QString &label, int recurrenceMs)
{
    // An id already present keeps its item, with its label and results.
    if (!m_items.contains(id))
        m_items.insert(id, new DPerformanceItem(m_name, id, label, recurrenceMs, this));
}

void DPerformanceTracker::start(quint64 id)
{
    if (DPerformanceItem *item = m_items.value(id))
        item->start();
}

void DPerformanceTracker::track(quint64 id, const QString &text)
{
    Q_UNUSED(text)
    if (DPerformanceItem *item = m_items.value(id))
        item->track();
}

void DPerformanceTracker::remove(quint64 id)
{
    delete m_items.take(id);
}

void DPerformanceTracker::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
}
