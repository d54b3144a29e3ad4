/*
 * Fronts the station's launch handshake for two kinds of requester, the QML screens and the MQTT
 * service, and passes run controls on to the sequencer. A launch or stop request goes into the
 * handshake, whose signals the constructor relays as the controller's own; the sequencer's answers
 * come back through the slt slots, and only a valid launch passes through the handshake again
 * before it is announced. The source text given with a request travels back with its answer, and
 * the MQTT binding uses it to tell its own answers from those for the operator's pages. The
 * sequencer, configuration and serial numbers are looked up at the moment of use, so they may be
 * handed in after construction.
 */
#include <station/production/launch_controller.h>
#include <station/production/run_verdict.h>
#include <station/production/launch_controller_p.h>

#include <station/common/d_internal_serial_number_manager.h>
#include <station/common/logged_user_right.h>

#include <access_management/access_control_manager.h>
#include <access_management/app_rights.h>
#include <configuration/d_be_configuration.h>
#include <station/configuration/services/d_mqtt_service.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QPointer>
#include <QQmlEngine>

#include <mutex>

using StationApplication::LaunchHandshake;

namespace {

// Written and recognised through this one constant, so a request and its answer cannot disagree on
// the form of the source text.
const QString c_mqttRequesterPrefix = QStringLiteral("mqtt:");
const QString c_stopCommandId = QStringLiteral("stop_sequence");

//! The requester text of a remote request: the prefix and the command's correlation id.
QString mqttRequester(const QString &correlationId)
{
    // Correlation id "42" gives "mqtt:42"; takeCorrelationId() turns that back into "42" when the
    // answer arrives.
    return c_mqttRequesterPrefix + correlationId;
}

//! Whether \a source is a remote request's requester; its correlation id goes to \a correlationId.
bool takeCorrelationId(const QString &source, QString *correlationId)
{
    // A source such as "ui_operator:..." fails here and leaves the output untouched, so callers
    // may use the id only after a true result.
    if (!source.startsWith(c_mqttRequesterPrefix, Qt::CaseSensitive))
        return false;
    *correlationId = source.mid(c_mqttRequesterPrefix.size());
    // The bare prefix "mqtt:" also counts as remote: the result is true with an empty id, so a
    // command without a correlation id is still answered.
    return true;
}

// The controller the engines receive as the singleton; the screens of one
// program see one station.
QPointer<LaunchController> s_qmlInstance;

} // namespace

// Wires the handshake to the controller: sources going in, signals coming out. Nothing is asked of
// the sequencer, the configuration or the serial numbers yet, since the lambdas read their fields
// only when the handshake calls them.
LaunchController::LaunchController(StationApplication::FunctionModeStack &modes, QObject *parent)
    : QObject(parent)
    , d(new LaunchControllerPrivate(modes))
{
    setObjectName(QStringLiteral("LaunchController"));
    LaunchHandshake *handshake = &d->handshake;
    // The make flag is passed on unchanged, so the handshake decides whether asking may create a
    // sequencer. Until setSequencerSource() has been called the answer is null.
    handshake->setSequencerSource([this](bool make) -> Sequencer * {
        return d->sequencerSource ? d->sequencerSource(make) : nullptr;
    });
    handshake->setConfigurationSource([this] { return d->configuration.data(); });
    handshake->setSerialNumbersSource([this] { return d->serialNumbers.data(); });

    // The handshake's signals are chained to the controller's, so screens and the MQTT binding
    // connect to the controller alone and need not know the handshake.
    connect(handshake, &LaunchHandshake::launchRequested, this, &LaunchController::sigRequestSequenceLaunch);
    connect(handshake, &LaunchHandshake::launchAccepted, this, &LaunchController::sigSequenceLaunchValid);
    // Parented to the controller, which deletes it as a child; the private object only keeps the
    // pointer. It must exist before the next connect, which names it as receiver.
    d->verdict = new RunVerdict(this);
    // A run is on its way: the last one's verdict has been seen.
    connect(handshake, &LaunchHandshake::launchAccepted, d->verdict, &RunVerdict::clear);
    // A launch refusal reaches this signal by two ways: from the handshake here, and from the
    // sequencer through sltSequenceLaunchInvalid().
    connect(handshake, &LaunchHandshake::launchRefused, this, &LaunchController::sigSequenceLaunchInvalid);
    connect(handshake, &LaunchHandshake::popupCancelRequested, this, &LaunchController::sigRequestPopupCancel);
    connect(handshake, &LaunchHandshake::stopRequested, this, &LaunchController::sigRequestSequenceStop);
    // Only the handshake's stop refusal is relayed here; the sequencer's own stop answers, valid
    // or not, are emitted by the sltSequenceStop slots.
    connect(handshake, &LaunchHandshake::stopRefused, this, &LaunchController::sigSequenceStopInvalid);
    connect(handshake, &LaunchHandshake::sequenceSelected, this, &LaunchController::sigSequenceSelected);
    connect(handshake, &LaunchHandshake::functionModeChanged, this, &LaunchController::functionModeChanged);
}

