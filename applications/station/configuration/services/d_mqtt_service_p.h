#pragma once

#include <station/configuration/services/d_mqtt_command_gate.h>
#include <station/configuration/services/d_mqtt_outbox.h>
#include <station/configuration/services/d_mqtt_production_events.h>
#include <station/configuration/services/d_mqtt_service.h>

#include <mqtt/d_mqtt_client.h>

#include <utilities/logging/d_log_rate_limiter.h>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class DBusObserver;
class DSystemVariables;

/*!
 * The state of one DMqttService: its configuration, the topic scheme and
 * the envelope of its messages, the publishing path with the offline
 * buffer, the system status, the remote commands and the production events.
 */
class DMqttServicePrivate : public DMqttProductionEvents::Sink
{
public:
    //! A message whose publication found the client not ready.
    struct BufferedMessage
    {
        QString topic;
        QByteArray payload;
        int qos = 1;
        bool retain = false;
    };

    static constexpr int c_offlineBufferCapacity = 500;

    explicit DMqttServicePrivate(DMqttService *service);

    //! The private part of \a service, for the service's own tests.
    static DMqttServicePrivate *get(DMqttService *service) { return service->d.get(); }

    // What the production events need of the service.
    DMqttService::EnFeedbackLevel feedbackLevel() const override { return m_feedbackLevel; }
    void resetFeedbackLevel() override { m_feedbackLevel = DMqttService::CeFblAction; }
    QString userName() const override { return m_userName; }
    QString userRole() const override { return m_userRole; }
    void publish(const QString &topicSuffix, const QString &messageType, const QJsonObject &payload) override;

    // Topics: the root template resolved afresh for each one.
    QString buildTopic(const QString &suffix) const;
    QString buildCommandTopic() const { return buildTopic(m_commandSuffix); }
    QString buildResponseTopic() const { return buildTopic(m_responseSuffix); }

    // The envelope: compact JSON, keys in ascending order, a UTC date to the second.
    static QJsonObject buildHeader(
        const QString &messageType, const QString &correlationId, const QString &messageId = QString());
    //! \a messageId, when given, is the header's "message_id", by which the plant drops a second copy.
    static QByteArray buildMessage(const QString &messageType, const QJsonObject &payload, const QString &correlationId,
        const QString &messageId = QString());

    bool shouldPublish(DMqttService::EnFeedbackLevel level) const { return m_feedbackLevel >= level; }
    //! Publishes one QoS 1 message without correlation id, or buffers it while the client is not ready.
    void publishMessage(
        const QString &topicSuffix, const QString &messageType, const QJsonObject &payload, bool retain);
    void enqueueOfflineMessage(const BufferedMessage &message);
    void flushOfflineBuffer();
    QList<BufferedMessage> offlineBuffer() const { return m_offlineBuffer; }

    // Production messages: kept in the outbox until the broker acknowledged them.
    //! Keeps one production message, with a "message_id" of its own, and sends what the outbox holds.
    void publishProductionMessage(const QString &topicSuffix, const QString &messageType, const QJsonObject &payload);
    //! Publishes, in order, what the outbox holds and this connection has not sent yet; nothing while not ready
    //! or while the outbox's file is still being read.
    void sendOutbox();
    //! The broker has the publication \a token: its message leaves the outbox.
    void onPublished(quint64 token);
    //! A connection ended, or a new one began: nothing of the outbox counts as sent on it.
    void forgetOutboxSends();

    // The system status.
    QString computeSystemStatus() const;
    QJsonObject buildSystemStatusPayload() const;
    QJsonObject buildLwtPayload() const;
    void publishSystemStatus();
    void publishSystemStatusIfChanged();
    //! Each time the client is connected: subscribe, publish the status, flush the buffer.
    void onConnected();

