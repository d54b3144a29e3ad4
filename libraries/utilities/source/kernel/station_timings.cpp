/*
 * Lets named waits be replaced, for the whole process through an environment variable or for a
 * scope through an Override. value() looks the name up in one shared table and falls back to the
 * caller's default. An Override writes its entries on construction and puts the earlier state back
 * on destruction.
 */
#include <utilities/kernel/station_timings.h>

#include <QHash>
#include <QList>
#include <QtGlobal>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

//! The waits a process was started with: "STATION_TIMINGS", as "<name>=<value>,…".
QHash<QByteArray, int> startValues()
{
    QHash<QByteArray, int> values;
    const QByteArray text = qgetenv("STATION_TIMINGS");
    for (const QByteArray &item : text.split(',')) {
        const QByteArray entry = item.trimmed();
        if (entry.isEmpty())
            continue;
        const int equals = entry.indexOf('=');
        const QByteArray name = entry.left(equals).trimmed();
        bool ok = false;
        // Without a name before "=" the flag stays false and the entry is dropped with a warning:
        // "a=200,=5,b=x" keeps only a. Zero is accepted, and a repeated name takes its last value.
        const int value = equals > 0 ? entry.mid(equals + 1).trimmed().toInt(&ok) : -1;
        if (!ok || value < 0 || name.isEmpty()) {
            qWarning("STATION_TIMINGS: \"%s\" is no <name>=<milliseconds>, left out", entry.constData());
            continue;
        }
        values.insert(name, value);
    }
    return values;
}

struct Table
{
    Table()
        : values(startValues())
        // The process's own values stand for good, as an override that never ends.
        , overrides(values.isEmpty() ? 0 : 1)
    {
    }

    QMutex mutex;
    QHash<QByteArray, int> values;
    // How many overrides live: while none does, readers skip the lock.
    std::atomic<int> overrides;
};

Table &table()
{
    // Built at first use, so later changes of the environment have no effect.
    static Table instance;
    return instance;
}

} // namespace

int StationTimings::value(const char *name, int defaultValue)
{
    Table &t = table();
    if (t.overrides.load(std::memory_order_acquire) == 0)
        return defaultValue;
    QMutexLocker locker(&t.mutex);
    // Wraps the name without copying it; the key serves this lookup only and is not stored.
    return t.values.value(QByteArray::fromRawData(name, int(qstrlen(name))), defaultValue);
}

// Overrides of the same name must end in reverse order of their creation, as each restores what it
// found.
StationTimings::Override::Override(Entries entries)
{
    Table &t = table();
    QMutexLocker locker(&t.mutex);
    m_previous.reserve(int(entries.size()));
    for (const Entry &entry : entries) {
        const auto found = t.values.constFind(entry.name);
        const bool present = found != t.values.constEnd();
        m_previous.append({ entry.name, present, present ? found.value() : 0 });
        t.values.insert(entry.name, entry.value);
    }
    t.overrides.fetch_add(1, std::memory_order_release);
}

StationTimings::Override::~Override()
{
    Table &t = table();
    QMutexLocker locker(&t.mutex);
    // Backwards, so that a name given twice ends on what it had before.
    for (int i = m_previous.size() - 1; i >= 0; --i) {
        const Previous &previous = m_previous.at(i);
        if (previous.present)
            t.values.insert(previous.name, previous.value);
        else
            t.values.remove(previous.name);
    }
    t.overrides.fetch_sub(1, std::memory_order_release);
}
