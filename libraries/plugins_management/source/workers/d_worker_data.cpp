#include "d_worker_data.h"

#include <utilities/kernel/d_id_builder.h>
#include <utilities/kernel/d_id_queue.h>
#include <plugins_management/bus/i_messenger.h>
#include "d_local_order.h"
#include <utilities/kernel/d_response_timer.h>
#include <plugins_management/bus/d_shared_child.h>
#include <utilities/d_utilities.h>

#include <QDateTime>
#include <QThread>

#include <utility>

namespace {

const int c_rePushInterval = 20;
const int c_commInterval = 500;
const int c_orderQueueInterval = 2500;
const int c_keepAliveRunTimeout = 2000;
const int c_nestedInterval = 5000;
const int c_failureLimit = 3;
const int c_failureWindowSeconds = 5;

const QString c_connect = QStringLiteral("connect");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_errorCode = QStringLiteral("errorCode");

bool checkDeclaration(const QString &commandName, const DWorkerFunction &function)
{
    if (commandName.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: Set an empty command name is not allowed";
        return false;
    }
    if (function.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: Set a null callback is not allowed";
        return false;
    }
    return true;
}

qint64 systemSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

DWorkerData::DWorkerData(DAbstractWorker *worker)
    : DObject(QStringLiteral("DWrkrData"), worker)
    , m_workerParent(worker)
    , m_queue(new DIdQueue(QStringLiteral("ReccurOrder"), worker))
    , m_rePushTimer(new DResponseTimer(QStringLiteral("rePushToQueue"), this))
    , m_commTimer(new DResponseTimer(QStringLiteral("commTimeout"), this))
    , m_orderTimer(new DResponseTimer(QStringLiteral("orderTimeout"), this))
    , m_keepAliveTimer(this)
    , m_tracker(objectName())
    , m_clock(systemSeconds)
{
    m_keepAliveTimer.setSingleShot(true);

    const Qt::ConnectionType type = Qt::QueuedConnection;
    int errorCode = 0;
    if (!connect(m_queue, &DIdQueue::sigQueueNotEmpty, this, &DWorkerData::sltRunOrder, type))
        errorCode |= 0x1;
    if (!connect(m_rePushTimer, &DResponseTimer::timeout, this, &DWorkerData::sltAddToQueue, type))
        errorCode |= 0x2;
    if (!connect(m_commTimer, &DResponseTimer::timeout, this, &DWorkerData::sltCommunicationFailure, type))
        errorCode |= 0x4;
    if (!connect(m_orderTimer, &DResponseTimer::timeout, this, &DWorkerData::sltOrderManagementTimeout, type))
        errorCode |= 0x10;
    if (!connect(&m_keepAliveTimer, &QTimer::timeout, this, &DWorkerData::sltRunKeepAliveCom, type))
        errorCode |= 0x8;
    if (!worker
        || !connect(this, &DWorkerData::sigKeepAliveResult, worker, &DAbstractWorker::sltKeepAliveResult, type))
        errorCode |= 0x100;
    if (errorCode) {
        D_LOG(critical) << "ERROR: Failure to make worker data connections , errorCode =" << Qt::hex << errorCode;
        return;
    }
    m_rePushTimer->setInterval(c_rePushInterval);
    // A recurrent order's interval is the period of its poll: a coarse timer
    // may stretch each period by 5 %, and a polled controller's result waits
    // for the next run by that much more.
    m_rePushTimer->setTimerType(Qt::PreciseTimer);
    m_commTimer->setInterval(c_commInterval);
    m_orderTimer->setInterval(c_orderQueueInterval);
    keepAliveEvent(CeKaIdle, QString(), QVariantMap(), c_nestedInterval);
}

bool DWorkerData::declareFunction(const QString &commandName, const DWorkerFunction &function)
{
    if (!checkDeclaration(commandName, function))
        return false;
    m_functions.insert(commandName, function);
    return true;
}

void DWorkerData::setFailureClock(const SecondsClock &clock)
{
    m_clock = clock ? clock : SecondsClock(systemSeconds);
}

void DWorkerData::setStatus(ILocalWorker::EnPluginStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (status == ILocalWorker::CePsReady)
        m_queue->checkQuantity();
    else if (status == ILocalWorker::CePsWaitingAnswer)
        m_commTimer->start(m_currentOrderId);
    if (!m_workerParent) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the worker parent";
        return;
    }
    emit m_workerParent->sigStatusChanged(status);
}

