/*
 * Runs a subscription in two phases, each an instruction to the driver's worker. Starting the
 * command sends the subscription and keeps its instruction id, along with the values the stop will
 * need. Finishing it stops that instruction, sends the unsubscription and holds the command open
 * until the reply, which then ends it. The two instruction ids, 0 until their instruction is
 * issued, tell finishTheCommand which phase it is in.
 */
#include "d_cmd_drv_subscribe.h"

#include "d_cmd_drv_open_protocol_names.h"

#include <plugins_management/bus/i_instruction.h>

namespace OpenProtocolDriver {

using namespace OpenProtocolKeys;

namespace {
const QString c_midIdUnsubscribe = QStringLiteral("mid_id_unsubscribe");
const QString c_midIdResult = QStringLiteral("mid_id_result");
const QString c_midIdAck = QStringLiteral("mid_id_ack");
} // namespace

DCmdDrvSubscribe::DCmdDrvSubscribe(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("subscribe"), QStringLiteral("unsubscribe"), parameters, parent)
{
    setDescription(QStringLiteral("Subscribe to the controler and return updates by the time"));
    // With no numbers given, the command asks with MID 34, receives results as 35, acknowledges
    // them with 36 and unsubscribes with 37.
    declareAParameter(midId, ui16, QStringLiteral("Mid number to request for subscription"), QVariant(34));
    declareAParameter(revision, ui16, revisionDescription, QVariant(1));
    declareAParameter(midParam, varM, payloadDescription);
    declareAParameter(spindleId, ui16, spindleDescription, QVariant(1));
    declareAParameter(
        c_midIdUnsubscribe, ui16, QStringLiteral("Mid number to request for unsubscription"), QVariant(37));
    declareAParameter(c_midIdResult, ui16, QStringLiteral("Mid number of expected message result"), QVariant(35));
    declareAParameter(c_midIdAck, ui16, QStringLiteral("If subscription expect an ack"), QVariant(36));
    declareAResult(QStringLiteral("is_subscripted"), QStringLiteral("bool"),
        QStringLiteral("return true if subscription has been accepted"));
    declareAResult(responseId, QStringLiteral("int"), responseIdDescription, QVariant(0));
    declareAResult(OpenProtocolKeys::parameters, varM, parametersDescription);
}

DCmdDrvSubscribe::DCmdDrvSubscribe(QObject *parent)
    : DCmdDrvSubscribe(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSubscribe::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSubscribe>(new DCmdDrvSubscribe(parameters, parent()));
}

bool DCmdDrvSubscribe::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Kept in members because finishTheCommand builds its request from them.
    m_midIdUnsubscribe = getParameterValue(c_midIdUnsubscribe).toInt();
    m_midIdResult = getParameterValue(c_midIdResult).toInt();
    m_midIdAck = getParameterValue(c_midIdAck).toInt();
    m_spindleId = getParameterValue(spindleId).toInt();
    m_revision = getParameterValue(revision).toInt();
    const QVariantMap request { { midId, getParameterValue(midId).toInt() }, { revision, m_revision },
        { midParam, getParameterValue(midParam) }, { c_midIdResult, getParameterValue(c_midIdResult) },
        { c_midIdAck, getParameterValue(c_midIdAck) }, { spindleId, getParameterValue(spindleId) },
        { c_midIdUnsubscribe, m_midIdUnsubscribe }, { QStringLiteral("subscription"), true } };
    // Stays 0 if the instruction is refused, and finishTheCommand then ends the command with
    // nothing to unsubscribe.
    m_subscribeInstructionId = addInstruction(QString(), QStringLiteral("sendMidSubscribe"), request, workerTimeoutMs);
    return m_subscribeInstructionId != 0;
}

bool DCmdDrvSubscribe::finishTheCommand(bool &ok)
{
    // Finishing stops every instruction still outstanding, the unsubscription
    // too: the command ends on its answer, or when that instruction ends
    // without one, which the base reports here again.
    if (m_subscribeInstructionId == 0 || m_unsubscribeInstructionId != 0)
        return commandFinish(ok);
    // The controller keeps one subscription per link: the worker sends the
    // unsubscription only when no other listening of the link needs it.
    const QSharedPointer<IInstruction> subscription = getInstruction(m_subscribeInstructionId);
    // Read before the stop and passed on as "listening": the worker uses it to forget this order
    // even when the unsubscription reaches it before the stop does.
    const qulonglong listening = subscription ? subscription->getOrderId() : 0;
    const bool stopped = stopTheInstruction(m_subscribeInstructionId);
    // The worker replaces the revision and spindle given here with those the link's subscription
    // was made with, which may come from another order.
    const QVariantMap request { { midId, m_midIdUnsubscribe }, { revision, m_revision }, { spindleId, m_spindleId },
        { c_midIdResult, m_midIdResult }, { QStringLiteral("listening"), listening } };
    m_unsubscribeInstructionId = addInstruction(QString(), QStringLiteral("sendMidUnsubscribe"), request,
        workerTimeoutMs, DReplyCallback(this, &DCmdDrvSubscribe::receiveUnsubscribeReply));
    // Set once here and read again when the reply comes, so the outcome of the stop does not
    // depend on what the controller answers.
    m_unsubscribed = stopped && m_unsubscribeInstructionId != 0;
    ok = m_unsubscribed;
    // Returning without commandFinish keeps the command alive for the reply. If either step
    // failed, it ends at once.
    if (ok)
        return true;
    return commandFinish(ok);
}

bool DCmdDrvSubscribe::receiveUnsubscribeReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    // The subscription's results stay as the last pushed MID left them.
    bool ok = m_unsubscribed;
    commandFinish(ok);
    return true;
}

} // namespace OpenProtocolDriver
