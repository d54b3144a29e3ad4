#include "d_performance_profiler.h"

#include <utilities/io/d_utilities_files.h>

#include <QDateTime>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

Q_GLOBAL_STATIC(DPerformanceProfiler, s_profiler)

DPerformanceProfiler::DPerformanceProfiler(QObject *parent)
    : QObject(parent)
{
}

DPerformanceProfiler *DPerformanceProfiler::getInstance()
{
    return s_profiler();
}

QString DPerformanceProfiler::profilerKey(const QString &name)
{
    return QStringLiteral("%1_[Thread:%2]")
        .arg(name, QString::number(reinterpret_cast<quintptr>(QThread::currentThread()), 16));
}

void DPerformanceProfiler::recordCall(const QString &name, qint64 elapsedMs)
{
    QMutexLocker locker(&m_mutex);
    recordLocked(profilerKey(name), elapsedMs, QThread::currentThread());
}

void DPerformanceProfiler::recordLocked(const QString &key, qint64 elapsedMs, QThread *thread)
{
    CallStats &stats = m_calls[key];
    stats.totalMs += elapsedMs;
    stats.thread = thread;
    stats.minMs = qMin(stats.minMs, elapsedMs);
    ++stats.count;
    stats.maxMs = qMax(stats.maxMs, elapsedMs);
}

DPerformanceProfiler::CallStats DPerformanceProfiler::getCallStats(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    return m_calls.value(profilerKey(name));
}

bool DPerformanceProfiler::isAsyncOperationRunning(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    return m_operations.contains(profilerKey(name));
}

void DPerformanceProfiler::startAsyncOperation(const QString &name, const char *file, int line)
{
    Q_UNUSED(file)
    Q_UNUSED(line)
    QMutexLocker locker(&m_mutex);
    const QString key = profilerKey(name);
    if (m_operations.contains(key))
        return;

    AsyncOperation &operation = m_operations[key];
    operation.timer.start();
    operation.thread = QThread::currentThread();
    operation.milestoneNames = QStringList(QStringLiteral("START"));
    operation.milestoneTimes = { operation.timer.elapsed() };
}

void DPerformanceProfiler::addMilestone(const QString &name, const QString &milestone, const char *file, int line)
{
    Q_UNUSED(file)
    Q_UNUSED(line)
    QMutexLocker locker(&m_mutex);
    const auto operation = m_operations.find(profilerKey(name));
    if (operation == m_operations.end())
        return;
    operation->milestoneNames.append(milestone);
    operation->milestoneTimes.append(operation->timer.elapsed());
}

void DPerformanceProfiler::endAsyncOperation(const QString &name, const char *file, int line)
{
    Q_UNUSED(file)
    Q_UNUSED(line)
    QMutexLocker locker(&m_mutex);
    const QString key = profilerKey(name);
    const auto operation = m_operations.find(key);
    if (operation == m_operations.end())
        return;

    const qint64 elapsed = operation->timer.elapsed();
    operation->milestoneNames.append(QStringLiteral("END"));
    operation->milestoneTimes.append(elapsed);
    recordLocked(key + QStringLiteral("_ASYNC"), elapsed, operation->thread);
    m_operations.erase(operation);
}

void DPerformanceProfiler::clear()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
    m_operations.clear();
}

void DPerformanceProfiler::saveReport(const QString &filePath) const
{
    QMutexLocker locker(&m_mutex);
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;

    QTextStream out(&file);
    out << "Performance Report - " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n"
        << "============================================\n\n"
        << "=== Synchronous Operations ===\n\n";

    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
        const CallStats &stats = it.value();
        const double average = stats.count > 0 ? double(stats.totalMs) / stats.count : 0.0;
        out << "Function: " << it.key() << "\n"
            << "  Call Count: " << stats.count << "\n"
            << "  Average Time: " << QString::number(average, 'f', 2) << " ms\n"
            << "  Min Time: " << stats.minMs << " ms\n"
            << "  Max Time: " << stats.maxMs << " ms\n"
            << "  Total Time: " << stats.totalMs << " ms\n\n";
    }

    if (!m_operations.isEmpty()) {
        out << "=== Active Asynchronous Operations ===\n\n";
        for (auto it = m_operations.cbegin(); it != m_operations.cend(); ++it) {
            const AsyncOperation &operation = it.value();
            out << "Operation: " << it.key() << "\n"
                << "  Status: RUNNING\n"
                << "  Current Duration: " << operation.timer.elapsed() << " ms\n"
                << "  Milestones:\n";
            qint64 previous = 0;
            for (int i = 0; i < operation.milestoneNames.size(); ++i) {
                const qint64 time = operation.milestoneTimes.at(i);
                // One pass, so that a "%1" in a milestone name stays as written.
                out << QStringLiteral("    %1: %2ms (+%3ms)\n")
                           .arg(
                               operation.milestoneNames.at(i), QString::number(time), QString::number(time - previous));
                previous = time;
            }
            out << "\n";
        }
    }

    out.flush();
    commitSaveFile(file);
}

ScopedTimer::ScopedTimer(const QString &name, const char *file, int line)
    : m_name(name)
{
    Q_UNUSED(file)
    Q_UNUSED(line)
    m_timer.start();
}

ScopedTimer::~ScopedTimer()
{
    // A timer of a thread that outlives the process-wide profiler at exit has
    // nowhere to report to.
    if (DPerformanceProfiler *profiler = DPerformanceProfiler::getInstance())
        profiler->recordCall(m_name, m_timer.elapsed());
}
