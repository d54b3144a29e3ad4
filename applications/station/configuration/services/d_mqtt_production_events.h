#pragma once

#include <station/configuration/services/d_mqtt_service.h>

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class Directories;

/*!
 * Turns the sequencer's reports to the results manager (SequenceStarted,
 * BeginStep, EndAction, EndStep, StepStopped, SequenceEnded …) into the
 * MQTT service's production status and data messages.
 *
 * It keeps the production context of the running sequence (job, product
 * serial number) and what each begun step and each action announced, so
 * that later reports, which carry only ids, can be published with names.
 *
 * The sequence's data message ("DATA/SEQUENCE") names the run's files, so
 * it waits for RunOutputsReady, which the sequencer sends once the report
 * was made or failed: the results database is named as it stands then
 * (done "_O" or failed "_K", not the pending name of the run's end), and a
 * report that was not made is named by empty "report_filename" and
 * "report_path".
 * The service hands it every observed command while the client is ready;
 * what is published depends on the service's feedback level: the sequence
 * from level 1, its steps from 2, their actions at 3. The messages go
 * through the service's Sink, retained at QoS 1, as "STATUS/SEQUENCE",
 * "STATUS/STEP", "STATUS/ACTION" and "DATA/SEQUENCE", "DATA/STEP",
 * "DATA/ACTION". "UpdateSequenceStatus" and every name not listed above
 * publish nothing; "StepResumed" counts as "BeginStep".
 *
 * Counters and indexes go as decimal texts, "step_tools" joined with
 * ", ". The sequence data's "database_path" and "report_path" are the
 * configured paths of the enabled folders that the role table names for
 * the "results" and "pdfResults" roles (one folder may hold both; empty
 * without one, or once the Directories object is gone); an unassigned
 * folder that may take the role is not taken for it. SequenceEnded
 * forgets everything and puts the level back to action.
 */
class DMqttProductionEvents
{
public:
    //! What the events need of the service that owns them.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual DMqttService::EnFeedbackLevel feedbackLevel() const = 0;
        //! Back to CeFblAction, at the end of a sequence.
        virtual void resetFeedbackLevel() = 0;
        virtual QString userName() const = 0;
        virtual QString userRole() const = 0;
        //! Publishes one retained QoS 1 message without correlation id (or buffers it while offline).
        virtual void publish(const QString &topicSuffix, const QString &messageType, const QJsonObject &payload) = 0;
    };

    explicit DMqttProductionEvents(Sink &sink);

    //! Where the database and report paths of a finished sequence come from; weak reference.
    void setDirectories(Directories *directories);

    //! One observed command; names outside the production reports are ignored.
    void handleCommand(const QString &name, const QVariantMap &data);

    //! Forgets the context and the caches and resets the feedback level.
    void clearProductionContext();

private:
    void handleBusSequenceStarted(const QVariantMap &data);
    void handleBusSequenceEnded(const QVariantMap &data);
    void handleBusBeginStep(const QVariantMap &data);
    void handleBusStepStopped(const QVariantMap &data);
    void handleBusEndAction(const QVariantMap &data);
    void handleBusEndStep(const QVariantMap &data);
    void handleBusUpdateSeqStatus(const QVariantMap &data);
    void handleBusRunOutputsReady(const QVariantMap &data);

    bool shouldPublish(DMqttService::EnFeedbackLevel level) const;
    //! The end of a step, stopped (\a stopped) or done with \a doneOk; forgets the step.
    void publishStepEnd(const QString &stepId, bool stopped, bool doneOk);
    void forgetStep(const QString &stepId);
    //! "job_id", "serial_no", "job_version" and "job_name" of the running sequence.
    void insertProductionContext(QJsonObject &payload) const;
    //! The configured path of the enabled folder that holds \a role; empty without one.
    QString folderPathOfRole(const QString &role) const;

    Sink &m_sink;
    QPointer<Directories> m_directories;

    // The running sequence, from its SequenceStarted.
    QString m_sequenceId;
    QString m_jobId;
    QString m_jobVersion;
    QString m_jobName;
    QString m_serialNumber;

    // What each begun step announced, by step id, until it stops or ends.
    QHash<QString, QString> m_stepNames;
    QHash<QString, QString> m_stepLabels;
    QHash<QString, QString> m_stepTypes;
    QHash<QString, int> m_stepIndexes;
    QHash<QString, QString> m_stepTools;
    QHash<QString, QString> m_stepPluginIds;

    // The label of every announced action, by action id, until the sequence ends.
    QHash<QString, QString> m_actionLabels;

    // The data message of the ended sequence, without its files, until they are known.
    QJsonObject m_endedSequenceData;
};
