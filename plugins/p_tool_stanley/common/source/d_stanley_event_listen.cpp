/*
 * Subscribes to tightening results at the device and turns its replies into "eventData" results.
 * executeTheCommand() sends the subscription and keeps its id in m_listeningId, which
 * finishTheCommand() needs to stop it. In between, receiveEventData() drops replies that repeat
 * the last one or hold no data fields, and builds an event from the rest. A reply with "doneOk"
 * false ends the command through finishTheCommand() as well.
 */
#include "d_stanley_event_listen.h"

#include "d_stanley_device.h"
#include "d_tool_identity.h"

namespace {

const QString c_midId = QStringLiteral("mid_id");
const QString c_revision = QStringLiteral("revision");
const QString c_midParam = QStringLiteral("mid_param");
const QString c_midIdUnsubscribe = QStringLiteral("mid_id_unsubscribe");
const QString c_midIdResult = QStringLiteral("mid_id_result");
const QString c_midIdAck = QStringLiteral("mid_id_ack");
const QString c_eventData = QStringLiteral("eventData");

constexpr int c_fieldJob = 5;
constexpr int c_fieldParameterSet = 6;
constexpr int c_fieldTighteningStatus = 9;

enum EventStatus : int {
    CeStatusOther = 0,
    CeStatusOk = 1,
    CeStatusNotOk = 2,
};

//! Whether \a parameters hold a data field of a message, keyed by its number, beside what the device adds.
bool holdsDataFields(const QVariantMap &parameters)
{
    // Only a key that is a number in full counts: "5" does, "spindle_Id" does not.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        bool number = false;
        it.key().toUInt(&number, 10);
        if (number)
            return true;
    }
    return false;
}

} // namespace

DStanleyEventListen::DStanleyEventListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    const QString ui16 = QStringLiteral("ui16");
    setDescription(QStringLiteral("Start listening"));
    declareAParameter(c_midId, ui16, QStringLiteral("Mid number to request for subscription"), QVariant(60));
    declareAParameter(c_revision, ui16, QStringLiteral("variant of the anatomy of the message"), QVariant(1));
    declareAParameter(c_midParam, QStringLiteral("varM"), QStringLiteral("Payload of the message"), QVariantMap());
    declareAParameter(
        c_midIdUnsubscribe, ui16, QStringLiteral("Mid number to request for unsubscription"), QVariant(63));
    declareAParameter(c_midIdResult, ui16, QStringLiteral("Mid number of expected message result"), QVariant(61));
    declareAParameter(c_midIdAck, ui16, QStringLiteral("If subscription expect an ack"), QVariant(62));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Data from subscription"));
}

DStanleyEventListen::~DStanleyEventListen() = default;

bool DStanleyEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap subscription {
        { c_midId, getParameterValue(c_midId).toUInt() },
        { c_revision, getParameterValue(c_revision).toInt() },
        { c_midParam, getParameterValue(c_midParam) },
        { c_midIdUnsubscribe, getParameterValue(c_midIdUnsubscribe).toUInt() },
        { QStringLiteral("spindle_Id"), getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(1))) },
        { c_midIdResult, getParameterValue(c_midIdResult) },
        { c_midIdAck, getParameterValue(c_midIdAck) },
        { QStringLiteral("subscription"), true },
    };
    m_listeningId = addInstruction(QStringLiteral("device"), QStringLiteral("listenEventsData"), subscription,
        StanleyDevice::c_replyTimeoutMs, DReplyCallback(this, &DStanleyEventListen::receiveEventData));
    // Id 0 means that nothing was sent, so no reply would ever end the command; it is finished
    // here.
    if (m_listeningId != 0)
        return true;
    bool finished = false;
    commandFinish(finished);
    return false;
}

bool DStanleyEventListen::finishTheCommand(bool &ok)
{
    ok = stopTheInstruction(m_listeningId);
    // Stopped by its caller, or left by a device whose listening ended
    // undone: either way no result can come any more, so the order ends
    // rather than keep its caller waiting for tightenings.
    bool finished = false;
    // Called even if the stop failed, and with its own flag so that ok keeps the outcome of the
    // stop.
    commandFinish(finished);
    return ok;
}

bool DStanleyEventListen::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto doneOk = reply.constFind(QStringLiteral("doneOk"));
    // Only a "doneOk" that is present and false ends the listening; without the key the reply is
    // read as an event.
    if (doneOk != reply.constEnd() && !doneOk->toBool()) {
        // The device's listening has ended undone (a refused or lost
        // subscription): no result can come any more.
        bool stopped = false;
        finishTheCommand(stopped);
        return true;
    }
    const QVariantMap fields = reply.value(QStringLiteral("parameters")).toMap();
    // Compared with the last reply that held data fields: after A, a reply without such fields and
    // A again, the second A is still dropped. Skipping is no failure, hence true.
    if (fields == m_lastParameters || !holdsDataFields(fields))
        return true;
    m_lastParameters = fields;

    // A job number goes first; when it is 0, absent or unreadable, the parameter set is used: job
    // "00" and set "003" give presetNo 3.
    const quint32 job = numberField(fields, c_fieldJob);
    // The count goes up only for replies that get this far, so skipped ones leave no gap.
    QVariantMap event {
        { QStringLiteral("eventCountNo"), QVariant::fromValue<quint64>(m_eventCount++) },
        { QStringLiteral("presetNo"), job != 0 ? job : numberField(fields, c_fieldParameterSet) },
    };
    // An absent or unreadable field 9 reads as 0 and thus gives status 2; status 0 is left to
    // numbers other than 0 and 1.
    switch (numberField(fields, c_fieldTighteningStatus)) {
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
    return commandUpdateResult(c_eventData, event);
}

quint32 DStanleyEventListen::numberField(const QVariantMap &fields, int number)
{
    bool readable = false;
    // Padding does no harm: " 012" gives 12. Text that is no unsigned number gives 0, the same as
    // an absent field.
    const quint32 value = fields.value(QString::number(number)).toByteArray().trimmed().toUInt(&readable, 10);
    return readable ? value : 0;
}
