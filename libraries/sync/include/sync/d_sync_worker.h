#pragma once

#include <sync/synclib_global.h>

#include <sync/d_sync_task.h>

#include <QList>
#include <QObject>
#include <QTimer>

/*!
 * The single executor of synchronisation tasks, living on its own thread.
 *
 * Tasks run one at a time in arrival order, each after 200 ms of quiet: a
 * new task restarts the countdown, so a burst of additions postpones the
 * next run until the burst is over. Every run of a task is reported by
 * taskDone(); a run that throws counts as failed. The worker never retries:
 * its client hands the same task over again.
 */
class SYNCLIB_EXPORT DSyncWorker : public QObject
{
    Q_OBJECT

public:
    DSyncWorker();

public slots:
    //! Queues \a task behind the waiting ones.
    void onAddTask(pDSyncTask task);

signals:
    //! One run of \a task has ended.
    void taskDone(pDSyncTask task, bool success);

private slots:
    void processNextCommand();

private:
    void runNext();

    QList<pDSyncTask> m_queue;
    bool m_processing = false;
    QTimer m_pacingTimer;
};
