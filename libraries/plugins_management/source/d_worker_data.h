#pragma once

#include "d_abstract_worker.h"
#include "d_object.h"

#include <QMap>

/*!
 * The state of one DAbstractWorker: its status, its worker functions and
 * the order that runs.
 *
 * Orders arrive through queued connections and each runs to its end inside
 * addOrder(), so they run one at a time, in arrival order.
 */
class DWorkerData : public DObject
{
    Q_OBJECT

public:
    explicit DWorkerData(DAbstractWorker *worker);

    bool declareFunction(const QString &commandName, const DWorkerFunction &function);
    ILocalWorker::EnPluginStatus status() const { return m_status; }
    void setStatus(ILocalWorker::EnPluginStatus status);
    void addOrder(quint64 orderId, const QString &commandName, const QVariantMap &parameters, int timeout);
    quint64 currentOrderId() const { return m_currentOrderId; }
    QVariantMap currentOrderParameters() const { return m_currentParameters; }

private:
    void reportOrderFailure(quint64 orderId, const QString &commandName, const QVariantMap &parameters,
                            int errorCode, const QString &details);

    DAbstractWorker *m_workerParent;
    ILocalWorker::EnPluginStatus m_status = ILocalWorker::CePsDisconnected;
    QMap<QString, DWorkerFunction> m_functions;
    quint64 m_currentOrderId = 0;
    QVariantMap m_currentParameters;
};
