#pragma once

#include "d_abstract_worker.h"

namespace PositioningTool {

/*!
 * The local worker that sends point lists to the positioning controller
 * over HTTP, page by page ("httpLoadPoints"). It has no link of its own to
 * watch: once running it counts as connected.
 *
 * The upload itself is not available in this version: "httpLoadPoints"
 * answers at once with "doneOk" false and a log line saying so.
 */
class DHttpLoadPointsWorker : public DAbstractWorker
{
    Q_OBJECT

public:
    explicit DHttpLoadPointsWorker(const QString &name);
    ~DHttpLoadPointsWorker() override;

    bool isConnected() override;
    //! Tells the local destination that the worker runs and takes orders; on the worker's thread.
    void reportRunning();

private:
    bool cbHttpLoadPoints(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
};

} // namespace PositioningTool
