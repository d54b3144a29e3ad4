/*
 * Adds the nutrunner's torque and angle to the shared listening command by overriding its
 * measurement hook.
 */
#include "d_cmd_eventListen.h"

#include <op_tool/d_op_result_subscription.h>

namespace StanleyTool {

using namespace StanleyToolCore;
using namespace OpTool;

using namespace OpResultSubscription;

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DStanleyEventListen(parameters, parent)
{
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

DCmdEventListen::~DCmdEventListen() = default;

QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    // The copy takes the given parameters instead of this command's own, but keeps the parent.
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

void DCmdEventListen::addMeasurements(QVariantMap &event, const QVariantMap &fields) const
{
    // "001234" becomes 1234, still in hundredths; text that is no number becomes 0.
    event.insert(QStringLiteral("convertedTorque"), numberField(fields, CeFieldTorque));
    event.insert(QStringLiteral("snugTorqueAngle"), numberField(fields, CeFieldAngle));
}

} // namespace StanleyTool
