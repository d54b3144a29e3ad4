#include <plugins_management/workers/d_local_destination.h>

#include <plugins_management/workers/d_abstract_worker.h>
#include <utilities/kernel/d_id_builder.h>
#include <utilities/d_utilities.h>

DLocalDestination *DLocalDestination::create(ILocalWorker *worker, QObject *parent)
{
    return new DLocalDestination(worker, parent);
}

DLocalDestination::DLocalDestination(ILocalWorker *worker, QObject *parent)
    : DObject(QStringLiteral("DLocDest"), parent)
    , m_worker(worker)
{
    qRegisterMetaType<DLocalDestination *>("DLocalDestination*");
    if (!m_worker) {
        D_LOG(critical) << "ERROR: No worker defined!";
        return;
    }
    auto *abstractWorker = dynamic_cast<DAbstractWorker *>(m_worker);
    if (!abstractWorker) {
        D_LOG(critical) << "ERROR: Failure to get worker pointer";
        return;
    }

    // A start is queued even on one thread: it returns before the worker
    // sees it, so nothing the worker reports reaches an instruction that
    // does not know its order id yet. The worker's reports are taken on its
    // own turn when both share a thread (queued otherwise), in the order it
    // sent them: each is handed on in the same turn, not one turn later.
    const Qt::ConnectionType toWorker = Qt::QueuedConnection;
    const Qt::ConnectionType fromWorker = Qt::AutoConnection;
    int errorCode = 0;
    if (!connect(abstractWorker, &DAbstractWorker::sigStatusChanged, this, &DLocalDestination::sltStatusChanged,
                 fromWorker))
        errorCode |= 0x1;
    if (!connect(abstractWorker, &DAbstractWorker::sigOrderRunning, this, &DLocalDestination::sltOrderRunning,
                 fromWorker))
        errorCode |= 0x2;
    if (!connect(abstractWorker, &DAbstractWorker::sigOrderDone, this, &DLocalDestination::sltOrderStopped, fromWorker))
        errorCode |= 0x4;
    if (!connect(abstractWorker, &DAbstractWorker::sigOrderAnswer, this, &DLocalDestination::sltAnswerReceived,
                 fromWorker))
        errorCode |= 0x8;
    if (!connect(abstractWorker, &DAbstractWorker::sigOrderError, this, &DLocalDestination::sltOrderError, fromWorker))
        errorCode |= 0x10;
    // Reached through the event loop, a free worker runs the order in the same turn.
    if (!connect(this, &DLocalDestination::sigStartOrder, abstractWorker,
                 [abstractWorker](qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                                  int timeout) {
                     abstractWorker->startOrderFromDestination(orderId, commandName, parameters, timeout);
                 },
                 toWorker))
        errorCode |= 0x100;
    if (!connect(this, &DLocalDestination::sigStopOrder, abstractWorker, &DAbstractWorker::sltStopOrder, toWorker))
        errorCode |= 0x200;
    if (errorCode)
        D_LOG(critical) << "ERROR: Failure to make local destination connections , errorCode =" << Qt::hex
                        << errorCode;
}

quint64 DLocalDestination::startOrder(const QString &commandName, const QVariantMap &parameters, int timeout)
{
    const quint64 orderId = DIdBuilder::getInstance()->getId64();
    emit sigStartOrder(orderId, commandName, parameters, timeout);
    return orderId;
}

void DLocalDestination::stopOrder(quint64 orderId)
{
    emit sigStopOrder(orderId);
}

void DLocalDestination::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit sigConnectionChanged(connected);
}

void DLocalDestination::sltStatusChanged(int status)
{
    switch (status) {
    case ILocalWorker::CePsConnected:
        setConnected(true);
        break;
    case ILocalWorker::CePsDisconnected:
        setConnected(false);
        break;
    case ILocalWorker::CePsFailure:
        emit sigConnectionError();
        break;
    default:
        break;
    }
}

void DLocalDestination::sltOrderRunning(qulonglong orderId)
{
    Q_UNUSED(orderId)
}

void DLocalDestination::sltOrderStopped(qulonglong orderId, QVariantMap results)
{
    const bool doneOk = results.value(QStringLiteral("doneOk"), true).toBool();
    if (!doneOk) {
        const QString details
            = results.value(QStringLiteral("errorData")).toMap().value(QStringLiteral("errDetails")).toString();
        if (!details.isEmpty())
            emit sigOrderFailed(orderId, details);
    }
    emit sigOrderFinished(orderId, doneOk);
}

void DLocalDestination::sltAnswerReceived(qulonglong orderId, QVariantMap results)
{
    emit sigReceiveAnOrderReply(orderId, results);
}

void DLocalDestination::sltOrderError(qulonglong orderId, QVariantMap info)
{
    setConnected(false);
    QString details = info.value(QStringLiteral("errDetails")).toString();
    if (details.isEmpty() && info.contains(QStringLiteral("Connection")))
        details = QStringLiteral("Not connected to the device");
    if (!details.isEmpty())
        emit sigOrderFailed(orderId, details);
    // A refused order never runs: its instruction would otherwise wait for
    // an end that never comes. No instruction holds the keep-alive's id, so
    // ending that one changes nothing.
    emit sigOrderFinished(orderId, false);
}
