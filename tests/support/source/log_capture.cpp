/*
 * Collects what is logged through Qt while a capture object lives. The installed handler is a
 * static function, so it finds the capture through s_active. s_activeLock guards that pointer and
 * each capture's m_mutex its lines; the handler takes them in that order, while the readers need
 * only m_mutex.
 */
#include <test_support/log_capture.h>

#include <QMutex>
#include <QMutexLocker>

namespace StationTest {

namespace {
// Guards the active capture: a line logged on another thread must be
// appended before the capture it found can be destroyed.
QMutex s_activeLock;
LogCapture *s_active = nullptr;
}

QStringList LogCapture::Line::items() const
{
    QStringList result;
    const QStringList parts = text.split(QStringLiteral(";\t"));
    result.reserve(parts.size());
    for (const QString &part : parts)
        result << part.trimmed();
    return result;
}

QString LogCapture::Line::message() const
{
    // The message is what follows the last separator: "a;\tb;\tready" gives "ready". Text without
    // a separator is returned whole.
    const int tab = text.lastIndexOf(QStringLiteral(";\t"));
    return (tab < 0 ? text : text.mid(tab + 2)).trimmed();
}

LogCapture::LogCapture(bool forward)
    : m_forward(forward)
{
    // Held across both steps, so that a line logged on another thread in between waits until
    // m_previous is set.
    QMutexLocker active(&s_activeLock);
    s_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    QMutexLocker active(&s_activeLock);
    qInstallMessageHandler(m_previous);
    if (s_active == this)
        s_active = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler forwardTo = nullptr;
    {
        QMutexLocker active(&s_activeLock);
        LogCapture *capture = s_active;
        if (!capture)
            return;
        {
            QMutexLocker locker(&capture->m_mutex);
            capture->m_lines.append({type, text});
        }
        // Copied while the lock is held, as the capture may be gone by the time the line is
        // forwarded.
        if (capture->m_forward)
            forwardTo = capture->m_previous;
    }
    // Outside the lock: the previous handler may log again.
    if (forwardTo)
        forwardTo(type, context, text);
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
    // Returns a copy, which later log lines don't change.
    return m_lines;
}

QList<LogCapture::Line> LogCapture::linesContaining(const QString &needle) const
{
    QList<Line> result;
    QMutexLocker locker(&m_mutex);
    for (const Line &line : m_lines) {
        if (line.text.contains(needle))
            result.append(line);
    }
    return result;
}

int LogCapture::count(const QString &needle) const
{
    return linesContaining(needle).size();
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_lines.clear();
}

} // namespace StationTest
