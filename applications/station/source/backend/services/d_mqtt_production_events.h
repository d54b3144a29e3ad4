#pragma once

#include "d_mqtt_service.h"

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
 * The service hands it every observed command while the client is ready;
 * what is published depends on the service's feedback level.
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

    Sink &m_sink;
    QPointer<Directories> m_directories;
    // The implementation adds the context texts and the per-step and per-action caches here.
};
