#include "log_capture.h"

#include <QAtomicPointer>
#include <QMutexLocker>

namespace StationTest {

namespace {
QAtomicPointer<LogCapture> s_active;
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
    const int tab = text.lastIndexOf(QStringLiteral(";\t"));
    return (tab < 0 ? text : text.mid(tab + 2)).trimmed();
}

LogCapture::LogCapture(bool forward)
    : m_forward(forward)
{
    s_active.storeRelease(this);
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_active.testAndSetOrdered(this, nullptr);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogCapture *capture = s_active.loadAcquire();
    if (!capture)
        return;
    {
        QMutexLocker locker(&capture->m_mutex);
        capture->m_lines.append({type, text});
    }
    if (capture->m_forward && capture->m_previous)
        capture->m_previous(type, context, text);
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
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
