#include <station/shell/application/application_p.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <station/configuration/services/d_mqtt_service.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/controller/lib_sequencer.h>

namespace {

const QString c_mqttClientFileName = QStringLiteral("config_mqtt_client.json");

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
    // Both lines are for the log: a station without a plant broker is no
    // news to its operator, nor the configuration folder on the message bar.
    if (!started) {
        D_LOG(debug) << "[APP] MQTT service not started (" << qUtf8Printable(configFilePath)
                     << "missing, disabled or unusable)";
        return;
    }
    D_LOG(debug) << "[APP] MQTT service started from" << qUtf8Printable(configFilePath);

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
    d->launchController->bindMqttService(service);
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
