#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <memory>

class AccessControlManager;
class Directories;
class DSystemVariables;
class DMqttServicePrivate;

/*!
 * Links the station to the plant's MQTT broker.
 *
 * The application owns one service for the whole program. It hands the
 * service the system-variable resolver and the access-control manager,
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
 * - receives the remote commands on "<root>/COMMAND". A command runs only
 *   when its sender is one of the configured "acceptedSenders" and the
 *   logged user holds the command's right; a command whose correlation id
 *   already ran is not run again (a QoS 1 message may come twice). A
 *   refusal is answered at once on "<root>/RESPONSE"; an accepted command
 *   leaves as one of the command signals, and the application answers it
 *   with sendCommandResponse().
 *
 * Messages published while the broker is out of reach wait in a buffer of
 * at most 500 and follow the fresh status on reconnection.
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
    //! Whose logged user must hold a remote command's right; weak reference. Without one every command is refused.
    void setAccessControlManager(AccessControlManager *manager);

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
