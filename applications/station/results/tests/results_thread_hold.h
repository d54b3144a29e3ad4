#pragma once

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/wait_helpers.h>

#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <memory>

namespace ResultsTest {

/*
 * Holds the sequencer's results thread, where the results manager reads
 * and renders, from its making until release() or its end: whatever is
 * asked of the results manager meanwhile waits behind it.
 */
class ResultsThreadHold
{
public:
    explicit ResultsThreadHold(Sequencer *sequencer)
    {
        QThread *thread = nullptr;
        for (QThread *child : sequencer->findChildren<QThread *>())
            if (child->objectName().startsWith(QLatin1String("ThreadFor")))
                thread = child;
        if (!thread)
            return;
        m_parked->moveToThread(thread);
        // The thread may still be leaving acquire() when this object ends: it keeps the semaphores alive.
        QMetaObject::invokeMethod(m_parked, [gates = m_gates] {
            gates->entered.release();
            gates->open.acquire();
        }, Qt::QueuedConnection);
        m_posted = true;
        m_holding = m_gates->entered.tryAcquire(1, StationTest::c_eventuallyMs);
    }
    ResultsThreadHold(const ResultsThreadHold &) = delete;
    ResultsThreadHold &operator=(const ResultsThreadHold &) = delete;
    ~ResultsThreadHold()
    {
        release();
        // Deleted on its own thread, once that thread is free again.
        m_parked->deleteLater();
    }
    bool isHolding() const { return m_holding; }
    void release()
    {
        // Also when the hold never began: it must not begin later and stay.
        if (m_posted)
            m_gates->open.release();
        m_posted = false;
        m_holding = false;
    }

private:
    struct Gates
    {
        QSemaphore entered;
        QSemaphore open;
    };
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
    QObject *m_parked = new QObject;
    bool m_posted = false;
    bool m_holding = false;
};

} // namespace ResultsTest
