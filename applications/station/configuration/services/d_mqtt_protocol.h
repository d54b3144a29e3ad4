#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/*!
 * \file
 * The words of the station's MQTT interface with the plant, in one place:
 * the topics below the station's root, the message types of the envelopes,
 * the commands it takes and the texts it answers or publishes. The service
 * (DMqttService), its production events (DMqttProductionEvents) and its
 * command checks (DMqttCommandGate) speak through these; the reference
 * "mqtt_interface.md" beside them describes each, and a test holds the two
 * together.
 */
namespace MqttProtocol {

//! The root of every topic unless the configuration's "rootTopic" names another.
inline const QString c_defaultRootTopic = QStringLiteral("HALVO_CORVEL/{{HALVO_SERIAL}}");
//! Stands for the station's serial number in the root topic.
inline const QString c_serialPlaceholder = QStringLiteral("{{HALVO_SERIAL}}");

// The topics below the root.
inline const QString c_systemStatusTopic = QStringLiteral("STATUS/SYSTEM");
inline const QString c_sequenceStatusTopic = QStringLiteral("STATUS/SEQUENCE");
inline const QString c_sequenceDataTopic = QStringLiteral("DATA/SEQUENCE");
inline const QString c_stepStatusTopic = QStringLiteral("STATUS/STEP");
inline const QString c_stepDataTopic = QStringLiteral("DATA/STEP");
inline const QString c_actionStatusTopic = QStringLiteral("STATUS/ACTION");
inline const QString c_actionDataTopic = QStringLiteral("DATA/ACTION");
//! Where the plant's commands come, unless the configuration's "commandTopic" names another.
inline const QString c_defaultCommandTopic = QStringLiteral("COMMAND");
//! Where the answers go, unless the configuration's "responseTopic" names another.
inline const QString c_defaultResponseTopic = QStringLiteral("RESPONSE");

// The envelopes' "message_type".
inline const QString c_systemStatusType = QStringLiteral("iot/system_status");
inline const QString c_sequenceStatusType = QStringLiteral("iot/sequence_status");
inline const QString c_sequenceDataType = QStringLiteral("iot/sequence_data");
inline const QString c_stepStatusType = QStringLiteral("iot/step_status");
inline const QString c_stepDataType = QStringLiteral("iot/step_data");
inline const QString c_actionStatusType = QStringLiteral("iot/action_status");
inline const QString c_actionDataType = QStringLiteral("iot/action_data");
inline const QString c_commandAcceptedType = QStringLiteral("iot/command_accepted");
inline const QString c_commandFailureType = QStringLiteral("iot/command_failure");

// The commands' "command_id".
inline const QString c_startSequence = QStringLiteral("start_sequence");
inline const QString c_continueSequence = QStringLiteral("continue_sequence");
inline const QString c_stopSequence = QStringLiteral("stop_sequence");
inline const QString c_resetSequence = QStringLiteral("reset_sequence");

// The system status ("status" of the system status message).
inline const QString c_statusIdle = QStringLiteral("IDLE");
inline const QString c_statusNotLogged = QStringLiteral("NOT_LOGGED");
inline const QString c_statusProducing = QStringLiteral("PRODUCING");
inline const QString c_statusBusy = QStringLiteral("BUSY");
inline const QString c_statusShuttingDown = QStringLiteral("SHUTTING_DOWN");
//! The last will: what the broker publishes when the station is gone without a word.
inline const QString c_statusDisconnected = QStringLiteral("DISCONNECTED");

// The "error_message" of the refusals the service gives itself, before a command runs.
inline const QString c_unknownCommand = QStringLiteral("unknown_command");
inline const QString c_senderNotAccepted = QStringLiteral("sender_not_accepted");
inline const QString c_commandQueueFull = QStringLiteral("command_queue_full");

//! One message the station publishes: its topic below the root and its type.
struct Message
{
    QString topic;
    QString type;
};

//! Every message the station publishes, the answers to commands on the default response topic.
inline QList<Message> publishedMessages()
{
    return { { c_systemStatusTopic, c_systemStatusType }, { c_sequenceStatusTopic, c_sequenceStatusType },
        { c_sequenceDataTopic, c_sequenceDataType }, { c_stepStatusTopic, c_stepStatusType },
        { c_stepDataTopic, c_stepDataType }, { c_actionStatusTopic, c_actionStatusType },
        { c_actionDataTopic, c_actionDataType }, { c_defaultResponseTopic, c_commandAcceptedType },
        { c_defaultResponseTopic, c_commandFailureType } };
}

inline QStringList commandIds() { return { c_startSequence, c_continueSequence, c_stopSequence, c_resetSequence }; }

inline QStringList systemStatuses()
{
    return { c_statusIdle, c_statusNotLogged, c_statusProducing, c_statusBusy, c_statusShuttingDown,
        c_statusDisconnected };
}

inline QStringList serviceRefusals() { return { c_unknownCommand, c_senderNotAccepted, c_commandQueueFull }; }

} // namespace MqttProtocol
