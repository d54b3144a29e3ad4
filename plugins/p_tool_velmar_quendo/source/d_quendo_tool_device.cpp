/*
 * Gives the tool's commands one way to send an order to the device role and shared readings of its
 * replies, none of which keep state.
 */
#include "d_quendo_tool_device.h"

#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace QuendoTool {

namespace {

const int c_deviceTimeoutMs = 4000;

} // namespace

quint64 sendToDevice(DAbstractCommand &command, const QString &name, const QVariantMap &parameters,
    const DReplyCallback &replyCallback)
{
    const quint64 id = command.addInstruction(QStringLiteral("device"), name, parameters, c_deviceTimeoutMs, replyCallback);
    if (id == 0)
        D_STATIC_LOG(critical) << "ERROR:" << command.commandName() << ": failure to send" << name << "to the device";
    // The caller gets the 0 as well, since the log line alone does not stop its next step.
    return id;
}

QVariantMap toolIdentity(DAbstractCommand &command)
{
    QVariantMap identity;
    stampToolIdentity(command, identity);
    return identity;
}

MapEntry takeMap(const QVariantMap &reply, const QString &key, QVariantMap &entry, bool withReceived)
{
    const auto found = reply.constFind(key);
    if (found == reply.cend()) {
        D_STATIC_LOG(critical) << "ERROR: Invalid reply format";
        return MapEntry::Missing;
    }
    // The type must be exactly QVariantMap; nothing is converted, and entry keeps its former
    // content unless Found is returned.
    if (found->userType() != QMetaType::QVariantMap) {
        if (withReceived) {
            D_STATIC_LOG(critical) << "ERROR: Reply data format not managed, received type :" << found->typeName()
                                   << ", values =" << *found;
        } else {
            D_STATIC_LOG(critical) << "ERROR: Reply data format not managed";
        }
        return MapEntry::NotAMap;
    }
    entry = found->toMap();
    return MapEntry::Found;
}

bool confirmsLocked(const QVariantMap &reply)
{
    // Both keys are needed: a missing one reads as false or as an empty text, so an incomplete
    // reply counts as not locked.
    return reply.value(QStringLiteral("doneOk")).toBool()
        && reply.value(QStringLiteral("lockStatus")).toString() == QLatin1String("locked");
}

} // namespace QuendoTool

} // namespace VelmarQuendoTool
