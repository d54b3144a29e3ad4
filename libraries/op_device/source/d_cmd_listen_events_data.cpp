/*
 * Keeps a subscription open at the driver and passes each message on as results until the
 * listening ends. executeTheCommand() starts the recurrent instruction and watches its signals,
 * and replySubscription() handles what arrives. There are two ways out: finishTheCommand() when
 * the caller stops, and endInFailure() when the subscription is refused or lost. Both share
 * m_ended, which makes the first end the only one.
 */
#include "d_cmd_listen_events_data.h"

#include <plugins_management/bus/d_instruction.h>
#include <op_device/d_op_mid_exchange.h>
#include <plugins_management/commands/d_order.h>
#include <utilities/logging/d_utilities_log.h>

namespace OpDevice {

namespace {

const QString c_midId = QStringLiteral("mid_id");
const QString c_revision = QStringLiteral("revision");
const QString c_spindleId = QStringLiteral("spindle_Id");
const QString c_midParam = QStringLiteral("mid_param");
const QString c_midIdUnsubscribe = QStringLiteral("mid_id_unsubscribe");
const QString c_midIdResult = QStringLiteral("mid_id_result");
const QString c_midIdAck = QStringLiteral("mid_id_ack");
const QString c_responseId = QStringLiteral("response_id");
const QString c_parameters = QStringLiteral("parameters");
const QString c_isSubscripted = QStringLiteral("is_subscripted");

constexpr int c_subscribeTimeoutMs = 2000;

} // namespace

DCmdListenEventsData::DCmdListenEventsData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    const QString ui16 = QStringLiteral("ui16");
    setDescription(QStringLiteral("Return subscription value every time it arrive"));
    // The four MID defaults form one set: subscribe 34, result 35, acknowledge 36, unsubscribe 37.
    // A caller that changes one of them has to give the others to match.
    declareAParameter(c_midId, ui16, QStringLiteral("Mid number to request for subscription"), QVariant(34));
    declareAParameter(c_revision, ui16, QStringLiteral("variant of the anatomy of the message"), QVariant(1));
    declareAParameter(c_spindleId, ui16, QStringLiteral("Spindle id"), QVariant(1));
    declareAParameter(c_midParam, QStringLiteral("varM"), QStringLiteral("Payload of the message"));
    declareAParameter(
        c_midIdUnsubscribe, ui16, QStringLiteral("Mid number to request for unsubscription"), QVariant(37));
    declareAParameter(c_midIdResult, ui16, QStringLiteral("Mid number of expected message result"), QVariant(35));
    declareAParameter(c_midIdAck, ui16, QStringLiteral("If subscription expect an ack"), QVariant(36));
    declareAResult(
        c_responseId, QStringLiteral("int"), QStringLiteral("Id of the message received in response"), QVariant(0));
    declareAResult(c_parameters, QStringLiteral("varM"),
        QStringLiteral("Parameter representing the payload of the received message"));
}

DCmdListenEventsData::DCmdListenEventsData(QObject *parent)
    : DCmdListenEventsData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenEventsData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenEventsData>(new DCmdListenEventsData(parameters, parent()));
}

void DCmdListenEventsData::linkWithItsOrder(QObject *order)
{
    DAbstractCommand::linkWithItsOrder(order);
    // The cast gives null for an order of another class; endInFailure() then marks the end but
    // reports nothing.
    m_order = qobject_cast<DOrder *>(order);
}

