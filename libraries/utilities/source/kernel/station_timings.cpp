#include <utilities/kernel/station_timings.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

struct Table
{
    QMutex mutex;
    QHash<QByteArray, int> values;
    // How many overrides live: while none does, readers skip the lock.
    std::atomic<int> overrides { 0 };
};

Table &table()
{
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
    return t.values.value(QByteArray::fromRawData(name, int(qstrlen(name))), defaultValue);
}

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
