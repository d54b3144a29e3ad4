#pragma once

#include "d_abstract_worker.h"

namespace PositioningTool {

/*!
 * The local worker that sends point lists to the positioning controller
 * over HTTP, page by page ("httpLoadPoints"). It has no link of its own to
 * watch: it always counts as connected, and it never changes the tool's
 * connection state.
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

private:
    bool cbHttpLoadPoints(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
};

} // namespace PositioningTool