    // Remote commands.
    /*!
     * Reads a message of \a topic as a command of \a commandTopic: false
     * for another topic or a document that is no command. A text member
     * longer than \a maxFieldLength reads as empty and is listed in the
     * command's oversizedFields.
     */
    static bool readCommand(const QString &commandTopic, const QString &topic, const QByteArray &payload,
        int maxFieldLength, DMqttRemoteCommand *command);
    /*!
     * The client's screen of each received message, on its worker thread:
     * a command that \a gate lets run is delivered to the service's thread,
     * a refused one answered at once on \a responseTopic, anything else
     * (another topic, no command, a redelivery) discarded.
     */
    static DMqttClient::EnScreening screenMessage(DMqttCommandGate &gate, const QString &commandTopic,
        const QString &responseTopic, const QString &topic, const QByteArray &payload, QString *replyTopic,
        QByteArray *reply);
    //! Runs a command that the screen delivered.
    void handleIncomingMessage(const QString &topic, const QByteArray &payload);
    /*!
     * Reads a command document: false unless it has both a "header" and a
     * "payload" member and a "command_id" that is not empty. A member that
     * is missing or of another JSON type reads as empty.
     */
    static bool parseCommand(
        const QJsonObject &document, QString *correlationId, QString *commandId, QJsonObject *parameters);
    //! The text member \a name of \a object; empty, and \a name listed in \a oversized, when longer than \a maxLength.
    static QString boundedText(const QJsonObject &object, const QString &name, int maxLength, QStringList *oversized);
    static DMqttService::EnFeedbackLevel parseFeedbackLevel(const QString &text);
    void sendAcceptedResponse(const QString &correlationId, const QString &commandId);
    void sendFailureResponse(const QString &correlationId, const QString &commandId, const QString &errorMessage);
    /*!
     * The answer to a message that found the client's incoming queue full,
     * on the client's worker thread: a command on \a commandTopic is refused
     * with "command_queue_full" on \a responseTopic; anything else is
     * dropped. Reads nothing but its arguments.
     */
    static bool answerOverflow(const QString &commandTopic, const QString &responseTopic, int maxFieldLength,
        const QString &topic, const QByteArray &payload, QString *replyTopic, QByteArray *reply);
    //! Refuses a command document larger than DMqttCommandGate::c_maxCommandBytes, unread.
    static DMqttClient::EnScreening refuseUnread(const QString &responseTopic, QString *replyTopic, QByteArray *reply);
    //! The answer that refuses a command for \a errorMessage.
    static QByteArray failureMessage(
        const QString &correlationId, const QString &commandId, const QString &errorMessage);
    //! A refused command: a log line and a security event of its sender, both at a bounded rate.
    static void reportRefusal(const DMqttRemoteCommand &command, const QString &reason);

    DMqttService *const q;
    QPointer<DSystemVariables> m_systemVariables;
    DMqttClient *m_client = nullptr;
    DBusObserver *m_busObserver = nullptr;

    QString m_rootTopic = QStringLiteral("HALVO_CORVEL");
    QString m_commandSuffix = QStringLiteral("COMMAND");
    QString m_responseSuffix = QStringLiteral("RESPONSE");

    QString m_serialNumber;
    QString m_softwareVersion;
    QString m_systemVersion;
    QString m_stationName;

    QString m_userName;
    QString m_userRole;
    QString m_systemStatus;
    int m_functionMode = 0;
    QString m_sequencerFunctionMode;
    bool m_userLogged = false;
    //! The "SHUTTING_DOWN" status is published and the client has not closed since.
    bool m_shutdownStatusPending = false;
    DMqttService::EnFeedbackLevel m_feedbackLevel = DMqttService::CeFblAction;
    //! The level each unanswered start or continue asked for, by correlation id.
    QHash<QString, DMqttService::EnFeedbackLevel> m_pendingCommandLevels;

    //! Shared with the client's screen, which checks the commands on the client's worker thread.
    std::shared_ptr<DMqttCommandGate> m_commandGate = std::make_shared<DMqttCommandGate>();
    DMqttProductionEvents m_productionEvents;

    QList<BufferedMessage> m_offlineBuffer;

    DMqttOutbox m_outbox;
    //! The outbox's messages sent on this connection and not acknowledged, by publication token.
    QHash<quint64, qint64> m_outboxInFlight;
    QSet<qint64> m_outboxSent;
};
