#pragma once

#include <wrench_tool/d_subscription_listen.h>

namespace MitutoyoCaliperTool {

/*!
 * "startListening" of the caliper tool (stop "stopListening"): every
 * reading of the receiver ({"value", "frameId", …}) is passed on unchanged
 * as one "eventData" update, with the tool's "serialNumber",
 * "validityDate" and "toolName" set in place of any of those names. The
 * tool neither judges nor converts the value.
 *
 * A reply without "value" or without "frameId" is a critical line and no
 * event.
 */
class DCmdListen : public WrenchTool::DSubscriptionListen
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);
    ~DCmdListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool eventDataReceived(quint64 instructionId, const QVariantMap &reply) override;
};

} // namespace MitutoyoCaliperTool
