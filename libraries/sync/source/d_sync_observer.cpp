#include "d_sync_observer.h"

#include <QMutexLocker>

DSyncObserver::DSyncObserver(int syncIntervalMs, QObject *parent)
    : QObject(parent)
    , m_watcher(this)
    , m_periodicTimer(this)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DSyncObserver::onDirectoryChanged);
    m_periodicTimer.setInterval(syncIntervalMs);
    connect(&m_periodicTimer, &QTimer::timeout, this, &DSyncObserver::onPeriodicSyncTimerExpired);
}

DSyncObserver::~DSyncObserver()
{
    for (QTimer *timer : qAsConst(m_debounceTimers)) {
        timer->stop();
        delete timer;
    }
    m_debounceTimers.clear();
    m_periodicTimer.stop();
}

void DSyncObserver::addDirectoryToWatch(int directoryId, const QString &localDirPath)
{
    QMutexLocker locker(&m_mutex);
    if (!m_watcher.addPath(localDirPath)) {
        emit errorOccurred(QStringLiteral("Failed to add directory to watch: '") + localDirPath + QStringLiteral("'"));
        return;
    }
    m_watchedDirs.insert(localDirPath, directoryId);
}

void DSyncObserver::removeDirectoryFromWatch(int directoryId, const QString &localDirPath)
{
    Q_UNUSED(directoryId)
    QMutexLocker locker(&m_mutex);
    if (m_watcher.removePath(localDirPath))
        m_watchedDirs.remove(localDirPath);
    // Deleted at once, not later: a timer already due must not fire the cancelled burst.
    if (QTimer *timer = m_debounceTimers.take(localDirPath)) {
        timer->stop();
        delete timer;
    }
}

void DSyncObserver::startPeriodicSync(int interval)
{
    QMutexLocker locker(&m_mutex);
    if (interval > 0)
        m_periodicTimer.setInterval(interval);
    if (!m_periodicTimer.isActive())
        m_periodicTimer.start();
}

void DSyncObserver::stopPeriodicSync()
{
    QMutexLocker locker(&m_mutex);
    if (m_periodicTimer.isActive())
        m_periodicTimer.stop();
}

void DSyncObserver::startObserving()
{
    QMutexLocker locker(&m_mutex);
    if (!m_periodicTimer.isActive())
        m_periodicTimer.start();
}

void DSyncObserver::onDirectoryChanged(const QString &dirPath)
{
    QMutexLocker locker(&m_mutex);
    if (QTimer *pending = m_debounceTimers.value(dirPath)) {
        pending->start();
        return;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // A coarse timer may fire a few per cent early; the quiet period is a promise.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(debounceInterval());
    connect(timer, &QTimer::timeout, this, &DSyncObserver::onDebounceTimerExpired);
    m_debounceTimers.insert(dirPath, timer);
    timer->start();
}

void DSyncObserver::onDebounceTimerExpired()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    QString path;
    bool found = false;
    for (auto it = m_debounceTimers.begin(); it != m_debounceTimers.end(); ++it) {
        if (it.value() == timer) {
            path = it.key();
            m_debounceTimers.erase(it);
            found = true;
            break;
        }
    }
    timer->deleteLater();
    // A timer that left the table was cancelled; its burst is over without a signal.
    if (!found)
        return;

    const auto watched = m_watchedDirs.constFind(path);
    if (watched != m_watchedDirs.constEnd() && watched.value() >= 0)
        emit directoryChanged(watched.value());
    else
        emit errorOccurred(QStringLiteral("Unknown directory ID for path: '") + path + QStringLiteral("'"));
}

void DSyncObserver::onPeriodicSyncTimerExpired()
{
    emit periodicSyncNeeded();
}