void DWorkerData::addOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout)
{
    // The caller chose this id: an order under the keep-alive's id would be taken for the keep-alive, and its
    // answers lost.
    if (orderId != 0 && orderId == m_keepAliveOrderId) {
        if (m_orders.contains(orderId)) {
            D_LOG(critical) << "ERROR: addOrder orderId =" << orderId << ", id already used by the keep-alive";
            reportOrderFailure(orderId, commandName, parameters, IMessenger::CeGeneralError,
                               QStringLiteral("Order id already in use"));
            return;
        }
        // Not queued yet: the keep-alive gives the id up.
        m_keepAliveOrderId = unusedOrderId();
    }
    queueOrder(orderId, commandName, parameters, timeout);
}

quint64 DWorkerData::unusedOrderId() const
{
    quint64 orderId = 0;
    do
        orderId = DIdBuilder::getInstance()->getId64();
    while (orderId == 0 || m_orders.contains(orderId));
    return orderId;
}

void DWorkerData::queueOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout)
{
    if (m_orders.contains(orderId)) {
        const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
        if (!order) {
            D_LOG(critical) << "ERROR: addOrder orderId =" << orderId << ", Failure to get DLocalOrder pointer";
            reportOrderFailure(orderId, commandName, parameters, IMessenger::CeGeneralError,
                               QStringLiteral("Failure to get DLocalOrder pointer"));
            return;
        }
        order->clearResults();
        sltAddToQueue(orderId);
        return;
    }

    const DWorkerFunction function = m_functions.value(commandName);
    if (function.isEmpty()) {
        D_LOG(critical) << "ERROR: addOrder orderId =" << orderId << ", no function";
        reportOrderFailure(orderId, commandName, parameters, IMessenger::CeUnknownCommand, QString());
        return;
    }

    DLocalOrder *order = DLocalOrder::create(orderId, commandName, parameters, timeout, function, m_workerParent);
    if (!order) {
        D_LOG(critical) << "ERROR: addOrder orderId =" << orderId << ", DLocalOrder allocation error";
        reportOrderFailure(orderId, commandName, parameters, IMessenger::CeGeneralError,
                           QStringLiteral("DLocalOrder allocation error"));
        return;
    }
    const QSharedPointer<DLocalOrder> shared = makeSharedChild(order);
    if (!connectOrder(order))
        return;

    if (commandName == c_connect) {
        // A new connection starts from scratch: nothing queued for the old one runs, an older "connect" included.
        m_status = ILocalWorker::CePsStarted;
        dropQueue();
        // One that ran gives way too: the new attempt takes over the socket and its outcome.
        if (const QSharedPointer<DLocalOrder> older = m_orders.value(m_queuedConnectOrderId))
            dropOrder(older);
        if (m_queuedConnectOrderId == 0)
            m_queuedConnectOrderId = orderId;
    }
    m_tracker.add(orderId, commandName,
                  orderId == m_keepAliveOrderId ? m_keepAliveTimer.interval() : order->recurrentInterval());
    m_orders.insert(orderId, shared);
    sltAddToQueue(orderId);
}

