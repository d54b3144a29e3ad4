/*
 * Blocks the thread of a given object on a semaphore until release() or the destructor lets it go
 * on.
 */
#include "thread_hold.h"

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>

namespace StationTest {

struct ThreadHold::Gates
{
    QSemaphore busy;
    QSemaphore release;
};

ThreadHold::ThreadHold(QObject *onThread)
    : m_gates(QSharedPointer<Gates>::create())
{
    if (!onThread)
        return;
    // The posted work shares the semaphores, since it may still be using them after this object is
    // gone.
    const QSharedPointer<Gates> gates = m_gates;
    const bool posted = QMetaObject::invokeMethod(
        onThread,
        [gates] {
            gates->busy.release();
            gates->release.acquire();
        },
        Qt::QueuedConnection);
    if (!posted)
        return;
    // Returns only once the other thread is really blocked. The object must therefore live on
    // another thread with a running event loop, or this waits forever.
    m_gates->busy.acquire();
    m_held = true;
}

ThreadHold::~ThreadHold()
{
    release();
}

void ThreadHold::release()
{
    // Makes a second call, such as the destructor's after an explicit release, do nothing.
    if (!m_held)
        return;
    m_held = false;
    m_gates->release.release();
}

} // namespace StationTest
