#include <utilities/storage/directory_checker_thread.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/storage/directory_checker.h>

#include <new>

DirectoryCheckerThread::DirectoryCheckerThread(const QString &path, QObject *parent)
    : QThread(parent)
    , m_path(path)
{
}

DirectoryCheckerThread::~DirectoryCheckerThread()
{
    // The checker belongs to the worker thread, which has no event loop and
    // has ended by now: a deferred deletion would never be delivered.
    delete m_checker.data();
}

void DirectoryCheckerThread::run()
{
    if (!m_checker) {
        m_checker = new (std::nothrow) DirectoryChecker(m_path);
        if (!m_checker) {
            D_LOG(critical) << "ERROR: Failure to create a directory checker instance";
            return;
        }
        // This object lives in the Directory's thread, so the result is
        // delivered there, queued.
        connect(m_checker.data(), &DirectoryChecker::directoryChecked, this,
            &DirectoryCheckerThread::onDirectoryChecked, Qt::UniqueConnection);
    }
    m_checker->checkMounting();
}

void DirectoryCheckerThread::onDirectoryChecked(bool isMounted)
{
    emit mountingStateChecked(isMounted);
    quit();
}
