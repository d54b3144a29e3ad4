#pragma once

#include <trace/tracelib_global.h>

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

class ILogEmitter;

/*!
 * A log file writer on a thread of its own.
 *
 * Records arrive through writeLog() (in practice from the emitter's
 * sendLogMessage() signal, as queued calls) and are written in batches:
 * every record queued before the writer gets to run goes into one rewrite
 * of the file, made through a save file, so that a reader never sees a
 * half-written file. Each record is written as UTF-8 followed by a line
 * feed. logWritten() follows every committed batch.
 *
 * When the file has reached its maximum size it is renamed to
 * "<path>_<UTC yyyyMMddhhmmss>.bak" before the batch and a new file is
 * begun; of those ".bak" copies at most maxBackupCount() are kept, the
 * oldest going first.
 *
 * Failures are reported on errorOccurred() with these texts, and the
 * writer carries on with the next batch:
 * - "Failed to create log directory: <absolute directory>" (once, after construction)
 * - "Log file is not writable: <path>" (once, after construction)
 * - "Failed to read log file: <path>" (the batch stays queued, the file unchanged)
 * - "Failed to open log file: <path>" (the batch stays queued)
 * - "Failed to write previous data to file: <path>: <written> / <expected>"
 * - "Failed to write all data line to file: <path>: <written> / <expected>"
 * - "Failed to write logs to file: <path>" (the batch is lost, the file unchanged)
 */
class TRACELIB_EXPORT LogFileManager : public QObject
{
    Q_OBJECT

public:
    //! How many ".bak" copies a writer keeps when nothing else is set.
    static constexpr int c_defaultMaxBackupCount = 10;

    /*!
     * Builds a writer for \a filePath on a new thread and starts it.
     * The thread quits when \a owner is destroyed, and the writer is deleted
     * on its thread once that has finished. With an \a emitter, its
     * sendLogMessage() feeds writeLog() and errorOccurred() goes to its
     * onErrorOccurred(). A \a maxBackupCount below 1 keeps the default.
     * Returns null, building nothing, when \a filePath is empty.
     */
    static LogFileManager *create(QObject *owner, const QString &filePath, qint64 maxSize, ILogEmitter *emitter,
                                  int maxBackupCount = c_defaultMaxBackupCount);

    /*!
     * Checks that the directory of \a filePath exists (creating it) and that
     * an existing file may be written; a failure is reported on
     * errorOccurred() once control returns to the event loop, so that the
     * caller can connect first.
     */
    LogFileManager(const QString &filePath, qint64 maxSize, int maxBackupCount = c_defaultMaxBackupCount);
    ~LogFileManager() override;

    QString filePath() const { return m_filePath; }
    qint64 maxSize() const { return m_maxSize; }
    int maxBackupCount() const { return m_maxBackupCount; }
    //! The thread create() made for the writer; null for a writer built otherwise.
    QThread *workerThread() const { return m_workerThread; }

    /*!
     * Writes every record that reached the writer before this call, then
     * ends its thread. May be called from any thread; returns at once.
     */
    void finish();

signals:
    //! A batch was written and committed.
    void logWritten();
    void errorOccurred(const QString &error);
    //! Records are waiting to be written.
    void sigQueueLoaded();

private slots:
    void handleThreadFinished();
    void writeLog(const QString &logMessage);
    void processQueue();

private:
    void rotateIfFull(bool *rotated);
    void removeOldBackups();

    const QString m_filePath;
    const qint64 m_maxSize;
    const int m_maxBackupCount;
    QMutex m_queueMutex;
    QStringList m_queue;
    QPointer<QThread> m_workerThread;
};
