/*
 * Turns each reply of the subscription into an eventData result, once it is known to hold a value
 * and a frame id, and has the tool's identity stamped on it.
 */
#include "d_cmd_listen.h"

#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>

namespace MitutoyoCaliperTool {

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DSubscriptionListen(parameters, parent)
{
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

DCmdListen::~DCmdListen() = default;

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::eventDataReceived(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.contains(QStringLiteral("value")) || !reply.contains(QStringLiteral("frameId"))) {
        D_LOG(critical) << "ERROR: No frame provided for instructionId =" << instructionId;
        return false;
    }
    // The reply is const, so the identity goes onto a copy, and before the update, so that the
    // published event carries it.
    QVariantMap event = reply;
    stampToolIdentity(*this, event);
    commandUpdateResult(QStringLiteral("eventData"), event);
    return true;
}

} // namespace MitutoyoCaliperTool