bool DWorkerData::connectOrder(DLocalOrder *order)
{
    const Qt::ConnectionType type = Qt::QueuedConnection;
    int errorCode = 0;
    if (!connect(order, &DLocalOrder::sigResultsSet, this, &DWorkerData::sltResultsSet, type))
        errorCode |= 0x1;
    // Only a subscription tells that its exchange is set up.
    if (order->isSubscription()
        && !connect(order, &DLocalOrder::sigCommunicationDone, this, &DWorkerData::sltCommunicationDone, type))
        errorCode |= 0x2;
    if (errorCode)
        D_LOG(critical) << "ERROR: Failure to make worker data connections with local order , errorCode =" << Qt::hex
                        << errorCode;
    return errorCode == 0;
}

void DWorkerData::haltOrder(quint64 orderId)
{
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    if (order)
        order->requestStop();
    m_queue->removeFromQueue(orderId);
    m_orderTimer->stop(orderId);
    if (!order || isSpecialOrder(orderId) || isRunning(order))
        return;

    // Waiting for its turn, for its next run or for events: nothing of it is under way, so it ends now.
    m_rePushTimer->stop(orderId);
    reportOrderDone(orderId, true);
    removeOrder(orderId);
    if (orderId == m_currentOrderId) {
        m_currentOrderId = 0;
        if (m_status == ILocalWorker::CePsOrderRunning || m_status == ILocalWorker::CePsWaitingAnswer)
            setStatus(ILocalWorker::CePsReady);
    }
}

void DWorkerData::failOrder(quint64 orderId, const QString &details)
{
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    if (!order || isSpecialOrder(orderId))
        return;
    reportOrderFailure(order, details);
    removeOrder(orderId);
    if (orderId == m_currentOrderId) {
        m_currentOrderId = 0;
        if (m_status == ILocalWorker::CePsOrderRunning || m_status == ILocalWorker::CePsWaitingAnswer)
            setStatus(ILocalWorker::CePsReady);
    }
}

bool DWorkerData::isRunning(const QSharedPointer<DLocalOrder> &order) const
{
    if (order->orderId() != m_currentOrderId)
        return false;
    if (m_status != ILocalWorker::CePsOrderRunning && m_status != ILocalWorker::CePsWaitingAnswer)
        return false;
    // A subscription whose exchange is set up only waits for events.
    return !order->isSubscription() || order->isRunning();
}

bool DWorkerData::isAnotherRunUnderWay(quint64 orderId) const
{
    if (orderId == m_currentOrderId)
        return false;
    if (m_status == ILocalWorker::CePsOrderRunning || m_status == ILocalWorker::CePsWaitingAnswer)
        return true;
    // A connection attempt runs under the status of the link, not of the order.
    const QSharedPointer<DLocalOrder> current = m_orders.value(m_currentOrderId);
    return current && current->isRunning();
}

bool DWorkerData::isSpecialOrder(quint64 orderId) const
{
    return orderId == m_queuedConnectOrderId || orderId == m_keepAliveOrderId;
}

QVariantMap DWorkerData::currentOrderParameters() const
{
    if (!m_orders.contains(m_currentOrderId))
        return QVariantMap();
    const QSharedPointer<DLocalOrder> order = m_orders.value(m_currentOrderId);
    if (!order) {
        D_LOG(critical) << "ERROR: Failure to get order pointer for orderId =" << m_currentOrderId;
        return QVariantMap();
    }
    return order->parameters();
}

void DWorkerData::deliverResults(quint64 orderId, const QVariantMap &results)
{
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    // A run that has ended takes no more results: the "connect" order, for
    // one, answered long before its link fails.
    if (order && !order->isRunning() && !order->isSubscription())
        answerOrder(orderId, results);
    else
        queueAnswer(orderId, results);
}

void DWorkerData::answerRun(quint64 orderId, const QVariantMap &results)
{
    if (m_insideRun || m_answering || m_queuedAnswers.load() > 0 || QThread::currentThread() != thread()) {
        queueAnswer(orderId, results);
        return;
    }
    const bool outer = std::exchange(m_answering, true);
    takeAnswer(orderId, results);
    m_answering = outer;
}

