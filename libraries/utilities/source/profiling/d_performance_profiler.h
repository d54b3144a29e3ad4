#pragma once

// Internal to the utilities library: this header is not installed with the
// public ones. The classes are exported only so that the library's own tests
// can reach them.

#include <utilities/utilslib_global.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <limits>

class QThread;

/*!
 * The process-wide profiler of named calls and named asynchronous operations.
 *
 * Every name is kept per thread: its key is "name_[Thread:address]", so the
 * same name used on two threads gives two entries, and an asynchronous
 * operation is continued and ended on the thread that started it. Every
 * operation holds the profiler's one lock for its whole run.
 */
class UTILSLIB_EXPORT DPerformanceProfiler : public QObject
{
    Q_OBJECT

public:
    struct CallStats
    {
        qint64 totalMs = 0;
        qint64 minMs = std::numeric_limits<qint64>::max();
        qint64 maxMs = 0;
        int count = 0;
        //! The thread that recorded last; for an asynchronous result, the thread that started it.
        QThread *thread = nullptr;
    };

    //! A profiler of its own; components use the process-wide one of getInstance().
    explicit DPerformanceProfiler(QObject *parent = nullptr);

    //! The profiler, created on first use and destroyed at process exit.
    static DPerformanceProfiler *getInstance();

    //! The key of \a name on the calling thread.
    static QString profilerKey(const QString &name);

    void recordCall(const QString &name, qint64 elapsedMs);
    //! The statistics of \a name on the calling thread; initial values when it has none.
    CallStats getCallStats(const QString &name) const;

    bool isAsyncOperationRunning(const QString &name) const;
    //! Starts the operation \a name with the milestone "START"; one that is running goes on untouched.
    void startAsyncOperation(const QString &name, const char *file, int line);
    void addMilestone(const QString &name, const QString &milestone, const char *file, int line);
    //! Ends the operation with the milestone "END" and records its duration under its key + "_ASYNC".
    void endAsyncOperation(const QString &name, const char *file, int line);

    void clear();

    /*!
     * Writes the text report to \a filePath, replacing the file: the call
     * statistics, then the asynchronous operations that are still running. A
     * file that cannot be written is left as it was, without a message.
     */
    void saveReport(const QString &filePath) const;

private:
    struct AsyncOperation
    {
        QElapsedTimer timer;
        QStringList milestoneNames;
        QList<qint64> milestoneTimes;
        QThread *thread = nullptr;
    };

    void recordLocked(const QString &key, qint64 elapsedMs, QThread *thread);

    mutable QMutex m_mutex;
    QHash<QString, CallStats> m_calls;
    QHash<QString, AsyncOperation> m_operations;
};

/*!
 * Times the scope it lives in and records it with the profiler under its name
 * when it is destroyed, on the destroying thread.
 */
class UTILSLIB_EXPORT ScopedTimer : public QObject
{
    Q_OBJECT

public:
    ScopedTimer(const QString &name, const char *file, int line);
    ~ScopedTimer() override;

private:
    QElapsedTimer m_timer;
    QString m_name;
};
