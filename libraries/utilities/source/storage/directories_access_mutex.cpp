#include <utilities/storage/directories_access_mutex.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

namespace {

void queueOnce(QStringList &queue, const QString &path)
{
    if (!queue.contains(path))
        queue.append(path);
}

// Releases a slot that the calling thread holds; a vanished owner thread
// counts as no owner at all.
bool releaseOwnSlot(QMutex &lock, QPointer<QThread> &owner)
{
    if (!owner || owner.data() != QThread::currentThread())
        return false;
    owner.clear();
    lock.unlock();
    return true;
}

} // namespace

DirectoriesAccessMutex *DirectoriesAccessMutex::instance()
{
    // Never destroyed: Directory objects may still release their slot while
    // static objects are torn down at exit. The initialisation of a local
    // static is thread-safe.
    static DirectoriesAccessMutex *const arbiter = new DirectoriesAccessMutex;
    return arbiter;
}

DirectoriesAccessMutex::DirectoriesAccessMutex()
{
    // The first user may be a short-lived worker thread; live where the
    // application's events are served.
    if (QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

bool DirectoriesAccessMutex::canCheck(const QString &path)
{
    if (path.isEmpty())
        return false;
    QMutexLocker locker(&m_guard);
    if (path != m_syncPath && m_checkLock.tryLock()) {
        m_checkOwner = QThread::currentThread();
        return true;
    }
    queueOnce(m_pendingChecks, path);
    return false;
}

bool DirectoriesAccessMutex::canSync(const QString &path)
{
    if (path.isEmpty())
        return false;
    QMutexLocker locker(&m_guard);
    if (m_syncLock.tryLock()) {
        m_syncOwner = QThread::currentThread();
        m_syncPath = path;
        return true;
    }
    queueOnce(m_pendingSyncs, path);
    return false;
}

void DirectoriesAccessMutex::checkFinished(const QString &path)
{
    if (path.isEmpty())
        return;
    QMutexLocker locker(&m_guard);
    if (!releaseOwnSlot(m_checkLock, m_checkOwner))
        return;
    if (!m_pendingChecks.isEmpty())
        emit allowCheck(m_pendingChecks.takeFirst());
}

void DirectoriesAccessMutex::syncFinished(const QString &path)
{
    if (path.isEmpty())
        return;
    QMutexLocker locker(&m_guard);
    if (!releaseOwnSlot(m_syncLock, m_syncOwner))
        return;
    // A check refused for the synchronised folder waits for this moment: a
    // refused Directory does not retry on its own, and with no check running
    // no checkFinished() would ever tell it. A check running elsewhere
    // announces it when it ends, as any other refused check.
    const QString synchronised = m_syncPath;
    m_syncPath.clear();
    if (!m_pendingSyncs.isEmpty())
        emit allowSync(m_pendingSyncs.takeFirst());
    if (!m_checkOwner && m_pendingChecks.removeAll(synchronised) > 0)
        emit allowCheck(synchronised);
}
