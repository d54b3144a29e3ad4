#include "d_http_load_points_worker.h"

#include "d_utilities_log.h"

namespace PositioningTool {

DHttpLoadPointsWorker::DHttpLoadPointsWorker(const QString &name)
    : DAbstractWorker(name)
{
    // Known by its own name, as the instance's threads and logs show it.
    setObjectName(name);
    declareFunction(QStringLiteral("httpLoadPoints"), DWorkerFunction(this, &DHttpLoadPointsWorker::cbHttpLoadPoints));
}

DHttpLoadPointsWorker::~DHttpLoadPointsWorker() = default;

bool DHttpLoadPointsWorker::isConnected()
{
    return true;
}

void DHttpLoadPointsWorker::reportRunning()
{
    setStatus(CePsConnected);
}

bool DHttpLoadPointsWorker::cbHttpLoadPoints(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(in)
    D_LOG(critical) << "[HTTPWORKER] ERROR: httpLoadPoints is not available yet, orderId =" << orderId;
    // Answered as a run that went through, with its verdict inside: a
    // failed run would be retried and counted against the worker's link.
    out.insert(QStringLiteral("doneOk"), false);
    return true;
}

} // namespace PositioningTool
