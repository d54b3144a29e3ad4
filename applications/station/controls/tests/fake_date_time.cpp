/*
 * Formats one stored date-time into the strings a clock display binds to; set() replaces it, and a
 * single timeChanged() refreshes every property derived from it.
 */
#include <station/controls/tests/fake_date_time.h>

namespace StationQmlTest {

FakeDateTime::FakeDateTime(QObject *parent)
    : QObject(parent)
    , m_current(QDate(2026, 1, 2), QTime(3, 4, 6))
{
}

QString FakeDateTime::currentDate() const
{
    return m_current.toString(QStringLiteral("dd/MM/yyyy"));
}

QString FakeDateTime::currentTime() const
{
    return m_current.toString(QStringLiteral("hh:mm:ss"));
}

QString FakeDateTime::hours() const
{
    return m_current.toString(QStringLiteral("hh"));
}

QString FakeDateTime::minutes() const
{
    return m_current.toString(QStringLiteral("mm"));
}

bool FakeDateTime::pairSecond() const
{
    // The starting time ends in second 6, so this is true at first.
    return m_current.time().second() % 2 == 0;
}

void FakeDateTime::set(const QDateTime &current)
{
    m_current = current;
    emit timeChanged();
}

} // namespace StationQmlTest
