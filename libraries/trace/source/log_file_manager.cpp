/*
 * Collects log lines in a mutex-guarded queue and writes them to a file on a worker thread of its
 * own. writeLog() appends a line and signals processQueue(), which rewrites the file with its old
 * content plus the whole queue. A file that has reached the size limit is first renamed to a
 * time-stamped backup, and surplus backups are deleted. The manager and its thread end together,
 * whether through finish(), the owner's destruction or direct deletion.
 */
#include <trace/log_file_manager.h>

#include <utilities/io/d_utilities_files.h>
#include <trace/i_log_emitter.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

// Returns null for an empty path. The manager gets no parent, since moveToThread() refuses an
// object that has one; its lifetime hangs on the thread instead.
LogFileManager *LogFileManager::create(QObject *owner, const QString &filePath, qint64 maxSize, ILogEmitter *emitter,
                                       int maxBackupCount)
{
    if (filePath.isEmpty())
        return nullptr;

    auto *thread = new QThread;
    auto *manager = new LogFileManager(filePath, maxSize, maxBackupCount);
    manager->m_workerThread = thread;
    thread->setObjectName(QStringLiteral("LogFileManager_Thread"));
    manager->moveToThread(thread);

    connect(thread, &QThread::started, manager, &LogFileManager::processQueue);
    connect(thread, &QThread::finished, manager, &LogFileManager::handleThreadFinished);
    if (owner)
        connect(owner, &QObject::destroyed, thread, &QThread::quit);
    if (emitter) {
        connect(emitter, &ILogEmitter::sendLogMessage, manager, &LogFileManager::writeLog);
        connect(manager, &LogFileManager::errorOccurred, emitter, &ILogEmitter::onErrorOccurred);
    }
    // Started only after the connections are made, so that started() reaches processQueue() and
    // picks up lines queued in the meantime.
    thread->start(QThread::InheritPriority);
    return manager;
}

LogFileManager::LogFileManager(const QString &filePath, qint64 maxSize, int maxBackupCount)
    : m_filePath(filePath)
    , m_maxSize(maxSize)
    , m_maxBackupCount(maxBackupCount >= 1 ? maxBackupCount : c_defaultMaxBackupCount)
{
    QString error;
    const QFileInfo file(m_filePath);
    const QString directory = file.absolutePath();
    if (!QDir().mkpath(directory))
        error = QStringLiteral("Failed to create log directory: ") + directory;
    // The owner-write bit itself: a root process would be allowed to write
    // anyway, and the station must not come to rely on that.
    if (error.isEmpty() && file.exists() && !file.permission(QFileDevice::WriteOwner))
        error = QStringLiteral("Log file is not writable: ") + m_filePath;

    connect(this, &LogFileManager::sigQueueLoaded, this, &LogFileManager::processQueue, Qt::QueuedConnection);

    if (!error.isEmpty()) {
        // After the caller has made its connections.
        QTimer::singleShot(0, this, [this, error] { emit errorOccurred(error); });
    }
}

LogFileManager::~LogFileManager()
{
    QThread *thread = m_workerThread;
    if (!thread)
        return;
    // Deleted by its user: the thread's end must not delete it a second time.
    disconnect(thread, &QThread::finished, this, &LogFileManager::handleThreadFinished);
    thread->quit();
    // A thread cannot wait for its own end, so only a deletion from another thread waits here.
    if (QThread::currentThread() != thread)
        thread->wait();
    // Here during the thread's own end, the thread object waits for that end
    // before it goes; it lives on its creator's thread, which deletes it.
    thread->deleteLater();
}

void LogFileManager::finish()
{
    // Queued behind the writeLog() calls already posted to this object, so their lines are written
    // before the thread quits.
    QMetaObject::invokeMethod(
        this,
        [this] {
            processQueue();
            thread()->quit();
        },
        Qt::QueuedConnection);
}

void LogFileManager::handleThreadFinished()
{
    deleteLater();
}

void LogFileManager::writeLog(const QString &logMessage)
{
    QMutexLocker locker(&m_queueMutex);
    m_queue.append(logMessage);
    // The queue is still locked here; the queued connection lets processQueue() take the lock
    // later instead of inside this call.
    emit sigQueueLoaded();
}

void LogFileManager::processQueue()
{
    // One run drains the queue, so the runs signalled for the other lines find it empty and
    // return. The early returns on a failed read or open leave the lines queued for the next run.
    QMutexLocker locker(&m_queueMutex);
    if (m_queue.isEmpty())
        return;

    bool rotated = false;
    rotateIfFull(&rotated);

    QByteArray previous;
    QFile current(m_filePath);
    if (!rotated && current.exists()) {
        // Rewriting a file that could not be read would lose its content.
        if (!current.open(QIODevice::ReadOnly)) {
            emit errorOccurred(QStringLiteral("Failed to read log file: ") + m_filePath);
            return;
        }
        previous = current.readAll();
        current.close();
    }

    // QSaveFile writes to a temporary file, so the existing log stays intact until the commit
    // replaces it.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        emit errorOccurred(QStringLiteral("Failed to open log file: ") + m_filePath);
        return;
    }

    const qint64 previousWritten = file.write(previous);
    if (previousWritten != previous.size()) {
        emit errorOccurred(QStringLiteral("Failed to write previous data to file: %1: %2 / %3")
                               .arg(m_filePath, QString::number(previousWritten), QString::number(previous.size())));
    }
    while (!m_queue.isEmpty()) {
        // Sizes are compared in UTF-8 bytes, not characters: "é" is one character but two bytes.
        const QByteArray record = m_queue.takeFirst().toUtf8();
        const qint64 written = file.write(record);
        if (written == record.size()) {
            file.write("\n", 1);
        } else {
            emit errorOccurred(QStringLiteral("Failed to write all data line to file: %1: %2 / %3")
                                   .arg(m_filePath, QString::number(written), QString::number(record.size())));
        }
    }

    if (commitSaveFile(file))
        emit logWritten();
    else
        emit errorOccurred(QStringLiteral("Failed to write logs to file: ") + m_filePath);
}

// The size is checked before the batch is added, so a file can outgrow the limit until the next
// run: with a limit of 1000, 999 bytes still take the batch, 1000 rotate.
void LogFileManager::rotateIfFull(bool *rotated)
{
    const QFileInfo file(m_filePath);
    if (!file.exists() || file.size() < m_maxSize)
        return;
    const QString backup = m_filePath + QLatin1Char('_')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".bak");
    // A backup of the same second already there: the file is kept and grows.
    *rotated = QFile::rename(m_filePath, backup);
    if (*rotated)
        removeOldBackups();
}

void LogFileManager::removeOldBackups()
{
    const QFileInfo file(m_filePath);
    // Escaping keeps the dot of "app.log" literal; otherwise backups of a file named "appxlog"
    // would match and be deleted too.
    const QRegularExpression backupName(
        QStringLiteral("^%1_\\d{14}\\.bak$").arg(QRegularExpression::escape(file.fileName())));
    QDir directory = file.absoluteDir();
    QStringList backups;
    // Sorted by name, the oldest backup comes first: with five backups and a limit of three, the
    // first two are removed.
    const QStringList names = directory.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (backupName.match(name).hasMatch())
            backups.append(name);
    }
    // The UTC stamps sort like the times they stand for.
    while (backups.size() > m_maxBackupCount)
        directory.remove(backups.takeFirst());
}
