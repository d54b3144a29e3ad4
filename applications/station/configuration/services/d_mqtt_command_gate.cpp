/*
 * Decides whether a remote command is run, refused with a reason or silently dropped. check()
 * tests for redelivery, oversized fields, an unknown command and the sender, in that order, and
 * the first hit decides. One mutex guards the settings and the history of seen ids.
 */
#include <station/configuration/services/d_mqtt_command_gate.h>

#include <station/configuration/services/d_mqtt_protocol.h>

const QString DMqttCommandGate::c_fieldTooLong = QStringLiteral("field_too_long");

void DMqttCommandGate::setMaxFieldLength(int characters)
{
    QMutexLocker locker(&m_mutex);
    m_maxFieldLength = characters > 0 ? characters : c_defaultMaxFieldLength;
}

int DMqttCommandGate::maxFieldLength() const
{
    QMutexLocker locker(&m_mutex);
    return m_maxFieldLength;
}

void DMqttCommandGate::setAcceptedSenders(const QStringList &senders)
{
    QMutexLocker locker(&m_mutex);
    m_acceptedSenders.clear();
    // The new list replaces the old one; if nothing remains, check() accepts no sender.
    for (const QString &sender : senders) {
        if (!sender.isEmpty())
            m_acceptedSenders.append(sender);
    }
}

QStringList DMqttCommandGate::acceptedSenders() const
{
    QMutexLocker locker(&m_mutex);
    return m_acceptedSenders;
}

bool DMqttCommandGate::isKnownCommand(const QString &commandId)
{
    return MqttProtocol::commandIds().contains(commandId);
}

DMqttCommandGate::Decision DMqttCommandGate::check(const DMqttRemoteCommand &command)
{
    QMutexLocker locker(&m_mutex);
    // Runs first and records the id even if the command is refused below, so a repeat of a refused
    // command is dropped and not refused again.
    if (isRedelivery(command.correlationId))
        return { CeDrop, QString() };
    if (!command.oversizedFields.isEmpty())
        return { CeRefuse, c_fieldTooLong };
    if (!isKnownCommand(command.commandId))
        return { CeRefuse, MqttProtocol::c_unknownCommand };
    // The plant system is the requester: its identity decides, not whoever
    // is logged in at the screen, nor whether anybody is.
    if (command.senderId.isEmpty() || !m_acceptedSenders.contains(command.senderId))
        return { CeRefuse, MqttProtocol::c_senderNotAccepted };
    return { CeRun, QString() };
}

// Takes no lock itself; check() already holds the mutex.
bool DMqttCommandGate::isRedelivery(const QString &correlationId)
{
    // Without an id a repeated command cannot be told from a new one.
    if (correlationId.isEmpty())
        return false;
    if (m_seenIds.contains(correlationId))
        return true;
    m_seenIds.insert(correlationId);
    m_seenOrder.enqueue(correlationId);
    // The set answers lookups and the queue keeps the age, so both must lose the same id. Once the
    // history is full, a new id pushes out the oldest, which would then pass as new.
    while (m_seenOrder.size() > c_correlationHistorySize)
        m_seenIds.remove(m_seenOrder.dequeue());
    return false;
}
