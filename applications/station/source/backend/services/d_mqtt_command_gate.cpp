/*
 * Judges one remote command at a time and returns run, refuse or drop, with a reason text for
 * refusals. The checks run from redelivery through command id and sender to the logged user's
 * right, and the first that fails decides the answer.
 */
#include "d_mqtt_command_gate.h"

#include "access_control_manager.h"
#include "app_rights.h"

namespace {

const QString c_startSequence = QStringLiteral("start_sequence");
const QString c_continueSequence = QStringLiteral("continue_sequence");
const QString c_stopSequence = QStringLiteral("stop_sequence");
const QString c_resetSequence = QStringLiteral("reset_sequence");

} // namespace

void DMqttCommandGate::setAcceptedSenders(const QStringList &senders)
{
    // A new list replaces the old one. Empty names are left out, so { "", "mes-01" } keeps only
    // "mes-01".
    m_acceptedSenders.clear();
    for (const QString &sender : senders) {
        if (!sender.isEmpty())
            m_acceptedSenders.append(sender);
    }
}

void DMqttCommandGate::setAccessControlManager(AccessControlManager *manager)
{
    m_accessControl = manager;
}

QString DMqttCommandGate::requiredRight(const QString &commandId)
{
    if (commandId == c_startSequence || commandId == c_resetSequence)
        return QString(AppRights::C_usAccessOperation);
    if (commandId == c_continueSequence)
        return QString(AppRights::C_usContinue);
    if (commandId == c_stopSequence)
        return QString(AppRights::C_usSkipAbort);
    return QString();
}

DMqttCommandGate::Decision DMqttCommandGate::check(const DMqttRemoteCommand &command)
{
    if (isRedelivery(command.correlationId))
        return { CeDrop, QString() };
    const QString right = requiredRight(command.commandId);
    // An empty right marks an unknown command here, so a new command needs its own branch in
    // requiredRight().
    if (right.isEmpty())
        return { CeRefuse, QStringLiteral("unknown_command") };
    if (command.senderId.isEmpty() || !m_acceptedSenders.contains(command.senderId))
        return { CeRefuse, QStringLiteral("sender_not_accepted") };
    // The weak pointer turns null when the manager is destroyed, so it is tested before each use
    // of the manager.
    if (!m_accessControl || m_accessControl->getUserName().isEmpty())
        return { CeRefuse, QStringLiteral("no_user_logged") };
    if (!m_accessControl->isLoggedUserAllowed(right))
        return { CeRefuse, QStringLiteral("right_missing") };
    return { CeRun, QString() };
}

bool DMqttCommandGate::isRedelivery(const QString &correlationId)
{
    // Without an id a repeated command cannot be told from a new one.
    if (correlationId.isEmpty())
        return false;
    if (m_seenIds.contains(correlationId))
        return true;
    // The set answers lookups and the queue keeps the order of arrival; both must hold the same
    // ids. When the 1001st distinct id arrives, the first leaves both and would count as new
    // again.
    m_seenIds.insert(correlationId);
    m_seenOrder.enqueue(correlationId);
    while (m_seenOrder.size() > c_correlationHistorySize)
        m_seenIds.remove(m_seenOrder.dequeue());
    return false;
}
