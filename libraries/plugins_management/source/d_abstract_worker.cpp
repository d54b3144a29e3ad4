#include "d_abstract_worker.h"

#include "d_utilities.h"
#include "d_worker_data.h"

DAbstractWorker::DAbstractWorker(const QString &name)
    : DObject(QStringLiteral("DAbsWrkr"), QString(), name, nullptr)
    , m_data(new DWorkerData(this))
{
    setStatus(CePsStarted);
}

// The private data is a child and goes with the worker.
DAbstractWorker::~DAbstractWorker() = default;

bool DAbstractWorker::hasData() const
{
    if (m_data)
        return true;
    D_LOG(critical) << "ERROR: undefined worker data pointer";
    return false;
}

bool DAbstractWorker::declareFunction(const QString &commandName, const DWorkerFunction &function)
{
    return hasData() && m_data->declareFunction(commandName, function);
}

ILocalWorker::EnPluginStatus DAbstractWorker::getStatus() const
{
    return hasData() ? m_data->status() : EnPluginStatus(0);
}

void DAbstractWorker::setStatus(EnPluginStatus status)
{
    if (hasData())
        m_data->setStatus(status);
}

quint64 DAbstractWorker::currentOrderId() const
{
    return hasData() ? m_data->currentOrderId() : 0;
}

QVariantMap DAbstractWorker::getCurrentOrderParameters()
{
    return hasData() ? m_data->currentOrderParameters() : QVariantMap();
}

void DAbstractWorker::sltStartOrder(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                                    int timeout)
{
    if (!hasData())
        return;
    if (!isConnected() && commandName != QLatin1String("connect")) {
        emit sigOrderError(orderId, { { QStringLiteral("Connection"), QStringLiteral("Undone") } });
        return;
    }
    m_data->addOrder(orderId, commandName, parameters, timeout);
}

void DAbstractWorker::sltStopOrder(qulonglong orderId)
{
    // Orders run to their end as soon as they arrive, and a stop always
    // arrives after its start: there is nothing left to halt.
    Q_UNUSED(orderId)
}
