#pragma once

#include <plugins_management/workers/d_abstract_worker.h>
#include <utilities/kernel/d_object.h>
#include <utilities/profiling/d_performance_tracker.h>
#include <utilities/kernel/d_timer.h>

#include <QList>
#include <QMap>
#include <QSharedPointer>

#include <atomic>
#include <functional>
#include <utility>

class DIdQueue;
class DLocalOrder;
class DResponseTimer;

/*!
 * The state of one DAbstractWorker: its status, its worker functions, the
 * order table and the queue that runs the orders one at a time, in arrival
 * order, and the keep-alive state machine.
 *
 * Every order that leaves the table without a successful end of its own is
 * reported with sigOrderDone(id, {"doneOk": false, "errorCode": 1,
 * "errorData": {…, "errDetails": why}}), so that nothing waits for it: a
 * failed retry (the failed run's own "errDetails", "No answer in time" for
 * a run whose answer never came, else "Retry skipped"), a drop from the queue ("Dropped from
 * queue") and the loss of the connection ("Connection lost"). The "connect"
 * order and the keep-alive order have their own ends.
 *
 * Every connection the private data makes is queued, so all of it runs on
 * the worker's thread, one event at a time. An answer the worker reads
 * itself is the exception: taken on the worker's own turn, it ends its run
 * at once rather than through two more turns of the event loop.
 */
class DWorkerData : public DObject
{
    Q_OBJECT

public:
    //! The states of the keep-alive state machine, which serve as its events too; 9 is the retry event.
    enum EnKeepAliveState : int {
        CeKaInvalid = 0,
        CeKaIdle = 1,
        CeKaSet = 2,
        CeKaStart = 3,
        CeKaPending = 4,
        CeKaWaiting = 5,
        CeKaDone = 6,
        CeKaFail = 7,
        CeKaStop = 8,
        CeKaRetry = 9,
    };

    //! Whole seconds since the epoch, for the error limiter.
    using SecondsClock = std::function<qint64()>;

    explicit DWorkerData(DAbstractWorker *worker);

    bool declareFunction(const QString &commandName, const DWorkerFunction &function);
    //! The function declared for \a commandName; empty when none is.
    DWorkerFunction function(const QString &commandName) const { return m_functions.value(commandName); }
    ILocalWorker::EnPluginStatus status() const { return m_status; }
    void setStatus(ILocalWorker::EnPluginStatus status);
    //! Takes an order of the worker's caller; an id the keep-alive holds, unqueued, passes to the caller.
    void addOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout);
    //! Stops the order: it leaves the queue, and ends at once or after the run under way.
    void haltOrder(quint64 orderId);
    //! Ends \a orderId at once as failed ("doneOk" false, "errDetails" \a details); not the link's own orders.
    void failOrder(quint64 orderId, const QString &details);
    //! Why a one-shot order whose last run reported \a results is given up.
    static QString failureReason(const QVariantMap &results);
    quint64 currentOrderId() const { return m_currentOrderId; }
    QVariantMap currentOrderParameters() const;
    //! Hands \a results to the order \a orderId: to its run under way, else straight to its requester.
    void deliverResults(quint64 orderId, const QVariantMap &results);
    /*!
     * The answer \a results of the run under way of the order \a orderId,
     * read by the worker itself. On the worker's thread, outside a run of a
     * worker function and with no answer queued before it, the order takes
     * it and its run ends at once; otherwise it is queued behind the others.
     */
    void answerRun(quint64 orderId, const QVariantMap &results);
    //! The same through the worker thread's event loop, in the order given; callable from any thread.
    void queueAnswer(quint64 orderId, const QVariantMap &results);
    /*!
     * While set, an order that arrives at a free worker with nothing queued
     * runs at once instead of waiting for the queue's next turn; for orders
     * reached through the event loop. Returns the former setting.
     */
    bool setRunOnArrival(bool runOnArrival) { return std::exchange(m_runOnArrival, runOnArrival); }
    void keepAliveEvent(int event, const QString &name, const QVariantMap &parameters, int interval);

    //! Replaces the clock of the error limiter; an empty one restores the system clock.
    void setFailureClock(const SecondsClock &clock);