// Defined here because QScopedPointer needs the complete LaunchControllerPrivate to delete it, and
// the header only declares that class. The private object, with the handshake in it, goes before
// QObject deletes the children, so the verdict outlives the handshake.
LaunchController::~LaunchController() = default;

void LaunchController::setSequencerSource(SequencerSource source)
{
    d->sequencerSource = std::move(source);
}

void LaunchController::setConfiguration(DBeConfiguration *configuration)
{
    // The handshake's source lambda and getSerialNumberValidator() read this field at each use, so
    // a later replacement takes effect without further wiring.
    d->configuration = configuration;
}

void LaunchController::setSerialNumbers(DInternalSerialNumberManager *serialNumbers)
{
    d->serialNumbers = serialNumbers;
}

void LaunchController::setAccessControl(AccessControlManager *accessControl)
{
    d->accessControl = accessControl;
}

void LaunchController::setVersionsSource(VersionsSource source)
{
    // Unlike the other sources, this one is handed straight to the handshake and the controller
    // keeps no copy.
    d->handshake.setVersionsSource(std::move(source));
}

void LaunchController::registerQmlSingleton(LaunchController *controller)
{
    // Set on every call, outside the once-only registration. The factory reads this pointer when
    // an engine first asks for the singleton, so an engine that already holds one keeps it after a
    // later call.
    s_qmlInstance = controller;
    RunVerdict::registerQmlType();
    static std::once_flag registered;
    std::call_once(registered, [] {
        qmlRegisterSingletonType<LaunchController>("Station.Production", 1, 0, "LaunchController",
            [](QQmlEngine *, QJSEngine *) -> QObject * {
                // The station owns it; the engine must never delete it.
                if (s_qmlInstance)
                    QQmlEngine::setObjectOwnership(s_qmlInstance.data(), QQmlEngine::CppOwnership);
                // Null when no controller is registered or it has been destroyed, since the
                // QPointer clears itself.
                return s_qmlInstance.data();
            });
    });
}

