/*
 * Runs a worker's orders by looking up the function declared under the command name and calling it
 * on the spot. Status changes, answers and ends are emitted as signals of the owning worker, so
 * listeners connect to the worker and not to this object. A function has to be declared before an
 * order for it arrives, or the order ends as failed.
 */
#include "d_worker_data.h"

#include "d_utilities.h"

namespace {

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

} // namespace

DWorkerData::DWorkerData(DAbstractWorker *worker)
    : DObject(QStringLiteral("DWrkrData"), worker)
    , m_workerParent(worker)
{
}

bool DWorkerData::declareFunction(const QString &commandName, const DWorkerFunction &function)
{
    if (!checkDeclaration(commandName, function))
        return false;
    // A second declaration under the same name replaces the first function.
    m_functions.insert(commandName, function);
    return true;
}

void DWorkerData::setStatus(ILocalWorker::EnPluginStatus status)
{
    // Setting the current status again emits nothing, so listeners see changes only.
    if (status == m_status)
        return;
    m_status = status;
    emit m_workerParent->sigStatusChanged(status);
}

void DWorkerData::reportOrderFailure(quint64 orderId, const QString &commandName, const QVariantMap &parameters,
                                     int errorCode, const QString &details)
{
    QVariantMap errorData { { QStringLiteral("orderId"), QVariant::fromValue<qulonglong>(orderId) },
                            { QStringLiteral("commandName"), commandName },
                            { QStringLiteral("instructionParameters"), parameters } };
    if (!details.isEmpty())
        errorData.insert(QStringLiteral("errDetails"), details);
    emit m_workerParent->sigOrderDone(orderId, { { QStringLiteral("doneOk"), false },
                                                 { QStringLiteral("errorCode"), errorCode },
                                                 { QStringLiteral("errorData"), errorData } });
}

void DWorkerData::addOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout)
{
    Q_UNUSED(timeout)
    const DWorkerFunction function = m_functions.value(commandName);
    if (function.isEmpty()) {
        D_LOG(critical) << "ERROR: addOrder orderId =" << orderId << ", no function";
        // An order without a function ends before it becomes the current one: the status stays as
        // it was, no answer is sent, and the end carries the order's own data back to the
        // listener.
        reportOrderFailure(orderId, commandName, parameters, 6, QString());
        return;
    }

    // The id and parameters are stored before the status changes, so that the function, and a
    // listener called directly by the status signal, can already read them through the worker.
    m_currentOrderId = orderId;
    m_currentParameters = parameters;
    setStatus(ILocalWorker::CePsOrderRunning);
    QVariantMap output;
    const bool doneOk = function(orderId, parameters, output);
    // Every result set goes out before the end, which is all a listener keeps of it.
    emit m_workerParent->sigOrderAnswer(orderId, output);
    // The function's boolean alone decides the end: true gives error code 0, false gives 1. The
    // output goes out as an answer in both cases.
    emit m_workerParent->sigOrderDone(orderId, { { QStringLiteral("doneOk"), doneOk },
                                                 { QStringLiteral("errorCode"), doneOk ? 0 : 1 } });
    // The current order is cleared after its end was emitted, so a directly connected listener can
    // still read it. The id 0 then stands for no running order.
    m_currentOrderId = 0;
    m_currentParameters.clear();
    setStatus(ILocalWorker::CePsReady);
}
