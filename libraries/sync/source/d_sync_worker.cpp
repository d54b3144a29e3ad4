#include <sync/d_sync_worker.h>

namespace {
constexpr int c_pacingMs = 200;
}

DSyncWorker::DSyncWorker()
    : m_pacingTimer(this)
{
    m_pacingTimer.setSingleShot(true);
    m_pacingTimer.setInterval(c_pacingMs);
    // The pause is a minimum: a coarse timer could fire a little early.
    m_pacingTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pacingTimer, &QTimer::timeout, this, &DSyncWorker::processNextCommand, Qt::QueuedConnection);
}

void DSyncWorker::onAddTask(pDSyncTask task)
{
    m_queue.append(task);
    runNext();
}

void DSyncWorker::runNext()
{
    if (!m_processing)
        m_pacingTimer.start();
}

void DSyncWorker::processNextCommand()
{
    if (m_queue.isEmpty())
        return;
    m_processing = true;
    const pDSyncTask task = m_queue.takeFirst();
    if (task) {
        bool result = false;
        try {
            result = task->runTask();
        } catch (...) {
            // A task must not take the worker down with it: it just failed.
            result = false;
        }
        emit taskDone(task, result);
    }
    m_processing = false;
    runNext();
}