void DWorkerData::queueAnswer(quint64 orderId, const QVariantMap &results)
{
    ++m_queuedAnswers;
    QMetaObject::invokeMethod(
        this,
        [this, orderId, results] {
            --m_queuedAnswers;
            takeAnswer(orderId, results);
        },
        Qt::QueuedConnection);
}

void DWorkerData::takeAnswer(quint64 orderId, const QVariantMap &results)
{
    // Held here: the end of the run may take the order out of the table.
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    if (!order || !order->takeAsyncResults(results))
        return;
    // A result set of the order still waits for its turn: this one comes after it.
    if (order->hasReportsPending()) {
        order->reportTakenResults();
        return;
    }
    finishOrder(orderId, order->doneOk(), false);
}

void DWorkerData::sltAddToQueue(qulonglong orderId)
{
    if (!m_orders.contains(orderId))
        return;
    // Nothing to wait for: the order would be taken at the queue's next turn.
    if (std::exchange(m_runOnArrival, false) && m_queue->isEmpty() && isFree()) {
        runOrder(orderId);
        return;
    }
    m_queue->addToQueue(orderId);
    m_orderTimer->start(orderId);
}

void DWorkerData::sltOrderManagementTimeout(qulonglong orderId)
{
    // Only an id still waiting has waited too long.
    if (m_queue->contains(orderId))
        dropQueue();
}

void DWorkerData::dropQueue()
{
    QList<quint64> dropped;
    quint64 orderId = 0;
    while (m_queue->takeFromQueue(orderId))
        if (!dropped.contains(orderId))
            dropped << orderId;
    for (quint64 id : qAsConst(dropped)) {
        m_orderTimer->stop(id);
        const QSharedPointer<DLocalOrder> order = m_orders.value(id);
        if (!order)
            continue;
        if (id == m_keepAliveOrderId)
            keepAliveRunFailed(order);
        else
            dropOrder(order);
    }
}

void DWorkerData::dropOrder(const QSharedPointer<DLocalOrder> &order)
{
    const quint64 orderId = order->orderId();
    if (orderId == m_queuedConnectOrderId) {
        // An attempt still under way will report to a newer order, if to any: its run ends here, not connected.
        // Left open, it would end at its own time-out as a failed one-shot order and be run again.
        if (order->isRunning()) {
            order->endRun();
            answerOrder(orderId, { { c_doneOk, false }, { QStringLiteral("connected"), false } });
        }
        m_queuedConnectOrderId = 0;
    }
    reportOrderFailure(order, QStringLiteral("Dropped from queue"));
    removeOrder(orderId);
}

void DWorkerData::removeOrder(quint64 orderId)
{
    m_orders.remove(orderId);
    m_queue->removeFromQueue(orderId);
    m_rePushTimer->stop(orderId);
    m_commTimer->stop(orderId);
    m_orderTimer->stop(orderId);
    m_tracker.remove(orderId);
}

bool DWorkerData::isFree() const
{
    return m_status == ILocalWorker::CePsStarted || m_status == ILocalWorker::CePsConnected
        || m_status == ILocalWorker::CePsReady;
}

void DWorkerData::sltRunOrder()
{
    if (!isFree())
        return;
    quint64 orderId = 0;
    if (!m_queue->takeFromQueue(orderId))
        return;
    m_orderTimer->stop(orderId);
    runOrder(orderId);
}

void DWorkerData::runOrder(quint64 orderId)
{
    // Held here as well: the run may end the order's life in the table.
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    if (!order) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the orderId =" << orderId;
        m_queue->checkQuantity();
        return;
    }
    m_tracker.start(orderId);
    m_currentOrderId = orderId;
    setStatus(ILocalWorker::CePsOrderRunning);
    if (order->commandName() == c_connect)
        m_queuedConnectOrderId = orderId;
    const bool outer = std::exchange(m_insideRun, true);
    order->run();
    m_insideRun = outer;
}

