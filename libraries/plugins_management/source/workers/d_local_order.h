#pragma once

#include <plugins_management/workers/d_abstract_worker.h>
#include <utilities/kernel/d_object.h>
#include <plugins_management/bus/d_one_shot_timeout.h>
#include <utilities/kernel/d_timer.h>

#include <QList>
#include <QVariantMap>

/*!
 * One order of a local worker's queue: it runs the worker function declared
 * for its command and reports each result set with sigResultsSet().
 *
 * A run is synchronous when the function answers at once, asynchronous when
 * its output holds "asyncResult" true: the answer then arrives through
 * sltSetAsyncResults() before the running time-out, or the run fails. A
 * subscription ("subscription" true in the parameters) has no running
 * time-out once its function returned, and reports every set it is given.
 * The queue decides repetition, retries and the end of the order.
 */
class DLocalOrder : public DObject
{
    Q_OBJECT

public:
    //! An order under \a parent; a \a timeout of 0 stands for 1000 ms.
    static DLocalOrder *create(quint64 orderId, const QString &commandName, const QVariantMap &parameters,
                               int timeout, const DWorkerFunction &function, QObject *parent);

    DLocalOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout,
                const DWorkerFunction &function, QObject *parent);

    //! Runs the worker function once.
    void run();

    quint64 orderId() const { return m_orderId; }
    QString commandName() const { return m_commandName; }
    QVariantMap parameters() const { return m_parameters; }
    QVariantMap results() const { return m_results; }
    //! The results of the oldest sigResultsSet() not taken yet; the current results when none is left.
    QVariantMap takeReportedResults();
    bool doneOk() const { return m_doneOk; }
    bool isStopRequested() const { return m_stopRequested; }
    //! Whether a run is under way: its function runs or its answer is awaited.
    bool isRunning() const { return m_timer.isActive(); }
    //! The queue has ended the run under way: neither its running time-out nor a late answer reports it again.
    void endRun() { m_timer.stop(); }
    /*!
     * Takes the late answer \a results of the run under way without
     * reporting it: true when an answer was awaited, its flag then in
     * doneOk(). The caller ends the run itself.
     */
    bool takeAsyncResults(const QVariantMap &results);
    //! Whether a result set reported with sigResultsSet() has not been taken yet.
    bool hasReportsPending() const { return !m_reportedResults.isEmpty(); }
    //! Reports the answer taken with takeAsyncResults() with sigResultsSet(), behind those pending.
    void reportTakenResults() { setResults(m_doneOk); }

    //! The pause in ms before a recurrent order runs again; -1 when it is not recurrent or names none.
    int recurrentInterval() const;
    bool isRecurrent() const;
    bool isSubscription() const { return m_subscription; }

    //! Uses one of the retries left; false when none is left.
    bool takeRetry();
    void resetRetries();
    //! The order is no longer recurrent; a running time-out keeps the last flag instead of failing.
    void requestStop();
    void clearResults();

public slots:
    //! Takes the late answer \a results when \a orderId is this order's and an answer is awaited.
    void sltSetAsyncResults(qulonglong orderId, QVariantMap results);

signals:
    void sigResultsSet(qulonglong orderId, bool doneOk);
    //! A subscription's function returned: its exchange is set up, no running time-out applies.
    void sigCommunicationDone(qulonglong orderId);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void sltRunningTimeoutOccurred();

private:
    void setResults(bool doneOk);

    quint64 m_orderId;
    QString m_commandName;
    QVariantMap m_parameters;
    QVariantMap m_results;
    // A later set may replace m_results before the queue hears of the earlier one.
    QList<QVariantMap> m_reportedResults;
    bool m_doneOk = false;
    bool m_stopRequested = false;
    //! "subscription" of the parameters, which nothing changes; read at every step of a run.
    bool m_subscription;
    int m_retries;
    int m_timeout;
    DWorkerFunction m_function;
    //! The running time-out of a run under way.
    DOneShotTimeout m_timer;
};
