/*
 * Connects the station to the plant's MQTT broker: it publishes the station's status and
 * production messages and turns commands from the plant into signals. loadConfigAndStart reads the
 * settings and opens the connection; onConnected then installs the checks, subscribes and sends
 * what waited. Commands are screened on the client's worker thread and read again in
 * handleIncomingMessage, which emits the signal; the answer comes back through
 * sendCommandResponse. Outgoing messages take two ways: production messages go through the outbox
 * until the broker acknowledges them, while the system status is sent directly or held in a
 * bounded memory buffer.
 */
#include <station/configuration/services/d_mqtt_service.h>

#include <station/configuration/services/d_mqtt_protocol.h>
#include <station/configuration/services/d_mqtt_service_p.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <core/d_app_data.h>
#include <plugins_management/bus/d_bus_observer.h>
#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>
#include <mqtt/d_mqtt_client.h>
#include <comm/d_password_crypto.h>
#include <station/common/d_system_variables.h>
#include <utilities/logging/d_utilities_log.h>
#include <configuration/directories.h>
#include <utilities/json/json_tools.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUuid>

#include <utility>

namespace {

// The results manager, whose commands carry the sequencer's reports.
const QUuid c_resultsManagerId(QStringLiteral("{eebad5e9-90c7-423b-be2b-3ede652443d6}"));

using MqttProtocol::c_serialPlaceholder;
using MqttProtocol::c_systemStatusType;
const QString &c_systemStatusSuffix = MqttProtocol::c_systemStatusTopic;
// The service's entry in the services metadata and its certificates folder.
const QString c_serviceName = QStringLiteral("mqtt_client");
const QString c_certificatesFolder = QStringLiteral("mqtt");
constexpr int c_securityLevel = 4;

// A member of another type counts as missing and gives the fallback. An empty text is still a
// text: "commandTopic": "" yields "", not the default.
QString textMember(const QJsonObject &object, const QString &key, const QString &fallback = QString())
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// Texts are not converted: "port": "8883" gives the fallback, and so does a number that is not
// whole, such as 2.5, because toInt() takes its argument for those.
int intMember(const QJsonObject &object, const QString &key, int fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toInt(fallback) : fallback;
}

// Accepts JSON true and false alone; 1 or "true" give the fallback, so "enabled": 1 leaves the
// service off.
bool boolMember(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A missing member, or one that is not an array, gives an empty list. Entries that are not texts
// are skipped without a word: ["A", 5, "B"] gives A and B.
QStringList textList(const QJsonObject &object, const QString &key)
{
    QStringList texts;
    const QJsonArray array = object.value(key).toArray();
    for (const QJsonValue &value : array) {
        if (value.isString())
            texts.append(value.toString());
    }
    return texts;
}

/*!
 * The description of the broker connection that the configuration page's
 * connection test hands to the certificate manager, read from the file the
 * page wrote. The MQTT client is a service of the client role that may be
 * disabled: its TLS members always apply, its package only in mutual TLS.
 * Holds the package password in clear: never log it.
 */
QVariantMap connectionDescription(const QJsonObject &file)
{
    const int tlsMode = intMember(file, QStringLiteral("tlsMode"), 0);
    const bool customize = boolMember(file, QStringLiteral("customizeService"), false);
    const QString certificatesPath = PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString()
        + QLatin1Char('/') + c_certificatesFolder;
    // Only an editor build in custom mode may refuse self-signed roots.
    bool allowSelfSigned = true;
    // Example for an editor build with "customizeService" true: mode 0 gives false, mode 1 without
    // the member gives false, mode 1 with "allowSelfSigned" true gives true. In every other build,
    // or without customizing, the file's member is not read and the value stays true.
    if (PreConfiguration::isEditorOnly() && customize)
        allowSelfSigned = tlsMode != 0 && boolMember(file, QStringLiteral("allowSelfSigned"), false);
    QString packagePath;
    QString packagePassword;
    // Outside mutual TLS the package path and password stay empty, even if the file still holds
    // them from an earlier setting.
    if (tlsMode == 2) {
        const QString packageName = textMember(file, QStringLiteral("p12FilePath"));
        if (!packageName.isEmpty())
            packagePath = certificatesPath + QLatin1Char('/') + packageName;
        packagePassword = DPasswordCrypto::decrypt(textMember(file, QStringLiteral("p12Password")), false);
    }
    return QVariantMap {
        { QStringLiteral("serviceName"), c_serviceName },
        { QStringLiteral("serverAddress"), textMember(file, QStringLiteral("serverAddress")) },
        { QStringLiteral("port"), intMember(file, QStringLiteral("port"), 0) },
        { QStringLiteral("tlsMode"), tlsMode },
        { QStringLiteral("customizeService"), customize },
        { QStringLiteral("allowSelfSigned"), allowSelfSigned },
        { QStringLiteral("certificatesPath"), certificatesPath },
        { QStringLiteral("p12FilePath"), packagePath },
        { QStringLiteral("p12Password"), packagePassword },
    };
}

/*!
 * Why \a configuration cannot carry the broker connection in \a tlsMode,
 * empty when it can. Without CA certificates the transport would fall back
 * to the system's trust store, and mutual TLS needs our own certificate.
 */
QString tlsConfigurationFault(const QSslConfiguration &configuration, int tlsMode)
{
    // A null configuration has no CA certificates either, so it is tested first to log the more
    // exact reason. In mode 1 a CA certificate is enough; from mode 2 on the client's certificate
    // and its private key must both be there.
    if (configuration.isNull())
        return QStringLiteral("no TLS configuration could be built");
    if (configuration.caCertificates().isEmpty())
        return QStringLiteral("no CA certificate to verify the broker");
    if (tlsMode >= 2 && (configuration.localCertificate().isNull() || configuration.privateKey().isNull()))
        return QStringLiteral("no client certificate for mutual TLS");
    return QString();
}

} // namespace

// ---------------------------------------------------------------- private part

DMqttServicePrivate::DMqttServicePrivate(DMqttService *service)
    : q(service)
    , m_productionEvents(*this)
{
}

// Resolves the root on each call, so the result follows the system variables as they are now;
// whoever needs a fixed topic keeps the returned text, as onConnected does for the worker. Without
// system variables the root is taken literally and the serial number becomes a level of its own:
// root "A/B", serial "7" and suffix "COMMAND" give "A/B/7/COMMAND".
QString DMqttServicePrivate::buildTopic(const QString &suffix) const
{
    if (m_systemVariables)
        return m_systemVariables->resolve(m_rootTopic) + QLatin1Char('/') + suffix;
    return m_rootTopic + QLatin1Char('/') + m_serialNumber + QLatin1Char('/') + suffix;
}

// Empty ids are left out instead of being sent as empty texts, so a reader tests for the member's
// presence. The date is the UTC time at which the message is built: one that waits offline keeps
// the time of its event, not that of its sending.
QJsonObject DMqttServicePrivate::buildHeader(
    const QString &messageType, const QString &correlationId, const QString &messageId)
{
    QJsonObject header {
        { QStringLiteral("date"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate) },
        { QStringLiteral("protocol_version"), QStringLiteral("1.0.0") },
        { QStringLiteral("message_type"), messageType },
    };
    if (!correlationId.isEmpty())
        header.insert(QStringLiteral("correlation_id"), correlationId);
    if (!messageId.isEmpty())
        header.insert(QStringLiteral("message_id"), messageId);
    return header;
}

// Uses nothing of a service object, which lets the worker thread build its refusals through
// failureMessage while the service's thread is busy.
QByteArray DMqttServicePrivate::buildMessage(
    const QString &messageType, const QJsonObject &payload, const QString &correlationId, const QString &messageId)
{
    // A JSON object keeps its members sorted by key, so the compact text
    // lists them in ascending order at every level.
    const QJsonObject message {
        { QStringLiteral("header"), buildHeader(messageType, correlationId, messageId) },
        { QStringLiteral("payload"), payload },
    };
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// The Sink's way out for DMqttProductionEvents, which got this object as its sink in the
// constructor.
void DMqttServicePrivate::publish(const QString &topicSuffix, const QString &messageType, const QJsonObject &payload)
{
    publishProductionMessage(topicSuffix, messageType, payload);
}

// The message goes into the outbox first and is sent from there, so one code path serves both the
// connected and the offline case. Topic and bytes are fixed here; a change of the root topic or
// serial number does not reach messages already waiting.
void DMqttServicePrivate::publishProductionMessage(
    const QString &topicSuffix, const QString &messageType, const QJsonObject &payload)
{
    // The id is part of the stored bytes, so a message sent again after a lost connection carries
    // the same id and the receiver can tell the repetition from a new event.
    const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_outbox.append(buildTopic(topicSuffix), buildMessage(messageType, payload, QString(), messageId), 1, true);
    sendOutbox();
}

// Sends the outbox entries that have not gone out on this connection. It is called after each
// append, on connecting and once the outbox file is read, so it must be harmless to call at any
// time: when it cannot send it just returns, and a later call picks the entries up.
void DMqttServicePrivate::sendOutbox()
{
    // While the file is read, what it holds is not known: the messages
    // after it wait, so that the plant gets them in their order.
    if (!m_client->isReady() || m_outbox.isLoading())
        return;
    for (const DMqttOutbox::Entry &entry : m_outbox.pending()) {
        // Entries stay in the outbox until they are acknowledged. With 1 and 2 sent but
        // unconfirmed and 3 just appended, this skips 1 and 2 and sends 3; without it each new
        // message would send the whole backlog again.
        if (m_outboxSent.contains(entry.id))
            continue;
        // The acknowledgement brings back only this token, so the map is what leads onPublished to
        // the entry it may remove.
        const quint64 token = m_client->publish(entry.topic, entry.payload, entry.qos, entry.retain);
        m_outboxInFlight.insert(token, entry.id);
        m_outboxSent.insert(entry.id);
    }
}

// The one place where a sent entry leaves the outbox. A connection lost before this point
// therefore leads to a second sending, not to a lost message.
void DMqttServicePrivate::onPublished(quint64 token)
{
    const auto found = m_outboxInFlight.find(token);
    // Status messages and command answers are published without an entry in the map, and
    // forgetOutboxSends drops the tokens of an ended connection; neither may remove anything from
    // the outbox.
    if (found == m_outboxInFlight.end())
        return;
    m_outbox.remove(found.value());
    m_outboxSent.remove(found.value());
    m_outboxInFlight.erase(found);
}

// Forgets which entries were sent, not the entries themselves. If the marks outlived the
// connection, sendOutbox would take the unacknowledged entries for sent and skip them on the next
// one.
void DMqttServicePrivate::forgetOutboxSends()
{
    m_outboxInFlight.clear();
    m_outboxSent.clear();
}

// Carries the system status. Unlike production messages, what waits here is held in memory: it is
// lost when the process ends and cleared by stop().
void DMqttServicePrivate::publishMessage(
    const QString &topicSuffix, const QString &messageType, const QJsonObject &payload, bool retain)
{
    const QString topic = buildTopic(topicSuffix);
    const QByteArray bytes = buildMessage(messageType, payload, QString());
    if (m_client->isReady())
        m_client->publish(topic, bytes, 1, retain);
    else
        enqueueOfflineMessage({ topic, bytes, 1, retain });
}

// Keeps the buffer at its capacity by giving up the oldest message for the new one, since for a
// status the latest counts most.
void DMqttServicePrivate::enqueueOfflineMessage(const BufferedMessage &message)
{
    if (m_offlineBuffer.size() >= c_offlineBufferCapacity) {
        const BufferedMessage dropped = m_offlineBuffer.takeFirst();
        D_LOG(warning) << "DMqttService: offline buffer full (" << c_offlineBufferCapacity
                       << "messages), dropping oldest ; topic:" << qUtf8Printable(dropped.topic);
    }
    m_offlineBuffer.append(message);
}

void DMqttServicePrivate::flushOfflineBuffer()
{
    if (m_offlineBuffer.isEmpty() || !m_client->isReady())
        return;
    // The buffer is emptied before the loop, so a message that is buffered while these go out
    // lands in the new list and cannot disturb the iteration or be sent twice.
    const QList<BufferedMessage> pending = std::exchange(m_offlineBuffer, {});
    for (const BufferedMessage &message : pending)
        m_client->publish(message.topic, message.payload, message.qos, message.retain);
}

// Derives the status from the modes and the login alone; SHUTTING_DOWN and DISCONNECTED are set
// elsewhere and never come from here.
QString DMqttServicePrivate::computeSystemStatus() const
{
    // Tested before the function mode, so these two win over it: "StepAmend" during production
    // reports BUSY, not PRODUCING.
    if (m_sequencerFunctionMode == QLatin1String("SequenceRework")
        || m_sequencerFunctionMode == QLatin1String("StepAmend"))
        return MqttProtocol::c_statusBusy;
    switch (m_functionMode) {
    // The login matters on the welcome screen alone; in production the status is PRODUCING whether
    // or not a user is logged in.
    case DAppData::CeAfmWelcome:
        return m_userLogged ? MqttProtocol::c_statusIdle : MqttProtocol::c_statusNotLogged;
    case DAppData::CeAfmProduction:
        return MqttProtocol::c_statusProducing;
    default:
        // Configuration, edition, consultation, maintenance and anything unknown.
        return MqttProtocol::c_statusBusy;
    }
}

// Takes m_systemStatus as it stands, so the caller must have updated it. Without a user both user
// members are absent, which is how the plant sees a logout.
QJsonObject DMqttServicePrivate::buildSystemStatusPayload() const
{
    QJsonObject payload {
        { QStringLiteral("status"), m_systemStatus },
        { QStringLiteral("software_version"), m_softwareVersion },
        { QStringLiteral("system_version"), m_systemVersion },
        { QStringLiteral("serial_no"), m_serialNumber },
        { QStringLiteral("name"), m_stationName },
    };
    if (!m_userName.isEmpty()) {
        payload.insert(QStringLiteral("user_logged"), m_userName);
        payload.insert(QStringLiteral("user_role"), m_userRole);
    }
    return payload;
}

// The broker receives this text when the connection is opened and publishes it later on its own,
// so it holds just what stays fixed over a connection: no user, who may change meanwhile.
QJsonObject DMqttServicePrivate::buildLwtPayload() const
{
    return QJsonObject {
        { QStringLiteral("status"), MqttProtocol::c_statusDisconnected },
        { QStringLiteral("software_version"), m_softwareVersion },
        { QStringLiteral("system_version"), m_systemVersion },
        { QStringLiteral("serial_no"), m_serialNumber },
        { QStringLiteral("name"), m_stationName },
    };
}

void DMqttServicePrivate::publishSystemStatus()
{
    publishMessage(c_systemStatusSuffix, c_systemStatusType, buildSystemStatusPayload(), true);
}

// Spares the broker messages that repeat the last status: a change from configuration to
// maintenance is BUSY both times and sends nothing. Changes of the user do not show in the status,
// so onUserChanged publishes without this comparison.
void DMqttServicePrivate::publishSystemStatusIfChanged()
{
    const QString status = computeSystemStatus();
    if (status == m_systemStatus)
        return;
    m_systemStatus = status;
    publishSystemStatus();
}

// Runs on every connection, the first and each later one. The order counts: the screen and the
// overflow responder come before the subscription, so that no command arrives unchecked, and the
// current status goes out before the messages that waited.
void DMqttServicePrivate::onConnected()
{
    // The topics as they are now: the worker's thread answers with them
    // while this one is busy.
    const QString commandTopic = buildCommandTopic();
    const QString responseTopic = buildResponseTopic();
    // The gate's refusals are answered there too: a flood of commands that
    // may not run never reaches this thread. The screen keeps the gate alive
    // for as long as the worker may call it, even past this object.
    const std::shared_ptr<DMqttCommandGate> gate = m_commandGate;
    // The lambda owns copies of the topics and a share of the gate and captures no pointer to this
    // object, because it runs on the worker's thread, where the members here may change or be
    // gone.
    m_client->setMessageScreen([gate, commandTopic, responseTopic](const QString &topic, const QByteArray &payload,
                                   QString *replyTopic, QByteArray *reply) {
        return screenMessage(*gate, commandTopic, responseTopic, topic, payload, replyTopic, reply);
    });
    // Copied as a plain number because the overflow responder does not consult the gate; it needs
    // the bound just to read the command's ids for the answer.
    const int maxFieldLength = m_commandGate->maxFieldLength();
    m_client->setOverflowResponder([commandTopic, responseTopic, maxFieldLength](const QString &topic,
                                       const QByteArray &payload, QString *replyTopic, QByteArray *reply) {
        return answerOverflow(commandTopic, responseTopic, maxFieldLength, topic, payload, replyTopic, reply);
    });
    m_client->subscribe(commandTopic, 1);
    // Published even if it equals the last one: after a broken connection the broker may hold the
    // retained DISCONNECTED of the last will on this topic, and this message replaces it.
    m_systemStatus = computeSystemStatus();
    publishSystemStatus();
    flushOfflineBuffer();
    // What the broker had not acknowledged on the last connection goes again, in order.
    forgetOutboxSends();
    sendOutbox();
}

// Anything else, including an empty or missing level and other spellings such as "Step", means the
// fullest feedback. The comparison is case-sensitive.
DMqttService::EnFeedbackLevel DMqttServicePrivate::parseFeedbackLevel(const QString &text)
{
    if (text == QLatin1String("none"))
        return DMqttService::CeFblNone;
    if (text == QLatin1String("sequence"))
        return DMqttService::CeFblSequence;
    if (text == QLatin1String("step"))
        return DMqttService::CeFblStep;
    return DMqttService::CeFblAction;
}

// Asks for a header, a payload and a command id that is not empty. A missing correlation id is
// accepted and read as empty. A "payload" that is not an object reads as an empty one, so it fails
// for want of the command id.
bool DMqttServicePrivate::parseCommand(
    const QJsonObject &document, QString *correlationId, QString *commandId, QJsonObject *parameters)
{
    if (!document.contains(QStringLiteral("header")) || !document.contains(QStringLiteral("payload")))
        return false;
    const QJsonObject payload = document.value(QStringLiteral("payload")).toObject();
    *correlationId = document.value(QStringLiteral("header")).toObject().value(QStringLiteral("correlation_id")).toString();
    *commandId = payload.value(QStringLiteral("command_id")).toString();
    *parameters = payload.value(QStringLiteral("parameters")).toObject();
    return !commandId->isEmpty();
}

// The bound is inclusive: with 64, a text of 64 characters is kept, while one of 65 gives an empty
// text and its name in the list. That list is what tells an overlong member from a missing one, as
// both read as empty.
QString DMqttServicePrivate::boundedText(
    const QJsonObject &object, const QString &name, int maxLength, QStringList *oversized)
{
    const QString text = object.value(name).toString();
    if (text.size() <= maxLength)
        return text;
    oversized->append(name);
    return QString();
}

// Reads a message into a command; false means that it is no command and gets no answer. It runs on
// the worker's thread while screening and on the service's thread when delivering, hence all it
// needs comes as arguments.
bool DMqttServicePrivate::readCommand(const QString &commandTopic, const QString &topic, const QByteArray &payload,
    int maxFieldLength, DMqttRemoteCommand *command)
{
    if (topic != commandTopic)
        return false;
    // Read as a peer's document: one that names a member twice is no command.
    QJsonParseError error;
    const QJsonObject document = JsonTools::parseDocument(payload, &error).object();
    if (error.error != QJsonParseError::NoError)
        return false;
    QJsonObject parameters;
    // The ids filled in here are still unbounded and are overwritten below. An overlong command id
    // thus passes this test, then becomes empty and is listed as oversized; the function still
    // returns true, so that the caller can refuse the command with an answer.
    if (!parseCommand(document, &command->correlationId, &command->commandId, &parameters))
        return false;
    // What a sender writes beyond the bound is neither kept nor sent back.
    QStringList *oversized = &command->oversizedFields;
    const QJsonObject header = document.value(QStringLiteral("header")).toObject();
    command->correlationId = boundedText(header, QStringLiteral("correlation_id"), maxFieldLength, oversized);
    command->senderId = boundedText(header, QStringLiteral("sender_id"), maxFieldLength, oversized);
    command->commandId = boundedText(
        document.value(QStringLiteral("payload")).toObject(), QStringLiteral("command_id"), maxFieldLength, oversized);
    command->jobId = boundedText(parameters, QStringLiteral("job_id"), maxFieldLength, oversized);
    command->serialNo = boundedText(parameters, QStringLiteral("serial_no"), maxFieldLength, oversized);
    command->jobVersion = boundedText(parameters, QStringLiteral("job_version"), maxFieldLength, oversized);
    command->jobName = boundedText(parameters, QStringLiteral("job_name"), maxFieldLength, oversized);
    command->feedbackLevel = boundedText(parameters, QStringLiteral("feedback_level"), maxFieldLength, oversized);
    return true;
}

// Decides on the worker's thread what becomes of a message: discard it silently, answer it with a
// refusal, or deliver it to handleIncomingMessage. The reply arguments are filled in just for an
// answer.
DMqttClient::EnScreening DMqttServicePrivate::screenMessage(DMqttCommandGate &gate, const QString &commandTopic,
    const QString &responseTopic, const QString &topic, const QByteArray &payload, QString *replyTopic,
    QByteArray *reply)
{
    // Measured before parsing, so that a huge document costs no parse. A document of exactly
    // c_maxCommandBytes is still read. A large message on another topic gets no answer, since
    // readCommand rejects it by its topic.
    if (topic == commandTopic && payload.size() > DMqttCommandGate::c_maxCommandBytes)
        return refuseUnread(responseTopic, replyTopic, reply);
    DMqttRemoteCommand command;
    if (!readCommand(commandTopic, topic, payload, gate.maxFieldLength(), &command))
        return DMqttClient::CeDiscard;
    const DMqttCommandGate::Decision decision = gate.check(command);
    // A command delivered a second time is dropped without an answer, because a refusal could be
    // taken for the outcome of the first delivery.
    if (decision.verdict == DMqttCommandGate::CeDrop) {
        static DLogRateLimiter redeliveries;
        int heldBack = 0;
        if (redeliveries.allow(command.senderId, &heldBack))
            D_STATIC_LOG(debug) << "DMqttService: command" << qUtf8Printable(command.commandId.left(64))
                               << "with correlation id" << qUtf8Printable(command.correlationId.left(64))
                               << "already received, not run again"
                               << qUtf8Printable(DLogRateLimiter::heldBackText(heldBack));
        return DMqttClient::CeDiscard;
    }
    if (decision.verdict == DMqttCommandGate::CeRefuse) {
        reportRefusal(command, decision.reason);
        *replyTopic = responseTopic;
        *reply = failureMessage(command.correlationId, command.commandId, decision.reason);
        return DMqttClient::CeAnswer;
    }
    return DMqttClient::CeDeliver;
}

// Turns a screened command into the signal that asks the station to run it. The client passes on
// the raw bytes, so they are read again here. No answer is sent at this point: whoever handles the
// signal answers through sendCommandResponse with the same correlation id.
void DMqttServicePrivate::handleIncomingMessage(const QString &topic, const QByteArray &payload)
{
    // The client's screen let only commands that passed the gate through.
    DMqttRemoteCommand command;
    if (!readCommand(buildCommandTopic(), topic, payload, m_commandGate->maxFieldLength(), &command))
        return;
    if (command.commandId == MqttProtocol::c_startSequence) {
        // Stored before the signal, since a directly connected receiver may answer during the emit
        // and sendCommandResponse looks the level up then. It is only a request until the command
        // is accepted. Stop and reset store none and so leave the level as it is.
        m_pendingCommandLevels.insert(command.correlationId, parseFeedbackLevel(command.feedbackLevel));
        Q_EMIT q->commandStartSequence(
            command.jobId, command.jobVersion, command.jobName, command.serialNo, command.correlationId);
    } else if (command.commandId == MqttProtocol::c_continueSequence) {
        m_pendingCommandLevels.insert(command.correlationId, parseFeedbackLevel(command.feedbackLevel));
        Q_EMIT q->commandContinueSequence(
            command.jobId, command.jobVersion, command.jobName, command.serialNo, command.correlationId);
    } else if (command.commandId == MqttProtocol::c_stopSequence) {
        Q_EMIT q->commandStopSequence(command.correlationId);
    } else if (command.commandId == MqttProtocol::c_resetSequence) {
        Q_EMIT q->commandResetSequence(
            command.jobId, command.jobVersion, command.jobName, command.serialNo, command.correlationId);
    }
}

// Reports a refusal twice: to the debug log and as a security event. It belongs to the refusing
// paths on the worker's thread, which is why it works from the command and the reason alone.
void DMqttServicePrivate::reportRefusal(const DMqttRemoteCommand &command, const QString &reason)
{
    // A sender that repeats a refused command is told each time, but the
    // logs hear of it at a bounded rate: each line costs time.
    static DLogRateLimiter refusals;
    int heldBack = 0;
    // Reason and sender together form the key, so a sender flooding with one fault does not hide
    // its refusals for another, nor those of other senders. heldBack tells how many lines were
    // left out since the last one.
    if (refusals.allow(reason + QLatin1Char('\n') + command.senderId, &heldBack)) {
        D_STATIC_LOG(debug) << "DMqttService: command" << qUtf8Printable(command.commandId.left(64)) << "of sender"
                           << qUtf8Printable(command.senderId.left(64)) << "refused:" << qUtf8Printable(reason)
                           << qUtf8Printable(DLogRateLimiter::heldBackText(heldBack));
    }
    // The sender id is whatever the publisher wrote: only the broker's own
    // access control tells who may publish on the command topic. Members
    // beyond the bound were read as empty: the event names them only.
    const QString tooLong = command.oversizedFields.isEmpty()
        ? QString()
        : QStringLiteral(" (%1 longer than the bound)").arg(command.oversizedFields.join(QStringLiteral(", ")));
    securityLogBounded(c_securityLevel, QStringLiteral("REMOTE_COMMAND_REFUSED"),
        QStringLiteral("MQTT sender %1").arg(command.senderId),
        QStringLiteral("MQTT command %1 refused: %2%3").arg(command.commandId.left(64), reason, tooLong));
}

// Answers a command that found the incoming queue full, so that its sender learns that it will not
// run and can try again. Returns true when the reply is filled in; messages that are no commands
// return false and go unanswered.
bool DMqttServicePrivate::answerOverflow(const QString &commandTopic, const QString &responseTopic,
    int maxFieldLength, const QString &topic, const QByteArray &payload, QString *replyTopic, QByteArray *reply)
{
    if (topic == commandTopic && payload.size() > DMqttCommandGate::c_maxCommandBytes)
        return refuseUnread(responseTopic, replyTopic, reply) == DMqttClient::CeAnswer;
    DMqttRemoteCommand command;
    if (!readCommand(commandTopic, topic, payload, maxFieldLength, &command))
        return false;
    const QString &reason = MqttProtocol::c_commandQueueFull;
    reportRefusal(command, reason);
    *replyTopic = responseTopic;
    *reply = failureMessage(command.correlationId, command.commandId, reason);
    return true;
}

// Refuses a document for its size without looking into it. Sender, command and correlation id are
// therefore unknown: the answer has an empty "command_id" and no "correlation_id" in its header,
// and the plant can match it by time at best.
DMqttClient::EnScreening DMqttServicePrivate::refuseUnread(
    const QString &responseTopic, QString *replyTopic, QByteArray *reply)
{
    DMqttRemoteCommand unread;
    unread.oversizedFields.append(QStringLiteral("the whole document"));
    reportRefusal(unread, DMqttCommandGate::c_fieldTooLong);
    *replyTopic = responseTopic;
    *reply = failureMessage(QString(), QString(), DMqttCommandGate::c_fieldTooLong);
    return DMqttClient::CeAnswer;
}

// Shared by the refusals from the worker's thread and the failures reported by the station, so the
// plant sees one format for both.
QByteArray DMqttServicePrivate::failureMessage(
    const QString &correlationId, const QString &commandId, const QString &errorMessage)
{
    const QJsonObject payload {
        { QStringLiteral("command_id"), commandId },
        { QStringLiteral("status"), QStringLiteral("FAILURE") },
        { QStringLiteral("error_message"), errorMessage },
    };
    return buildMessage(MqttProtocol::c_commandFailureType, payload, correlationId);
}

// Answers go straight to the client, past the outbox and the offline buffer, and are not retained:
// a retained one would reach later subscribers as if it answered them.
void DMqttServicePrivate::sendAcceptedResponse(const QString &correlationId, const QString &commandId)
{
    const QJsonObject payload {
        { QStringLiteral("command_id"), commandId },
        { QStringLiteral("status"), QStringLiteral("ACCEPTED") },
    };
    m_client->publish(
        buildResponseTopic(), buildMessage(MqttProtocol::c_commandAcceptedType, payload, correlationId), 1, false);
}

void DMqttServicePrivate::sendFailureResponse(
    const QString &correlationId, const QString &commandId, const QString &errorMessage)
{
    m_client->publish(buildResponseTopic(), failureMessage(correlationId, commandId, errorMessage), 1, false);
}

// ---------------------------------------------------------------- service

DMqttService::DMqttService(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<DMqttServicePrivate>(this))
{
    // The client and the bus observer are children of the service and are deleted with it, so
    // their signals can use d in the lambdas below while the service lives.
    d->m_client = new DMqttClient(this);
    d->m_busObserver = new DBusObserver(c_resultsManagerId, this);
    connect(d->m_client, &DMqttClient::connected, this, [this] { d->onConnected(); });
    // The marks are cleared as soon as the connection ends, because acknowledgements still due on
    // it will not come any more.
    connect(d->m_client, &DMqttClient::disconnected, this, [this] { d->forgetOutboxSends(); });
    connect(d->m_client, &DMqttClient::published, this, [this](quint64 token) { d->onPublished(token); });
    connect(d->m_client, &DMqttClient::messageReceived, this,
        [this](const QString &topic, const QByteArray &payload) { d->handleIncomingMessage(topic, payload); });
    connect(d->m_client, &DMqttClient::errorOccurred, this, &DMqttService::errorOccurred);
    // The client closes in order after waiting for the broker's acknowledgements.
    connect(d->m_client, &DMqttClient::connectionStateChanged, this, [this](DMqttClient::EnConnectionState state) {
        // exchange() reads and clears the flag in one step: the signal comes once per shutdown,
        // and an ordinary loss of the connection, with the flag unset, emits nothing.
        if (state == DMqttClient::CeDisconnected && std::exchange(d->m_shutdownStatusPending, false))
            emit sigShutdownStatusSettled();
    });
    connect(d->m_busObserver, &DBusObserver::commandObserved, this, &DMqttService::onBusCommandObserved);
    // What a stopped station left in the outbox goes first, once its file is read.
    d->m_outbox.setLoadedHandler([this] { d->sendOutbox(); });
}

// Defined here because the unique_ptr needs the complete private class to delete it, and that is
// known in this file.
DMqttService::~DMqttService() = default;

bool DMqttService::isAvailable() const
{
    return DMqttClient::isMqttAvailable();
}

// Call this before loadConfigAndStart, which already builds the last will's topic; later topics
// would otherwise differ from the one the broker was given.
void DMqttService::setSystemVariables(DSystemVariables *variables)
{
    d->m_systemVariables = variables;
}

// Returns true once the connection has been started, not when it stands; success and errors follow
// as signals. False means that MQTT is not available, the file is missing or unreadable, the
// service is not enabled, or TLS cannot be set up. All these checks come before the first change
// to the service, so a false leaves its settings as they were.
bool DMqttService::loadConfigAndStart(const QString &configFilePath, const QString &serialNumber,
    const QString &softwareVersion, const QString &systemVersion, const QString &stationName, Directories *directories)
{
    if (!DMqttClient::isMqttAvailable())
        return false;
    QFile file(configFilePath);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(warning) << "DMqttService: cannot open config file:" << qUtf8Printable(configFilePath);
        return false;
    }
    const QJsonObject config = JsonTools::parseDocument(file.readAll()).object();
    file.close();
    // A file without a JSON object reads as an empty one and ends here too, as a service that is
    // not enabled.
    if (!boolMember(config, QStringLiteral("enabled"), false))
        return false;

    const QString serverAddress = textMember(config, QStringLiteral("serverAddress"));
    const int port = intMember(config, QStringLiteral("port"), 0);
    const QString clientId = textMember(config, QStringLiteral("clientId"));
    const QString userName = textMember(config, QStringLiteral("username"));
    const QString storedPassword = textMember(config, QStringLiteral("password"));
    const QString password = storedPassword.isEmpty() ? QString() : DPasswordCrypto::decrypt(storedPassword, false);
    const int keepAlive = intMember(config, QStringLiteral("keepAlive"), 15);
    const bool cleanSession = boolMember(config, QStringLiteral("cleanSession"), true);
    QString rootTopic
        = textMember(config, QStringLiteral("rootTopic"), MqttProtocol::c_defaultRootTopic);
    // Gives each station topics of its own even if the same root is configured for several:
    // "PLANT/LINE1" becomes "PLANT/LINE1/{{HALVO_SERIAL}}". A root that holds any placeholder is
    // left as written.
    if (!rootTopic.contains(QLatin1String("{{")))
        rootTopic += QLatin1Char('/') + c_serialPlaceholder;
    const int tlsMode = intMember(config, QStringLiteral("tlsMode"), 0);

    // With TLS asked for, a connection without a usable configuration
    // would carry the user name and password in the clear, or to a broker
    // nobody verified: rather not connect.
    QSslConfiguration tls;
    if (tlsMode >= 1) {
        DCertificateManager *certificates = DCertificateManager::instance();
        if (certificates)
            tls = certificates->buildSslConfiguration(DCertificateManager::ClientRole, connectionDescription(config));
        const QString fault
            = certificates ? tlsConfigurationFault(tls, tlsMode) : QStringLiteral("no certificate manager");
        // Mode 0 skips this block and connects without TLS; a faulty TLS setup does not fall back
        // to that, it ends the start.
        if (!fault.isEmpty()) {
            D_LOG(critical) << "DMqttService: TLS mode" << tlsMode << "configured but" << qUtf8Printable(fault)
                            << "; not connecting to" << qUtf8Printable(serverAddress);
            return false;
        }
    }

    // From here on the settings are taken over. Root topic, serial number, versions and station
    // name must be in place before the last will is built from them below, and everything the
    // client needs must be set before connectToHost.
    d->m_rootTopic = rootTopic;
    d->m_commandSuffix = textMember(config, QStringLiteral("commandTopic"), MqttProtocol::c_defaultCommandTopic);
    d->m_responseSuffix = textMember(config, QStringLiteral("responseTopic"), MqttProtocol::c_defaultResponseTopic);
    d->m_serialNumber = serialNumber;
    d->m_softwareVersion = softwareVersion;
    d->m_systemVersion = systemVersion;
    d->m_stationName = stationName;
    d->m_productionEvents.setDirectories(directories);
    d->m_commandGate->setAcceptedSenders(textList(config, QStringLiteral("acceptedSenders")));
    d->m_commandGate->setMaxFieldLength(
        intMember(config, QStringLiteral("maxCommandFieldLength"), DMqttCommandGate::c_defaultMaxFieldLength));
    // Beside the client's file: the station's own, surviving its restarts.
    if (!d->m_outbox.isOnDisk())
        d->m_outbox.open(QFileInfo(configFilePath).absolutePath() + QStringLiteral("/mqtt_outbox.sqlite"));

    d->m_client->setConnectionConfig(serverAddress, quint16(port), clientId, userName, password);
    d->m_client->setKeepAlive(keepAlive);
    d->m_client->setCleanSession(cleanSession);
    d->m_client->setIncomingQueueCapacity(
        intMember(config, QStringLiteral("commandQueueCapacity"), DMqttClient::c_defaultIncomingQueueCapacity));
    if (tlsMode >= 1)
        d->m_client->setSslConfiguration(tls);
    // The will goes to the same topic as the status and is retained like it, so that topic holds
    // the station's latest state, whether the station or the broker wrote it.
    d->m_client->setLastWillAndTestament(d->buildTopic(c_systemStatusSuffix),
        DMqttServicePrivate::buildMessage(c_systemStatusType, d->buildLwtPayload(), QString()), 1, true);
    d->m_client->connectToHost();
    const QString warning = DConnectionManager::exposureWarning(
        DConnectionManager::instance()->serviceExposure(c_serviceName, configFilePath), QStringLiteral("The MQTT client"));
    if (!warning.isEmpty())
        D_LOG(warning) << "DMqttService:" << qUtf8Printable(warning);
    // "sender_id" is the publisher's own word: the broker alone knows who published.
    D_LOG(debug) << "DMqttService: the sender of a command is what its publisher writes; only the broker's own"
                   " access control on" << qUtf8Printable(d->buildCommandTopic())
                << "(user names, client certificates, ACLs) tells who may send commands";
    return true;
}

void DMqttService::connectToBus()
{
    d->m_busObserver->connectToBus();
}

// Ends the connection without announcing a shutdown. Waiting status messages and requested
// feedback levels are dropped; production messages stay in the outbox for the next connection.
void DMqttService::stop()
{
    d->m_client->disconnectFromHost();
    d->m_offlineBuffer.clear();
    d->m_pendingCommandLevels.clear();
}

DMqttService::EnFeedbackLevel DMqttService::feedbackLevel() const
{
    return d->m_feedbackLevel;
}

// The values are stored even while offline, when nothing is published; onConnected computes the
// status from them.
void DMqttService::onFunctionModeChanged(int functionMode, bool userLogged)
{
    d->m_functionMode = functionMode;
    d->m_userLogged = userLogged;
    if (d->m_client->isReady())
        d->publishSystemStatusIfChanged();
}

void DMqttService::onSequencerFunctionModeChanged(const QString &mode)
{
    d->m_sequencerFunctionMode = mode;
    if (d->m_client->isReady())
        d->publishSystemStatusIfChanged();
}

// The payload carries the user, so this publishes even if the status is unchanged: when one user
// replaces another on the welcome screen, it is IDLE before and after, but "user_logged" differs.
void DMqttService::onUserChanged(const QString &userName, const QString &userRole)
{
    d->m_userName = userName;
    d->m_userRole = userRole;
    d->m_userLogged = !userName.isEmpty();
    if (d->m_client->isReady()) {
        d->m_systemStatus = d->computeSystemStatus();
        d->publishSystemStatus();
    }
}

// The status has to be handed over before the disconnect. An orderly disconnect makes the broker
// discard the last will, so SHUTTING_DOWN stays as the retained status instead of DISCONNECTED.
void DMqttService::onShutdown()
{
    if (d->m_client->isReady()) {
        d->m_systemStatus = MqttProtocol::c_statusShuttingDown;
        d->publishSystemStatus();
        // Set before disconnectFromHost, in case the client reports its new state during that
        // call. If the client is not ready it stays unset and sigShutdownStatusSettled does not
        // come, so a caller should ask isShutdownStatusPending before waiting for the signal.
        d->m_shutdownStatusPending = true;
    }
    d->m_client->disconnectFromHost();
}

bool DMqttService::isShutdownStatusPending() const
{
    return d->m_shutdownStatusPending;
}

// Sends the station's answer to a command and settles the feedback level it asked for. The
// correlation id must be the one that came with the signal, as it is the key to that level.
void DMqttService::sendCommandResponse(
    const QString &correlationId, const QString &commandId, bool accepted, const QString &errorMessage)
{
    const auto pending = d->m_pendingCommandLevels.find(correlationId);
    // The level takes effect on acceptance, before the answer goes out. A refused start asking for
    // "none" thus leaves the running sequence's feedback alone. The entry is removed either way,
    // so a second answer with the same id cannot change the level again.
    if (pending != d->m_pendingCommandLevels.end()) {
        if (accepted)
            d->m_feedbackLevel = pending.value();
        d->m_pendingCommandLevels.erase(pending);
    }
    if (accepted)
        d->sendAcceptedResponse(correlationId, commandId);
    else
        d->sendFailureResponse(correlationId, commandId, errorMessage);
}

// The source needs no check, since the observer was created for the results manager's id.
void DMqttService::onBusCommandObserved(const QUuid &src, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(src)
    // Also while the broker is out of reach: the production messages wait
    // in the outbox for the next connection.
    d->m_productionEvents.handleCommand(code, data);
}