bool DCmdListenEventsData::executeTheCommand()
{
    if (!commandExecute())
        return false;

    const QVariantMap subscription {
        { c_midId, getParameterValue(c_midId).toUInt() },
        { c_revision, getParameterValue(c_revision).toInt() },
        { c_spindleId, getParameterValue(c_spindleId).toUInt() },
        { c_midParam, getParameterValue(c_midParam) },
        { c_midIdUnsubscribe, getParameterValue(c_midIdUnsubscribe).toUInt() },
        { c_midIdResult, getParameterValue(c_midIdResult) },
        { c_midIdAck, getParameterValue(c_midIdAck) },
        { QStringLiteral("subscription"), true },
    };
    // The id is kept because each later stop, by the caller or after a failure, has to name this
    // instruction.
    m_instructionId = addInstruction(OpMidExchange::driverRole(), QStringLiteral("subscribe"), subscription,
        c_subscribeTimeoutMs, DReplyCallback(this, &DCmdListenEventsData::replySubscription));
    if (m_instructionId == 0)
        return false;

    // An unanswered subscription only reports its failure, and one that the
    // driver ends on its own ends without a failure: a recurrent instruction
    // does not finish its command either way, so the listening ends here.
    const QSharedPointer<IInstruction> instruction = getInstruction(m_instructionId);
    // IInstruction is reached through its interface, so dynamic_cast crosses to the QObject side
    // before qobject_cast checks the class. If either gives null, no signal is connected and a
    // lost subscription is not noticed here.
    if (auto *sender = qobject_cast<DInstruction *>(dynamic_cast<QObject *>(instruction.data()))) {
        const auto subscriptionLost = [this] {
            // Both signals lead here, and a refusal or the caller's stop may have ended the
            // listening already.
            if (m_ended)
                return;
            D_LOG(critical) << "ERROR: Subscription failed for instructionId =" << m_instructionId;
            stopTheInstruction(m_instructionId);
            // No answer came with the signal, so the caller gets doneOk false alone.
            endInFailure({});
        };
        // With this as the context object, Qt drops both connections when the command is
        // destroyed, so the lambda cannot run on a dead command.
        connect(sender, &DInstruction::sigInstructionFailed, this, subscriptionLost);
        connect(sender, &DInstruction::sigInstructionFinished, this, subscriptionLost);
    }
    return true;
}

bool DCmdListenEventsData::replySubscription(quint64 instructionId, const QVariantMap &reply)
{
    // Applies to each message, not just the first: one without a true is_subscripted flag ends the
    // listening.
    if (reply.contains(c_isSubscripted) && reply.value(c_isSubscripted).toBool()) {
        return commandUpdateResults(
            { { c_responseId, reply.value(c_responseId) }, { c_parameters, reply.value(c_parameters) } });
    }

    D_LOG(critical) << "ERROR: Subscription failed for instructionId =" << instructionId;
    stopTheInstruction(m_instructionId);
    endInFailure({ { c_responseId, reply.value(c_responseId) }, { c_parameters, reply.value(c_parameters) } });
    // Handled: the refusal must not reach the caller as results of a standing subscription.
    return true;
}

bool DCmdListenEventsData::finishTheCommand(bool &ok)
{
    // A stop that comes after the end, such as one following a refusal, succeeds without touching
    // the instruction again.
    if (m_ended) {
        ok = true;
        return ok;
    }
    ok = stopTheInstruction(m_instructionId);
    // Stopped by its caller, the order has nothing left to wait for: without
    // this end every listening would leave its order behind in the device.
    m_ended = true;
    // The outcome of commandFinish() is not passed on; the caller learns only whether the
    // instruction was stopped.
    bool finished = false;
    commandFinish(finished);
    return ok;
}

void DCmdListenEventsData::endInFailure(const QVariantMap &results)
{
    if (m_ended)
        return;
    // Set before the signal below, so that a stop or a lost subscription triggered by it finds the
    // listening already ended.
    m_ended = true;
    if (!m_order)
        return;
    // The caller hears "doneOk" false first; the order's end then repeats
    // that reply with "orderFinished", which closes the caller's instruction.
    QVariantMap closing;
    // Entries the reply did not hold are invalid and are left out: a refusal with only response_id
    // 4 closes as response_id 4 and doneOk false, without parameters.
    for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
        if (it.value().isValid())
            closing.insert(it.key(), it.value());
    }
    // Inserted after the copy, so that no entry of the same name can replace the failure.
    closing.insert(QStringLiteral("doneOk"), false);
    // The results have to be in the order before the signal, since its end repeats them to the
    // caller.
    m_order->setResults(closing);
    emit sigCommandFinished(false);
}

} // namespace OpDevice