// Call it once per service: the connections are not unique, so a second call would enter each
// command twice and publish each answer twice. Qt drops a connection when its sender or its
// receiver is destroyed, so the captured pointers are not used after either object is gone.
void LaunchController::bindMqttService(DMqttService *service)
{
    if (!service)
        return;
    // Remote commands enter the handshake as any other requester. The
    // bindings have the service as their context: they end with it.
    connect(service, &DMqttService::commandStartSequence, this,
        [this](const QString &jobId, const QString &jobVersion, const QString &jobName, const QString &serialNo,
            const QString &correlationId) {
            requestSequenceLaunch(jobId, jobVersion, jobName, serialNo, SequenceLaunchValidation::CeStart,
                mqttRequester(correlationId));
        });
    connect(service, &DMqttService::commandContinueSequence, this,
        [this](const QString &jobId, const QString &jobVersion, const QString &jobName, const QString &serialNo,
            const QString &correlationId) {
            requestSequenceLaunch(jobId, jobVersion, jobName, serialNo, SequenceLaunchValidation::CeContinue,
                mqttRequester(correlationId));
        });
    // A stop names no job: the correlation id is all the handshake gets, and all the answer needs
    // to find its way back.
    connect(service, &DMqttService::commandStopSequence, this,
        [this](const QString &correlationId) { requestSequenceStop(mqttRequester(correlationId)); });
    connect(service, &DMqttService::commandResetSequence, this,
        [this](const QString &jobId, const QString &jobVersion, const QString &jobName, const QString &serialNo,
            const QString &correlationId) {
            // A reset is a launch with another mode, so it passes the same checks and gets the
            // same kind of answer as a start.
            requestSequenceLaunch(jobId, jobVersion, jobName, serialNo, SequenceLaunchValidation::CeReset,
                mqttRequester(correlationId));
        });

    // Every answer of the handshake passes here, those meant for the
    // operator's page too; only the answers to a remote requester are published.
    connect(this, &LaunchController::sigSequenceLaunchValid, service,
        [service](const QString &source, const SequenceLaunchValidation &) {
            QString correlationId;
            if (takeCorrelationId(source, &correlationId))
                service->sendCommandResponse(correlationId, QString(), true, QString());
        });
    connect(this, &LaunchController::sigSequenceLaunchInvalid, service,
        [service](const QString &source, const SequenceLaunchValidation &validation) {
            // The published reason is errorMessage(), not the display text that
            // sltSequenceLaunchInvalid() sets for the pages.
            QString correlationId;
            if (takeCorrelationId(source, &correlationId))
                service->sendCommandResponse(correlationId, QString(), false, validation.errorMessage());
        });
    // Stop answers carry the stop command's id, while launch answers leave it empty because start,
    // continue and reset share one signal that does not say which was asked.
    connect(this, &LaunchController::sigSequenceStopValid, service, [service](const QString &source) {
        QString correlationId;
        if (takeCorrelationId(source, &correlationId))
            service->sendCommandResponse(correlationId, c_stopCommandId, true, QString());
    });
    connect(this, &LaunchController::sigSequenceStopInvalid, service,
        [service](const QString &source, const QString &errorMessage) {
            QString correlationId;
            if (takeCorrelationId(source, &correlationId))
                service->sendCommandResponse(correlationId, c_stopCommandId, false, errorMessage);
        });
}

void LaunchController::requestSequenceLaunch(const QString &jobId, const QString &jobVersion,
                                             const QString &jobName, const QString &serialNo, int launchMode,
                                             const QString &source)
{
    d->handshake.request(jobId, jobVersion, jobName, serialNo, launchMode, source);
}

void LaunchController::requestSequenceLaunchByBaseName(const QString &baseName, const QString &serialNo,
                                                       int launchMode, const QString &source,
                                                       const QString &rawInput, int resultsIndex)
{
    d->handshake.requestByBaseName(baseName, serialNo, launchMode, source, rawInput, resultsIndex);
}

bool LaunchController::prepareSequenceLaunch(const QString &sequenceName, const QString &serialNumber,
                                             int resultsIndex, const QString &rawInput, bool resetSequence)
{
    return d->handshake.prepareLaunch(sequenceName, serialNumber, resultsIndex, rawInput, resetSequence);
}

bool LaunchController::prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                             const QString &rawInput)
{
    return d->handshake.prepareRework(sequenceName, reportFilename, rawInput);
}

void LaunchController::requestSequenceStop(const QString &source)
{
    d->handshake.requestStop(source);
}

void LaunchController::startSequence()
{
    // The sequencer is fetched anew for each control and not cached, so a control acts on the one
    // that exists now and does nothing when there is none.
    if (Sequencer *sequencer = d->sequencer())
        sequencer->start();
}

void LaunchController::pauseSequence()
{
    if (Sequencer *sequencer = d->sequencer())
        sequencer->pause();
}

void LaunchController::resumeSequence()
{
    if (Sequencer *sequencer = d->sequencer())
        sequencer->resume();
}