void DWorkerData::sltResultsSet(qulonglong orderId, bool doneOk)
{
    finishOrder(orderId, doneOk, false);
}

void DWorkerData::sltCommunicationFailure(qulonglong orderId)
{
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    if (!order)
        return;
    // An answer taken just before the time-out already ended the run. The
    // keep-alive order is the exception: its silence counts between runs.
    if (orderId != m_keepAliveOrderId && !order->isRunning())
        return;
    D_LOG(critical) << "ERROR: OrderId =" << orderId << "worker communication failed";
    finishOrder(orderId, false, false);
}

void DWorkerData::sltCommunicationDone(qulonglong orderId)
{
    m_commTimer->stop(orderId);
}

void DWorkerData::finishOrder(quint64 orderId, bool doneOk, bool stopping)
{
    m_tracker.track(orderId, doneOk ? QStringLiteral("[WORKER DATA]: Command succeeded")
                                    : QStringLiteral("[WORKER DATA]: Command failed"));
    m_commTimer->stop(orderId);
    const QSharedPointer<DLocalOrder> order = m_orders.value(orderId);
    if (!order)
        return;
    const QVariantMap results = order->takeReportedResults();
    // A subscription's event or the keep-alive's silence may end while another order's run is under way:
    // that run keeps the worker busy, so the queue must not start the next order yet.
    const bool otherRunUnderWay = isAnotherRunUnderWay(orderId);
    // One end per run: a run failed for want of an answer must not end again at its own time-out or answer.
    order->endRun();

    if (orderId == m_keepAliveOrderId) {
        if (doneOk) {
            keepAliveEvent(stopping ? CeKaSet : CeKaDone, QString(), QVariantMap(), c_nestedInterval);
            order->resetRetries();
        } else {
            keepAliveRunFailed(order);
        }
        if (!otherRunUnderWay)
            setStatus(ILocalWorker::CePsReady);
        return;
    }

    if (doneOk) {
        // Regular traffic shows the link is up as well as a keep-alive would.
        keepAliveEvent(CeKaDone, QString(), QVariantMap(), c_nestedInterval);
        order->resetRetries();
        m_failureCount = 0;
    } else {
        ++m_failureCount;
    }
    answerOrder(orderId, results);

    if (m_orders.value(orderId) != order) {
        // A listener of the answer ended the order already.
    } else if (order->isStopRequested() && !isSpecialOrder(orderId)) {
        reportOrderDone(orderId, true);
        removeOrder(orderId);
    } else if (order->isRecurrent()) {
        m_rePushTimer->start(orderId, qMax(order->recurrentInterval(), c_rePushInterval));
    } else if (orderId != m_queuedConnectOrderId && !order->isSubscription()) {
        if (doneOk) {
            reportOrderDone(orderId, order->doneOk());
            removeOrder(orderId);
        } else {
            // A second failure in a row of the same order is not worth a third run.
            const bool resend = m_failureTimes.isEmpty() || m_failureTimes.last().orderId != orderId;
            D_LOG(critical) << "[-- WORKER --] : orderId =" << orderId
                            << qUtf8Printable(QLatin1Char('(') + order->commandName())
                            << qUtf8Printable(convVariantMapToString(order->parameters()) + QLatin1Char(')'))
                            << "failed: retry" << (resend ? "sent" : "skipped") << "."
                            << qUtf8Printable(QStringLiteral("Failure count = %1 (%2 since last %3 seconds)")
                                                  .arg(m_failureCount)
                                                  .arg(m_failureTimes.size())
                                                  .arg(c_failureWindowSeconds));
            if (resend) {
                m_rePushTimer->start(orderId, c_rePushInterval);
            } else {
                reportOrderFailure(order, failureReason(results));
                removeOrder(orderId);
            }
        }
    }

    if (!order->isSubscription() && orderId == m_currentOrderId)
        m_currentOrderId = 0;

    if (doneOk) {
        m_failureTimes.clear();
    } else if (registerFailure(orderId)) {
        D_LOG(critical) << "[-- WORKER --] : Too many errors occurred" << m_failureTimes.size() << "/"
                        << c_failureLimit << "in less than" << c_failureWindowSeconds << "seconds, total ="
                        << m_failureCount;
        connectionLost();
        setStatus(ILocalWorker::CePsFailure);
        return;
    }
    if (!otherRunUnderWay)
        setStatus(ILocalWorker::CePsReady);
}

