/*
 * Keeps the emissions of watched signals in one list, in the order they were logged, and answers
 * queries by name by walking through that list, with empty results for a name not found.
 */
#include "signal_log.h"

#include <test_support/wait_helpers.h>

#include <QStringList>

namespace StationTest {

QList<QVariantList> SignalLog::emissions(const QString &name) const
{
    QList<QVariantList> result;
    for (const Entry &entry : m_entries) {
        if (entry.signal == name)
            result << entry.arguments;
    }
    return result;
}

QVariantList SignalLog::last(const QString &name) const
{
    const QList<QVariantList> all = emissions(name);
    return all.isEmpty() ? QVariantList() : all.last();
}

int SignalLog::count(const QString &name) const
{
    return emissions(name).size();
}

QStringList SignalLog::names() const
{
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.signal;
    return result;
}

void SignalLog::releaseArguments(const QStringList &names, const QVariant &first)
{
    for (Entry &entry : m_entries) {
        // The entry stays and shrinks to its first argument, so counts and order do not change:
        // {id, element, true} becomes {id}. Entries of one argument have nothing to release.
        if (entry.arguments.size() > 1 && names.contains(entry.signal) && entry.arguments.first() == first)
            entry.arguments = QVariantList { first };
    }
}

bool SignalLog::waitFor(const QString &name, int count, int timeoutMs) const
{
    // The count is a total over the whole log, so callers waiting for a new emission add 1 to the
    // count they took before.
    return waitUntil([this, name, count] { return this->count(name) >= count; }, timeoutMs);
}

} // namespace StationTest
