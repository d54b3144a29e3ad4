#include <utilities/storage/directory.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/storage/directories_access_mutex.h>
#include <utilities/storage/directory_checker_thread.h>

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <new>

Directory::Directory(int checkIntervalMs, const QString &remoteSource, QObject *parent)
    : QObject(parent)
    , m_remoteSource(remoteSource)
    , m_checkTimer(new QTimer(this))
    , m_checkTimeout(new QTimer(this))
    , m_watcher(new QFileSystemWatcher(this))
{
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(checkIntervalMs);
    // One timer restarted by every threaded check: a time-out armed for an
    // earlier check must never cut a later one short.
    m_checkTimeout->setSingleShot(true);

    connect(m_checkTimer, &QTimer::timeout, this, &Directory::sltCheckDirectoryMounted);
    connect(m_checkTimeout, &QTimer::timeout, this, &Directory::sltCheckTaskCompletion);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Directory::sltwatcherDirChanged);
    connect(DirectoriesAccessMutex::instance(), &DirectoriesAccessMutex::allowCheck, this,
        &Directory::sltwatcherDirChanged, Qt::QueuedConnection);
}

Directory::~Directory()
{
    // A check abandoned here would otherwise keep the process-wide slot,
    // and every later mount check of the process would be refused.
    releaseCheckSlot();
    // A running checker is left to end on its own: it is most likely stuck
    // in the file system, where cancelling it could only strike later, at
    // an arbitrary point inside Qt.
    releaseCheckerThread();
}

void Directory::setCheckEnabled(bool enabled)
{
    m_checkEnabled = enabled;
}

int Directory::checkTimeoutMs()
{
    const int timeoutMs = CheckTimeoutTiming.ms();
    return timeoutMs > 0 ? timeoutMs : DefaultCheckTimeoutMs;
}

void Directory::setPath(const QString &path)
{
    if (path != m_path) {
        m_checkTimer->stop();
        setIsMounted(false);
        const QStringList watched = m_watcher->directories();
        if (!watched.isEmpty())
            m_watcher->removePaths(watched);
        releaseCheckerThread();
        m_path = path;
    }
    sltCheckDirectoryMounted();
}

void Directory::sltwatcherDirChanged(const QString &path)
{
    if (path == m_path)
        sltCheckDirectoryMounted();
}

void Directory::sltCheckDirectoryMounted()
{
    // A refused check is not rescheduled: the arbiter announces this path
    // once the slot is free.
    if (!DirectoriesAccessMutex::instance()->canCheck(m_path))
        return;
    m_holdsCheckSlot = true;

    if (m_remoteSource.isEmpty())
        setIsMounted(QFileInfo(m_path).exists());
    else if (!m_checkEnabled)
        releaseCheckSlot();
    else
        startThreadedCheck();
    m_checkTimer->start();
}

void Directory::startThreadedCheck()
{
    // A thread that has delivered its result may not have ended yet, and
    // start() would then do nothing; such a thread is let go like any other.
    if (m_checkerThread && m_checkerThread->isRunning())
        releaseCheckerThread();

    if (!m_checkerThread) {
        m_checkerThread = new (std::nothrow) DirectoryCheckerThread(m_path);
        if (!m_checkerThread) {
            D_LOG(critical) << "ERROR: Failure to create a directory checker thread";
            releaseCheckSlot();
            return;
        }
        connect(m_checkerThread.data(), &DirectoryCheckerThread::mountingStateChecked, this, &Directory::setIsMounted,
            Qt::UniqueConnection);
    }
    m_checkerThread->start(QThread::InheritPriority);
    m_checkTimeout->start(checkTimeoutMs());
}

void Directory::sltCheckTaskCompletion()
{
    if (!m_checkerThread || m_checkerThread->isFinished())
        return;
    D_LOG(critical) << "[Directory] Check timed out for" << m_path
                    << "- disconnecting zombie DirectoryCheckerThread (will self-delete on finish)";
    releaseCheckerThread();
    setIsMounted(false);
}

void Directory::setIsMounted(bool isMounted)
{
    releaseCheckSlot();
    m_checkTimeout->stop();

    if (!m_resultReported) {
        m_isMounted = isMounted;
        m_resultReported = true;
        emit sigSetMountPathDone(isMounted);
        emit directoryMountingChanged(isMounted);
    } else if (isMounted == m_isMounted) {
        return;
    } else {
        m_isMounted = isMounted;
        emit directoryMountingChanged(isMounted);
    }

    if (m_isMounted && !m_watcher->directories().contains(m_path))
        m_watcher->addPath(m_path);
}

void Directory::releaseCheckerThread()
{
    DirectoryCheckerThread *thread = m_checkerThread.data();
    m_checkerThread.clear();
    if (!thread)
        return;
    disconnect(thread, &DirectoryCheckerThread::mountingStateChecked, this, &Directory::setIsMounted);
    // Connected before looking at the state, so that a thread ending in
    // between is still deleted; a second deleteLater() is harmless.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::UniqueConnection);
    if (!thread->isRunning())
        thread->deleteLater();
}

void Directory::releaseCheckSlot()
{
    // The slot belongs to the thread, which other Directory objects may
    // share: release it only for the check this Directory started.
    if (!m_holdsCheckSlot)
        return;
    m_holdsCheckSlot = false;
    DirectoriesAccessMutex::instance()->checkFinished(m_path);
}