QString DWorkerData::failureReason(const QVariantMap &results)
{
    // The run's own reason is what the caller needs to know; a run that
    // still waited for its answer was given up for want of one.
    const QString reason = results.value(QStringLiteral("errDetails")).toString();
    if (!reason.isEmpty())
        return reason;
    if (results.value(QStringLiteral("asyncResult")).toBool())
        return QStringLiteral("No answer in time");
    return QStringLiteral("Retry skipped");
}

void DWorkerData::keepAliveRunFailed(const QSharedPointer<DLocalOrder> &order)
{
    if (order->takeRetry()) {
        keepAliveEvent(CeKaRetry, QString(), QVariantMap(), c_nestedInterval);
        // Silence keeps counting as failures until the next run.
        m_commTimer->start(order->orderId());
    } else {
        keepAliveEvent(CeKaFail, QString(), QVariantMap(), c_nestedInterval);
    }
}

bool DWorkerData::registerFailure(quint64 orderId)
{
    const qint64 now = m_clock();
    if (m_failureTimes.size() < c_failureLimit)
        m_failureTimes.append({ now, orderId });
    while (!m_failureTimes.isEmpty() && m_failureTimes.first().time < now - c_failureWindowSeconds)
        m_failureTimes.removeFirst();
    return m_failureTimes.size() >= c_failureLimit;
}

void DWorkerData::connectionLost()
{
    const QSharedPointer<DLocalOrder> connectOrder = m_orders.value(m_queuedConnectOrderId);
    if (!connectOrder) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the orderId =" << m_queuedConnectOrderId;
        return;
    }
    QVariantMap answer = connectOrder->results();
    answer.insert(QStringLiteral("connected"), false);
    answerOrder(m_queuedConnectOrderId, answer);
    reportOrderDone(m_queuedConnectOrderId, connectOrder->doneOk());
    removeOrder(m_queuedConnectOrderId);

    // Whatever else waited on the link will not get it back by itself. The
    // keep-alive order is the worker's own: its state machine ends it.
    const QList<QSharedPointer<DLocalOrder>> lost = m_orders.values();
    for (const QSharedPointer<DLocalOrder> &order : lost) {
        if (!order || order->orderId() == m_keepAliveOrderId)
            continue;
        reportOrderFailure(order, QStringLiteral("Connection lost"));
        removeOrder(order->orderId());
    }
    m_tracker.clear();
    m_currentOrderId = 0;
}

void DWorkerData::answerOrder(quint64 orderId, const QVariantMap &results)
{
    if (!m_workerParent) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the worker parent";
        return;
    }
    emit m_workerParent->sigOrderAnswer(orderId, results);
}

void DWorkerData::reportOrderDone(quint64 orderId, bool doneOk)
{
    if (!m_workerParent) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the worker parent";
        return;
    }
    emit m_workerParent->sigOrderDone(orderId, { { c_doneOk, doneOk }, { c_errorCode, 0 } });
}

