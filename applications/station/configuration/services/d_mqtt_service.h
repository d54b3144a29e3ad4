#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <memory>

class Directories;
class DSystemVariables;
class DMqttServicePrivate;

/*!
 * Links the station to the plant's MQTT broker.
 *
 * The application owns one service for the whole program. It hands the
 * service the system-variable resolver,
 * starts it from "config_mqtt_client.json", connects it to the message bus
 * once the plug-ins are loaded and feeds it the function modes, the logged
 * user and the shutdown.
 *
 * Once connected the service
 * - publishes the station's retained system status ("IDLE", "NOT_LOGGED",
 *   "PRODUCING", "BUSY", "SHUTTING_DOWN") whenever it changes, with a last
 *   will that reads "DISCONNECTED";
 * - publishes the production events it observes on the bus (the commands
 *   the sequencer sends to the results manager), as much as the feedback
 *   level asks;
 * - receives the remote commands on "<root>/COMMAND". A message that is
 *   not a command document (not JSON, no "header" or "payload", an empty
 *   "command_id") or comes on another topic is dropped silently. A command
 *   is then checked before anything of it runs, in this order:
 *   1. a correlation id among the last 1000 received is a redelivery (a
 *      QoS 1 message may come twice): dropped, unanswered, logged once;
 *      every command is remembered whatever its outcome, so a refused
 *      command delivered twice is answered once;
 *   2. a command id other than start_sequence, continue_sequence,
 *      stop_sequence and reset_sequence: "unknown_command";
 *   3. a header "sender_id" that is not one of the configuration's
 *      "acceptedSenders" (none accepted when the list is missing or
 *      empty): "sender_not_accepted". The sender is the requester: the
 *      user logged in at the screen, or nobody, plays no part.
 *   A refusal is answered at once on "<root>/RESPONSE" with
 *   "iot/command_failure" and the reason; a command that passes leaves as
 *   one of the command signals, and the application answers it with
 *   sendCommandResponse(). Refusals are logged, and made security events
 *   of their sender, at a bounded rate.
 *
 * Commands wait for this object's thread in the client's bounded queue
 * ("commandQueueCapacity" of the configuration, 100 unless set): a command
 * that finds it full is refused at once, from the client's own thread,
 * with "command_queue_full". The "sender_id" checked above is what the
 * publisher writes: only the broker's access control on the command topic
 * tells who published, which the service logs when it starts.
 *
 * Messages published while the broker is out of reach wait in a buffer of
 * at most 500 and follow the fresh status on reconnection.
 *
 * With "tlsMode" 1 or 2 the service connects only with a TLS configuration
 * that holds CA certificates to verify the broker (and, in mode 2, the
 * client certificate with its key); otherwise it logs an error and stays
 * off, so the broker's user name and password never travel in the clear.
 * Passwords are never logged.
 *
 * Everything runs on the thread that owns the service.
 */
class DMqttService : public QObject
{
    Q_OBJECT

public:
    //! How much production detail is published.
    enum EnFeedbackLevel {
        CeFblNone = 0, //!< nothing
        CeFblSequence = 1, //!< sequence status and data
        CeFblStep = 2, //!< and step status and data
        CeFblAction = 3, //!< and action status and data (the default)
    };
    Q_ENUM(EnFeedbackLevel)

    explicit DMqttService(QObject *parent = nullptr);
    ~DMqttService() override;

    //! Whether the program has an MQTT transport.
    bool isAvailable() const;

    //! The resolver of the root topic's placeholders; kept as a weak reference, null accepted.
    void setSystemVariables(DSystemVariables *variables);

    /*!
     * Reads \a configFilePath and, when the service is enabled, connects to
     * the broker in the background. True when a connection was requested;
     * false for a missing, unreadable or disabled file, no transport, or a
     * TLS set-up that yields no usable configuration (logged).
     */
    bool loadConfigAndStart(const QString &configFilePath, const QString &serialNumber, const QString &softwareVersion,
        const QString &systemVersion, const QString &stationName, Directories *directories);

    //! Starts observing the commands sent to the results manager.
    void connectToBus();
    //! Disconnects, empties the offline buffer and forgets the unanswered commands.
    void stop();

    //! The current feedback level (for the application and the tests).
    EnFeedbackLevel feedbackLevel() const;

    /*!
     * Whether the "SHUTTING_DOWN" status that onShutdown() published is
     * still on its way: the client closes once the broker has acknowledged
     * what was published last, and sigShutdownStatusSettled() tells it.
     */
    bool isShutdownStatusPending() const;

public Q_SLOTS:
    void onFunctionModeChanged(int functionMode, bool userLogged);
    void onSequencerFunctionModeChanged(const QString &mode);
    void onUserChanged(const QString &userName, const QString &userRole);
    void onShutdown();

    /*!
     * The application's answer to one command it received: "iot/command_accepted"
     * or "iot/command_failure" with \a errorMessage on the response topic. An
     * accepted start or continue installs the level the command asked for
     * until the end of the next sequence.
     */
    void sendCommandResponse(
        const QString &correlationId, const QString &commandId, bool accepted, const QString &errorMessage);

Q_SIGNALS:
    //! An error of the MQTT client, passed on unchanged.
    void errorOccurred(QString errorMessage);
    //! The client closed after the "SHUTTING_DOWN" status: the broker has it, or the link was gone.
    void sigShutdownStatusSettled();

    void commandStartSequence(QString jobId, QString jobVersion, QString jobName, QString serialNo, QString correlationId);
    void commandContinueSequence(
        QString jobId, QString jobVersion, QString jobName, QString serialNo, QString correlationId);
    void commandStopSequence(QString correlationId);
    void commandResetSequence(QString jobId, QString jobVersion, QString jobName, QString serialNo, QString correlationId);

private Q_SLOTS:
    void onBusCommandObserved(const QUuid &src, const QString &code, const QVariantMap &data);

private:
    friend class DMqttServicePrivate;
    std::unique_ptr<DMqttServicePrivate> d;
};
