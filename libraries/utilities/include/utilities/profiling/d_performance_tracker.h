#pragma once

#include <utilities/utilslib_global.h>

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>

/*!
 * The timing statistics of one tracked id of a DPerformanceTracker.
 *
 * Limits that have no measurement yet read -1. Periods are kept only for
 * recurrent work (a recurrence period that is not negative): each one is the
 * pause from the end of an execution to the start of the next.
 */
class UTILSLIB_EXPORT DPerformanceItem : public QObject
{
    Q_OBJECT

public:
    DPerformanceItem(
        const QString &trackerName, quint64 id, const QString &label, int recurrenceMs, QObject *parent = nullptr);

    QString trackerName() const { return m_trackerName; }
    quint64 id() const { return m_id; }
    QString label() const { return m_label; }
    int recurrenceMs() const { return m_recurrenceMs; }
    bool isRecurrent() const { return m_recurrenceMs >= 0; }

    //! The number of finished executions of recurrent work.
    qint64 count() const { return m_count; }
    qint64 minDurationMs() const { return m_minDurationMs; }
    qint64 maxDurationMs() const { return m_maxDurationMs; }
    qint64 minPeriodMs() const { return m_minPeriodMs; }
    qint64 maxPeriodMs() const { return m_maxPeriodMs; }

    //! An execution begins.
    void start();
    //! The execution that start() began has ended; without a start no duration is taken.
    void track();

private:
    QString m_trackerName;
    quint64 m_id;
    QString m_label;
    int m_recurrenceMs;
    QElapsedTimer m_timer;
    qint64 m_lastStartMs = 0;
    qint64 m_lastTrackMs = 0;
    qint64 m_count = 0;
    qint64 m_minDurationMs = -1;
    qint64 m_maxDurationMs = -1;
    qint64 m_minPeriodMs = -1;
    qint64 m_maxPeriodMs = -1;
};

/*!
 * Measures repeated executions of identified work, such as the orders of a
 * worker's queue: for each id the shortest and longest execution and, for
 * recurrent work, the shortest and longest pause between executions.
 *
 * The owner calls add() when work is queued, start() and track() around each
 * execution, and remove() or clear() when it leaves. Calls for an id without
 * an item are ignored. The tracker has no lock: it is called from one thread
 * at a time, and it writes no log line.
 */
class UTILSLIB_EXPORT DPerformanceTracker : public QObject
{
    Q_OBJECT

public:
    explicit DPerformanceTracker(const QString &name, QObject *parent = nullptr);
    ~DPerformanceTracker() override;

    QString name() const { return m_name; }

    //! Tracks \a id; an id that is tracked already keeps its item and statistics.
    void add(quint64 id, const QString &label, int recurrenceMs);
    void start(quint64 id);
    //! Ends the execution of \a id; \a text tells how it ended and is not kept.
    void track(quint64 id, const QString &text);
    void remove(quint64 id);
    void clear();

    //! The statistics of \a id, or null when it is not tracked.
    const DPerformanceItem *item(quint64 id) const { return m_items.value(id); }
    int size() const { return m_items.size(); }

private:
    QString m_name;
    QMap<quint64, DPerformanceItem *> m_items;
};