void DWorkerData::reportOrderFailure(quint64 orderId, const QString &commandName, const QVariantMap &parameters,
                                     int errorCode, const QString &details)
{
    QVariantMap errorData { { QStringLiteral("orderId"), QVariant::fromValue<qulonglong>(orderId) },
                            { QStringLiteral("commandName"), commandName },
                            { QStringLiteral("instructionParameters"), parameters } };
    if (!details.isEmpty())
        errorData.insert(QStringLiteral("errDetails"), details);
    if (!m_workerParent) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the worker parent";
        return;
    }
    emit m_workerParent->sigOrderDone(
        orderId, { { c_doneOk, false }, { c_errorCode, errorCode }, { QStringLiteral("errorData"), errorData } });
}

void DWorkerData::reportOrderFailure(const QSharedPointer<DLocalOrder> &order, const QString &details)
{
    reportOrderFailure(order->orderId(), order->commandName(), order->parameters(), IMessenger::CeGeneralError,
                       details);
}

void DWorkerData::sltRunKeepAliveCom()
{
    keepAliveEvent(CeKaWaiting, QString(), QVariantMap(), c_nestedInterval);
}

void DWorkerData::keepAliveEvent(int event, const QString &name, const QVariantMap &parameters, int interval)
{
    const int state = m_keepAliveState;
    switch (event) {
    case CeKaSet:
        if (state == CeKaIdle) {
            m_keepAliveFunction = name;
            m_keepAliveParameters = parameters;
            m_keepAliveInterval = interval;
            m_keepAliveTimer.setInterval(interval);
        } else if (state != CeKaPending && state != CeKaWaiting) {
            return;
        }
        m_keepAliveTimer.stop();
        if (m_keepAliveOrderId != 0) {
            removeOrder(m_keepAliveOrderId);
            m_keepAliveOrderId = 0;
        }
        m_keepAliveState = CeKaSet;
        return;
    case CeKaStart:
        if (state != CeKaSet)
            return;
        // Orders the worker was given may hold ids the builder has not reached yet.
        m_keepAliveOrderId = unusedOrderId();
        keepAliveEvent(CeKaPending, QString(), QVariantMap(), c_nestedInterval);
        return;
    case CeKaPending:
        if ((state != CeKaSet && state != CeKaWaiting) || m_keepAliveFunction.isEmpty())
            return;
        m_keepAliveTimer.start(m_keepAliveInterval);
        m_keepAliveState = CeKaPending;
        return;
    case CeKaWaiting:
        if (state != CeKaPending)
            return;
        m_keepAliveState = CeKaWaiting;
        queueOrder(m_keepAliveOrderId, m_keepAliveFunction, m_keepAliveParameters, c_keepAliveRunTimeout);
        return;
    case CeKaDone:
        if (state == CeKaWaiting) {
            emit sigKeepAliveResult(m_keepAliveOrderId, true);
            keepAliveEvent(CeKaPending, QString(), QVariantMap(), c_nestedInterval);
        } else if (state == CeKaPending) {
            m_keepAliveTimer.start(m_keepAliveInterval);
        }
        return;
    case CeKaFail:
        if (state != CeKaWaiting)
            return;
        emit sigKeepAliveResult(m_keepAliveOrderId, false);
        keepAliveEvent(CeKaSet, QString(), QVariantMap(), c_nestedInterval);
        connectionLost();
        return;
    case CeKaStop:
        // Without a keep-alive order in the table the timer may still run: a disconnection stops it all the same.
        if (m_orders.contains(m_keepAliveOrderId))
            finishOrder(m_keepAliveOrderId, true, true);
        else
            keepAliveEvent(CeKaSet, QString(), QVariantMap(), c_nestedInterval);
        return;
    case CeKaRetry:
        m_keepAliveTimer.start(m_keepAliveInterval / 4);
        m_keepAliveState = CeKaPending;
        return;
    default:
        if (event != CeKaInvalid && event != CeKaIdle && event <= CeKaRetry)
            return;
        // Invalid, Idle and any unknown event: no keep-alive function any more.
        m_keepAliveFunction.clear();
        m_keepAliveParameters.clear();
        m_keepAliveTimer.stop();
        m_keepAliveState = event;
        return;
    }
}