void LaunchController::abortSequence()
{
    if (Sequencer *sequencer = d->sequencer())
        sequencer->abort();
}

void LaunchController::reworkSequenceGoToNextStep()
{
    if (Sequencer *sequencer = d->sequencer())
        sequencer->goToNextReworkStep();
}

// Checks the right first, so a refused skip neither fetches the sequencer nor touches the verdict.
void LaunchController::skipSequence(const int &skipType, const QString &comment)
{
    // The production page shows Skip only to holders of the right; any QML caller reaches this.
    if (!StationApplication::loggedUserHoldsRight(
            d->accessControl, AppRights::C_usSkipAbort, QStringLiteral("skipSequence")))
        return;
    if (Sequencer *sequencer = d->sequencer()) {
        // The rest of the run skipped ends it with no skip of its own to follow.
        if (skipType == 2 && sequencer->currentSequence())
            d->verdict->noteSkip();
        // Comes after noteSkip(), so the verdict already holds the note when the sequencer acts on
        // the skip. Types 0 and 1 are passed on without a note.
        sequencer->skip(skipType, comment);
    }
}

RunVerdict *LaunchController::runVerdict() const
{
    return d->verdict;
}

void LaunchController::clearSequenceRework()
{
    // Fetched once so that both calls below reach the same sequencer.
    Sequencer *sequencer = d->sequencer();
    if (!sequencer)
        return;
    // Cleared before the abort, so the sequencer is no longer in rework when it handles it.
    sequencer->setSequenceRework(false);
    sequencer->abort();
}

bool LaunchController::checkSerialNumberValidity(const QString &serialNumber, const QString &validator)
{
    // The validator is not looked up here: the caller passes the pattern, normally the one from
    // getSerialNumberValidator().
    return LaunchHandshake::serialNumberMatches(serialNumber, validator);
}

QString LaunchController::getSerialNumberValidator() const
{
    return d->configuration ? d->configuration->getValidator(QStringLiteral("serialNumber")) : QString();
}

QString LaunchController::getNewDefaultSerialNumber()
{
    return d->serialNumbers ? d->serialNumbers->getNewDefaultSerialNumber() : QString();
}

void LaunchController::setSelectedSequence(const QString &seqName)
{
    // An empty name keeps the earlier choice and emits nothing, so pages do not refresh.
    if (seqName.isEmpty())
        return;
    d->selectedSequenceName = seqName;
    // Emitted even when the same name is chosen again, which makes bindings on
    // newDefaultSerialNumber read a fresh value.
    Q_EMIT sigSequenceSelected();
}

QString LaunchController::selectedSequence() const
{
    return d->selectedSequenceName;
}

void LaunchController::setRestartPending(bool pending)
{
    d->handshake.setRestartPending(pending);
}

bool LaunchController::isRestartPending() const
{
    return d->handshake.isRestartPending();
}

void LaunchController::sltSequenceLaunchValid(const QString &source, const SequenceLaunchValidation &validation)
{
    // Not announced directly: the handshake must first prepare the run, and its launchAccepted or
    // launchRefused then tells the requester the outcome.
    d->handshake.acceptLaunch(source, validation);
}

void LaunchController::sltSequenceLaunchInvalid(const QString &source, const SequenceLaunchValidation &validation)
{
    // The requester's page shows the panel's words for the refusal.
    SequenceLaunchValidation shown = validation;
    // Only the display text of the copy changes; the code and the error message stay as the
    // sequencer gave them, and the MQTT answer relies on the latter.
    shown.setDisplayMessage(LaunchHandshake::shownText(validation));
    Q_EMIT sigSequenceLaunchInvalid(source, shown);
}

void LaunchController::sltSequenceStopValid(const QString &source)
{
    // Forwarded as it is, since an accepted stop needs no preparation, unlike a valid launch.
    Q_EMIT sigSequenceStopValid(source);
}

void LaunchController::sltSequenceStopInvalid(const QString &source, const QString &errorMessage)
{
    Q_EMIT sigSequenceStopInvalid(source, errorMessage);
}