signals:
    void sigKeepAliveResult(qulonglong orderId, bool doneOk);

private slots:
    void sltRunOrder();
    void sltResultsSet(qulonglong orderId, bool doneOk);
    void sltAddToQueue(qulonglong orderId);
    void sltRunKeepAliveCom();
    void sltCommunicationFailure(qulonglong orderId);
    void sltCommunicationDone(qulonglong orderId);
    void sltOrderManagementTimeout(qulonglong orderId);

private:
    struct FailureRecord
    {
        qint64 time;
        quint64 orderId;
    };

    //! Queues the order, or its next run when the table holds it already.
    void queueOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout);
    //! A fresh id that names no order of the table.
    quint64 unusedOrderId() const;
    bool connectOrder(DLocalOrder *order);
    //! Whether the status lets the next order run.
    bool isFree() const;
    //! Runs the order \a orderId of the table, taken from the queue or never queued.
    void runOrder(quint64 orderId);
    //! The order \a orderId takes the answer when its run awaits one, and the run ends.
    void takeAnswer(quint64 orderId, const QVariantMap &results);
    void finishOrder(quint64 orderId, bool doneOk, bool stopping);
    void keepAliveRunFailed(const QSharedPointer<DLocalOrder> &order);
    void connectionLost();
    bool registerFailure(quint64 orderId);
    //! Empties the queue; each order it held is dropped from the table.
    void dropQueue();
    //! Ends \a order as dropped from the queue and takes it out of the table.
    void dropOrder(const QSharedPointer<DLocalOrder> &order);
    //! Takes the order out of the table, the queue and every timer.
    void removeOrder(quint64 orderId);
    bool isSpecialOrder(quint64 orderId) const;
    bool isRunning(const QSharedPointer<DLocalOrder> &order) const;
    //! Whether the run of an order other than \a orderId is under way, so that the queue must wait for it.
    bool isAnotherRunUnderWay(quint64 orderId) const;

    void answerOrder(quint64 orderId, const QVariantMap &results);
    void reportOrderDone(quint64 orderId, bool doneOk);
    void reportOrderFailure(quint64 orderId, const QString &commandName, const QVariantMap &parameters,
                            int errorCode, const QString &details);
    void reportOrderFailure(const QSharedPointer<DLocalOrder> &order, const QString &details);

    DAbstractWorker *m_workerParent;
    ILocalWorker::EnPluginStatus m_status = ILocalWorker::CePsDisconnected;
    QMap<QString, DWorkerFunction> m_functions;
    QMap<quint64, QSharedPointer<DLocalOrder>> m_orders;
    DIdQueue *m_queue;
    DResponseTimer *m_rePushTimer;
    DResponseTimer *m_commTimer;
    DResponseTimer *m_orderTimer;
    QString m_keepAliveFunction;
    QVariantMap m_keepAliveParameters;
    DTimer m_keepAliveTimer;
    quint64 m_keepAliveOrderId = 0;
    int m_keepAliveState = CeKaInvalid;
    quint64 m_currentOrderId = 0;
    quint64 m_queuedConnectOrderId = 0;
    int m_keepAliveInterval = 5000;
    DPerformanceTracker m_tracker;
    QList<FailureRecord> m_failureTimes;
    int m_failureCount = 0;
    SecondsClock m_clock;
    //! A worker function runs: what it answers at once is queued, the run is not over yet.
    bool m_insideRun = false;
    //! See setRunOnArrival().
    bool m_runOnArrival = false;
    //! An answer is being taken: one that comes meanwhile waits its turn.
    bool m_answering = false;
    //! Answers queued and not taken yet; a later one read on the worker's thread queues behind them.
    std::atomic<int> m_queuedAnswers { 0 };
};
