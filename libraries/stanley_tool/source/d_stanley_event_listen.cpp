#include "d_stanley_event_listen.h"

#include "d_op_result_subscription.h"
#include "d_op_tool_device.h"
#include "d_tool_identity.h"

namespace StanleyToolCore {

using namespace OpTool;

using namespace OpResultSubscription;

DStanleyEventListen::DStanleyEventListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    declare(*this);
}

DStanleyEventListen::~DStanleyEventListen() = default;

bool DStanleyEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap subscription =
        request(*this, getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(1))));
    m_listeningId = addInstruction(QStringLiteral("device"), QStringLiteral("listenEventsData"), subscription,
        OpToolDevice::c_replyTimeoutMs, DReplyCallback(this, &DStanleyEventListen::receiveEventData));
    return m_listeningId != 0;
}

bool DStanleyEventListen::finishTheCommand(bool &ok)
{
    ok = stopTheInstruction(m_listeningId);
    // Stopped by its caller, or left by a device whose listening ended
    // undone: either way no result can come any more, so the order ends
    // rather than keep its caller waiting for tightenings.
    bool finished = false;
    commandFinish(finished);
    return ok;
}

bool DStanleyEventListen::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (endedUndone(reply)) {
        // The device's listening has ended undone (a refused or lost
        // subscription): no result can come any more.
        bool stopped = false;
        finishTheCommand(stopped);
        return true;
    }
    const QVariantMap fields = reply.value(QStringLiteral("parameters")).toMap();
    if (fields == m_lastParameters || !holdsDataFields(fields))
        return true;
    m_lastParameters = fields;

    QVariantMap event {
        { QStringLiteral("eventCountNo"), QVariant::fromValue<quint64>(m_eventCount++) },
        { QStringLiteral("presetNo"), presetNo(fields) },
    };
    switch (numberField(fields, CeFieldTighteningStatus)) {
    case 1:
        event.insert(QStringLiteral("status"), int(CeStatusOk));
        break;
    case 0:
        event.insert(QStringLiteral("status"), int(CeStatusNotOk));
        break;
    default:
        event.insert(QStringLiteral("status"), int(CeStatusOther));
        break;
    }
    stampToolIdentity(*this, event);
    addMeasurements(event, fields);
    return commandUpdateResult(QStringLiteral("eventData"), event);
}

} // namespace StanleyToolCore
