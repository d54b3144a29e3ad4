#include "application_p.h"

#include <access_control_manager.h>
#include <d_be_configuration.h>
#include <d_mqtt_service.h>
#include <d_utilities_log.h>
#include <lib_sequencer.h>

namespace {

const QString c_mqttClientFileName = QStringLiteral("config_mqtt_client.json");
const QString c_mqttRequesterPrefix = QStringLiteral("mqtt:");
const QString c_stopCommandId = QStringLiteral("stop_sequence");

//! The requester text of a remote request: the prefix and the command's correlation id.
QString mqttRequester(const QString &correlationId)
{
    return c_mqttRequesterPrefix + correlationId;
}

//! Whether \a source is a remote request's requester; its correlation id goes to \a correlationId.
bool takeCorrelationId(const QString &source, QString *correlationId)
{
    if (!source.startsWith(c_mqttRequesterPrefix, Qt::CaseSensitive))
        return false;
    *correlationId = source.mid(c_mqttRequesterPrefix.size());
    return true;
}

} // namespace

void Application::initializeMqttService()
{
    DBeConfiguration *configuration = d->configuration.data();
    if (!configuration)
        return;
    DMqttService *service = d->mqttService.get();
    const QString configFilePath = configuration->configurationDirectoryPath() + QLatin1Char('/') + c_mqttClientFileName;

    // The service refuses every remote command of a sender it does not accept.
    service->setSystemVariables(d->systemVariables.data());
    const bool started = service->loadConfigAndStart(configFilePath, getHalvoSerialNumber(), version(), osVersion(),
        configuration->workplaceName(), configuration->directories());
    if (!started) {
        D_LOG(info) << "[APP] MQTT service not started (" << qUtf8Printable(configFilePath)
                    << "missing, disabled or unusable)";
        return;
    }
    D_LOG(info) << "[APP] MQTT service started from" << qUtf8Printable(configFilePath);

    d->mqttActive = true;
    if (d->sequencer)
        d->sequencer->m_mqttEnabled = true;

    // What the plant system sees of the station. The bindings towards the
    // service have the service as their context: they end with it.
    // A login or logout also changes the function-mode flags, and that
    // signal comes first: the user goes out before the status it changes,
    // so that no status names a user who has just left.
    connect(this, &Application::functionModeChanged, service, [this, service] {
        d->sendLoggedUserToMqtt();
        const bool userLogged = d->accessControlManager && !d->accessControlManager->getUserName().isEmpty();
        service->onFunctionModeChanged(getCurrentFunctionMode(), userLogged);
    });
    if (d->accessControlManager) {
        connect(d->accessControlManager, &AccessControlManager::sigCurrentLoggedUserChanged, service,
            [this] { d->sendLoggedUserToMqtt(); });
    }

    // Remote commands enter the launch and stop handshake as any other requester.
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
    connect(service, &DMqttService::commandStopSequence, this,
        [this](const QString &correlationId) { requestSequenceStop(mqttRequester(correlationId)); });
    connect(service, &DMqttService::commandResetSequence, this,
        [this](const QString &jobId, const QString &jobVersion, const QString &jobName, const QString &serialNo,
            const QString &correlationId) {
            requestSequenceLaunch(jobId, jobVersion, jobName, serialNo, SequenceLaunchValidation::CeReset,
                mqttRequester(correlationId));
        });

    // Every answer of the handshake passes here, those meant for the
    // operator's page too; only the answers to a remote requester are published.
    connect(this, &Application::sigSequenceLaunchValid, service,
        [service](const QString &source, const SequenceLaunchValidation &) {
            QString correlationId;
            if (takeCorrelationId(source, &correlationId))
                service->sendCommandResponse(correlationId, QString(), true, QString());
        });
    connect(this, &Application::sigSequenceLaunchInvalid, service,
        [service](const QString &source, const SequenceLaunchValidation &validation) {
            QString correlationId;
            if (takeCorrelationId(source, &correlationId))
                service->sendCommandResponse(correlationId, QString(), false, validation.errorMessage());
        });
    connect(this, &Application::sigSequenceStopValid, service, [service](const QString &source) {
        QString correlationId;
        if (takeCorrelationId(source, &correlationId))
            service->sendCommandResponse(correlationId, c_stopCommandId, true, QString());
    });
    connect(this, &Application::sigSequenceStopInvalid, service,
        [service](const QString &source, const QString &errorMessage) {
            QString correlationId;
            if (takeCorrelationId(source, &correlationId))
                service->sendCommandResponse(correlationId, c_stopCommandId, false, errorMessage);
        });
}

void ApplicationPrivate::sendLoggedUserToMqtt()
{
    const QString userName = accessControlManager ? accessControlManager->getUserName() : QString();
    const QString group = accessControlManager ? accessControlManager->getUserGroup() : QString();
    if (mqttUserSent && userName == mqttUserName && group == mqttUserGroup)
        return;
    mqttUserSent = true;
    mqttUserName = userName;
    mqttUserGroup = group;
    mqttService->onUserChanged(userName, group);
}
