/*
 * Starts the result listening and turns each new result into one "eventData" update. takeResult()
 * first sorts out repeats, then unreadable results, then replies without data fields, and builds
 * the event from what is left. m_lastParameters carries the last reported fields from one call to
 * the next.
 */
#include <stanley_tool/d_stanley_event_listen.h>

#include <op_tool/d_op_result_subscription.h>
#include <plugins_management/tightening/d_tool_identity.h>

namespace StanleyToolCore {

using namespace OpTool;

using namespace OpResultSubscription;

DStanleyEventListen::DStanleyEventListen(const QVariantMap &parameters, QObject *parent)
    : DOpEventListen(parameters, parent)
{
}

DStanleyEventListen::~DStanleyEventListen() = default;

bool DStanleyEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    return listen(getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(1))));
}

bool DStanleyEventListen::takeResult(const QVariantMap &fields)
{
    // The device repeats its last reply to keep the listening alive: the
    // driver's reception number tells a repeat from an equal result.
    if (fields == m_lastParameters)
        return true;
    if (isUnreadable(fields)) {
        // Remembered like a good result, so that a repeat of the same unreadable reply is not
        // reported again.
        m_lastParameters = fields;
        QVariantMap identity;
        stampToolIdentity(*this, identity);
        return reportUnreadable(identity);
    }
    // Returns before m_lastParameters is replaced and nextEventCount() is called, so such a reply
    // uses up no number and the previous result stays known to the repeat check.
    if (!holdsDataFields(fields))
        return true;
    m_lastParameters = fields;

    QVariantMap event {
        { QStringLiteral("eventCountNo"), QVariant::fromValue<quint64>(nextEventCount()) },
        { QStringLiteral("presetNo"), presetNo(fields) },
    };
    addControllerRecord(event, fields);
    // The field and the event use different codes: 0 in the field is not OK, while a "status" of 0
    // stands for any other status.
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
