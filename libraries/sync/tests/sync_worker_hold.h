#pragma once

#include <sync/d_sync_manager.h>
#include <test_support/wait_helpers.h>

#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace SyncTest {

//! The manager's "SyncWorkerThread", or null.
inline QThread *workerThread(DSyncManager *manager)
{
    for (QThread *thread : manager->findChildren<QThread *>()) {
        if (thread->objectName() == QLatin1String("SyncWorkerThread"))
            return thread;
    }
    return nullptr;
}

/*!
 * Keeps a worker thread busy, as a long copy would, until release() (from
 * any thread) or the holder's end: every task handed to the worker meanwhile
 * waits. No timing is involved, so a loaded machine cannot let a copy slip
 * through early.
 */
class WorkerHold
{
public:
    explicit WorkerHold(QThread *worker)
        : m_gate(std::make_shared<QSemaphore>(0))
        , m_entered(std::make_shared<QSemaphore>(0))
    {
        auto *context = new QObject;
        context->moveToThread(worker);
        QObject::connect(worker, &QThread::finished, context, &QObject::deleteLater);
        const std::shared_ptr<QSemaphore> gate = m_gate;
        const std::shared_ptr<QSemaphore> entered = m_entered;
        QMetaObject::invokeMethod(
            context,
            [gate, entered] {
                entered->release();
                gate->acquire();
            },
            Qt::QueuedConnection);
    }
    ~WorkerHold() { release(); }

    //! Waits until the worker has begun to be held: a thread asked to quit before that would just stop.
    bool isHolding(int timeoutMs = StationTest::c_eventuallyMs)
    {
        if (!m_holding)
            m_holding = m_entered->tryAcquire(1, timeoutMs);
        return m_holding;
    }

    void release()
    {
        if (!m_released.exchange(true))
            m_gate->release();
    }

private:
    const std::shared_ptr<QSemaphore> m_gate;
    const std::shared_ptr<QSemaphore> m_entered;
    bool m_holding = false;
    std::atomic<bool> m_released { false };
};

} // namespace SyncTest
