#include <utilities/ui/date_time.h>

#include <QLocale>

namespace {

constexpr int c_tickMs = 1000;
constexpr int c_maxUtcOffsetMinutes = 12 * 60;

DateTime::ClockFunction &clockFunction()
{
    static DateTime::ClockFunction s_clock;
    return s_clock;
}

} // namespace

DateTime::DateTime(QObject *parent)
    : QObject(parent)
    , m_timer(this)
{
    m_timer.setSingleShot(false);
    m_timer.setInterval(c_tickMs);
    connect(&m_timer, &QTimer::timeout, this, &DateTime::updateDateTime);
    m_timer.start();
}

void DateTime::setClockFunction(ClockFunction clock)
{
    clockFunction() = std::move(clock);
}

QDateTime DateTime::current() const
{
    const ClockFunction &now = clockFunction();
    return now ? now() : QDateTime::currentDateTime();
}

QString DateTime::getLocalDateTime(const QString &format) const
{
    return QLocale::system().toString(current(), format);
}

QString DateTime::hours() const
{
    if (m_24hFormat)
        return getLocalDateTime(QStringLiteral("hh"));
    // With an am/pm marker in the format, "hh" runs from 01 to 12.
    return getLocalDateTime(QStringLiteral("hh ap")).left(2);
}

QString DateTime::minutes() const
{
    return getLocalDateTime(m_24hFormat ? QStringLiteral("mm") : QStringLiteral("mm ap"));
}

bool DateTime::pairSecond() const
{
    return current().time().second() % 2 == 0;
}

void DateTime::setUtcOffset(int minutes)
{
    if (minutes < -c_maxUtcOffsetMinutes || minutes > c_maxUtcOffsetMinutes || minutes == m_utcOffset)
        return;
    m_utcOffset = minutes;
    emit utcOffsetChanged();
}

void DateTime::set24hFormat(bool enabled)
{
    m_24hFormat = enabled;
}

void DateTime::updateDateTime()
{
    emit timeChanged();
}
