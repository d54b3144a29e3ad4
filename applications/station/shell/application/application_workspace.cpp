/*
 * Builds, wires and drops the station's workspace, and creates the sequencer when it is first
 * needed. A load goes through sltLoadWorkspace(): make the object, connect it, initialize it, then
 * link it to the sequencer. While plug-in instances of a former workspace live, a load only parks
 * its path, and sltPluginManagerEmpty() takes it up again. The workspace pointer in the private
 * data is changed through setWorkspace(), so that the workplace controller follows it.
 */
#include <station/shell/application/application_p.h>
#include <station/profiles/profiles.h>
#include <station/results/results_controller.h>
#include <station/production/launch_controller.h>
#include <station/production/run_verdict.h>
#include <utilities/json/json_tools.h>

#include <access_management/access_control_manager.h>
#include <station/workplace/detectors/be_hardware_mismatch.h>
#include <configuration/d_be_configuration.h>
#include <information_server/d_information_server.h>
#include <station/configuration/services/d_mqtt_service.h>
#include <utilities/d_utilities.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <configuration/i_sync_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/ui/gui_engine.h>
#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workplace_controller.h>

#include <QFile>
#include <QQmlApplicationEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

// The loading itself is not done here: the request leaves as a signal that carries the main
// configuration, which is why a missing configuration ends the call.
void Application::loadPlugins(const QStringList &pluginsPaths)
{
    if (!d->configuration) {
        D_LOG(critical) << "ERROR: no configuration, plug-ins not loaded";
        return;
    }
    Q_EMIT sigLoadPlugins(pluginsPaths, d->configuration->mainConfiguration());
}

void Application::slotPluginsLoaded(int count)
{
    // The bus connection is asked for whatever the count; a count of 0 only means that no
    // workspace is built.
    d->mqttService->connectToBus();
    // The editor's workspace follows its profiles instead (sltLoadElements).
    if (count > 0 && !isEditorOnly())
        sltLoadWorkspace(PreConfiguration::elementsConfigFilePath());
}

void Application::sltLoadWorkspace(const QString &elementsFilePath)
{
    // Instances of the previous workspace are still alive: build once they are gone.
    if (d->pluginsManager && !d->pluginsManager->isEmpty()) {
        // One path is kept: a second request before the manager is empty replaces the first, so
        // after A and then B only B is built. An empty path counts as no request in
        // sltPluginManagerEmpty().
        d->pendingElementsFilePath = elementsFilePath;
        return;
    }
    // Without a configuration nothing is made, and an earlier workspace is not wired a second time.
    Workspace *workspace =
        d->configuration ? new Workspace(parent(), d->configuration->mainConfiguration()) : nullptr;
    if (!workspace) {
        D_LOG(critical) << "ERROR: Failure to get workspace object";
        Q_EMIT workspaceLoadedChanged();
        return;
    }
    // Set before the connections and initialize(), so whatever these trigger already finds the new
    // workspace here and in the workplace controller. The failure branch below takes it back.
    d->setWorkspace(workspace);
    WorkplaceController *workplace = d->workplace.get();

    // Each step that fails sets its own bit, so a single number tells all failures: the first and
    // the last one failing give 0x1 | 0x100 = 0x101, logged in base 16 as 101. A new step needs a
    // bit that is still free; note that 0x800 is used out of sequence.
    int errorCode = 0;
    if (!connect(workspace, &Workspace::sigInitPluginsDone, this, &Application::sltPluginsInitialized))
        errorCode |= 0x1;
    if (!connect(workspace, &Workspace::sigWorkspaceChanged, workplace, &WorkplaceController::modelsChanged))
        errorCode |= 0x2;
    if (!connect(workspace, &Workspace::notificationsChanged, workplace, &WorkplaceController::modelsChanged))
        errorCode |= 0x4;
    if (!connect(workspace, &Workspace::sigInitToolsDone, this, &Application::sltWorkspaceInitialized))
        errorCode |= 0x8;
    if (!connect(workspace, &Workspace::sigDeviceConnectionChanged, workplace,
                 &WorkplaceController::deviceConnectionChanged))
        errorCode |= 0x10;
    if (!connect(workspace, &Workspace::sigInternalGpioToolConnectionChanged, workplace,
                 &WorkplaceController::sigInternalGpioToolConnectionChanged))
        errorCode |= 0x800;
    // The replies go to the screens and to the panel back-ends, which listen to the application.
    if (!connect(workspace, &Workspace::commandReplyReceived, this, &Application::commandReplyReceived)
        || !connect(workspace, &Workspace::commandReplyReceived, workplace, &WorkplaceController::commandReplyReceived))
        errorCode |= 0x20;
    // deleteLater() only defers the deletion, so listeners are told once more when the object is
    // really destroyed.
    if (!connect(workspace, &QObject::destroyed, this, &Application::workspaceLoadedChanged))
        errorCode |= 0x40;
    if (!connect(workspace, &Workspace::sigProductCreated, workplace, &WorkplaceController::initializeTopologyGraph))
        errorCode |= 0x80;
    if (!d->hardwareMismatch->followReports(workspace))
        errorCode |= 0x100;

    // A partly wired workspace is not kept. The pointers are cleared before the deferred deletion,
    // and the signal comes last, when workspaceLoaded() already answers false.
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect workspace" << workspace << "to" << this
                        << "; errorCode =" << QString::number(errorCode, 16);
        d->setWorkspace(nullptr);
        workspace->deleteLater();
        Q_EMIT workspaceLoadedChanged();
        return;
    }

    // The connections above must exist before this call, or signals emitted while it runs would be
    // lost. The sequencer is linked afterwards, and the result of that is ignored: a workspace
    // counts as loaded without a sequencer too.
    workspace->initialize(elementsFilePath);
    sequencerAvailable();
    Q_EMIT workspaceLoadedChanged();
}

void Application::sltUnloadWorkspace()
{
    // unloadAll() runs while the pointers still stand; they are cleared before the deferred
    // deletion, so the object is no longer reached through them while it waits for the event loop.
    // The signal below is sent even when there was no workspace.
    if (Workspace *workspace = d->workspace.data()) {
        workspace->unloadAll();
        d->setWorkspace(nullptr);
        workspace->deleteLater();
    }
    Q_EMIT workspaceLoadedChanged();
}

void Application::tryWorkspaceDynamicLoading(bool load)
{
    if (load)
        sltLoadWorkspace(PreConfiguration::elementsConfigFilePath());
    else
        sltUnloadWorkspace();
}

void Application::sltPluginManagerEmpty()
{
    // Used once: a later "all instances deleted" (after an unload) builds nothing.
    const QString elementsFilePath = std::exchange(d->pendingElementsFilePath, QString());
    if (!elementsFilePath.isEmpty())
        sltLoadWorkspace(elementsFilePath);
}

void Application::sltLoadElements(const QString &elementsFilePath, const QString &, const QString &)
{
    if (elementsFilePath.isEmpty()) {
        D_LOG(critical) << "[APP] ERROR: elements file path is empty";
        return;
    }
    if (!d->accessControlManager) {
        D_LOG(critical) << "[APP] ERROR: Access control manager pointer is invalid";
        return;
    }
    // Both checks come before this, so a refused call leaves the present workspace in place.
    // Plug-in instances may outlive the unload; the load then only parks the path, and the build
    // follows once the manager is empty.
    sltUnloadWorkspace();
    sltLoadWorkspace(elementsFilePath);
}

void Application::sltUnloadElements()
{
    if (!d->accessControlManager) {
        D_LOG(critical) << "[APP] ERROR: Access control manager pointer is invalid";
        return;
    }
    // Printers are cleared after the workspace is gone, and also when there was none to unload.
    sltUnloadWorkspace();
    if (d->system)
        d->system->clearPrinters();
}

void Application::sltLoadConfig(const QString &configFilePath)
{
    if (configFilePath.isEmpty()) {
        D_LOG(critical) << "[APP] ERROR: config file path is empty";
        return;
    }
    QFile file(configFilePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_LOG(critical) << "[APP] ERROR: Failed to open config file:" << configFilePath;
        return;
    }
    const QByteArray content = file.readAll();
    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        D_LOG(critical) << "[APP] ERROR: Failed to parse JSON:" << parseError.errorString();
        return;
    }
    if (!document.isObject()) {
        D_LOG(critical) << "[APP] ERROR: JSON document is not an object";
        return;
    }
    const QJsonObject object = document.object();
    // The key only decides whether the call is made: the whole root object is passed on, not the
    // value under "printers". An object without that key is accepted and changes nothing.
    if (object.contains(QStringLiteral("printers")) && d->system)
        d->system->loadPrintersSettings(QSharedPointer<QJsonObject>::create(object));
}

void Application::sltPluginsInitialized(bool doneOk)
{
    if (!doneOk) {
        // Fatal in level, not in effect: qFatal would abort, and the station goes on without a workspace.
        D_LOG(critical) << "FATAL: [APPLICATION] Failure to initialize plugins!";
        return;
    }
    // Reached only when the plug-ins were initialized, so after a failure this slot sets up
    // neither the sequence editor nor the topology graph.
    d->initializeSequenceEditor();
    d->workplace->initializeTopologyGraph();
}

void Application::sltWorkspaceInitialized(bool)
{
    Q_EMIT workspaceLoadedChanged();
}

void Application::sltSequenceGraphInitialized() {}

void ApplicationPrivate::setWorkspace(Workspace *newWorkspace)
{
    // The two holders of the pointer change together. Null is a valid value and stands for no
    // workspace.
    workspace = newWorkspace;
    workplace->setWorkspace(newWorkspace);
}

bool ApplicationPrivate::WorkplaceHost::isConfigurationChanged() const
{
    return d.configChanged;
}

void ApplicationPrivate::WorkplaceHost::markConfigurationChanged()
{
    d.markConfigurationChanged();
}

void ApplicationPrivate::WorkplaceHost::clearConfigurationChanged()
{
    // The flag is cleared before the signal, so directly connected receivers read the new value.
    // The signal is sent even if the flag was already false.
    d.configChanged = false;
    Q_EMIT d.q->sigConfigChanged();
}

bool ApplicationPrivate::WorkplaceHost::reloadWorkspace()
{
    // Profiles exist on an editor only; a station restarts to apply its configuration.
    if (!d.workspace || !d.pluginsManager || !d.profiles || d.pluginsManager->isEmpty())
        return false;
    // Read before the unload, which clears the workspace pointer that the path comes from.
    const QString elementsFilePath = d.workspace->getCurrentElementsFilePath();
    d.q->sltUnloadWorkspace();
    // The old instances are still alive: the new workspace is built once the manager reports them gone.
    d.q->sltLoadWorkspace(elementsFilePath);
    d.profiles->setConfigurationChanged(true);
    // True means that the reload was started; the build itself may still be waiting for
    // sltPluginManagerEmpty().
    return true;
}

WorkplaceController *Application::workplaceController() const
{
    return d->workplace.get();
}

void Application::reloadWorkspace()
{
    d->workplace->reloadWorkspace();
}

void Application::initializeTopologyGraph()
{
    d->workplace->initializeTopologyGraph();
}

void Application::initializeMaintenanceGraph()
{
    d->workplace->initializeMaintenanceGraph();
}

bool Application::workspaceLoaded() const
{
    return !d->workspace.isNull();
}

// More than a query: it creates the sequencer if there is none, and at each call links an
// information server or workspace that is not linked yet. It therefore has to be called again
// after a workspace is built, as sltLoadWorkspace() does.
bool Application::sequencerAvailable()
{
    if (!d->sequencer) {
        if (d->configuration) {
            d->sequencer = Sequencer::create(d->configuration->mainConfiguration(),
                                             d->configuration->sequenceAutoLaunch(),
                                             d->configuration->sequenceAutoSerialNumber());
        }
        // The pointer stays null after a failure, so the next call tries again.
        if (!d->sequencer) {
            D_LOG(critical) << "ERROR: Failure to create sequencer object";
            return false;
        }
        // Wiring that belongs to the sequencer object is done only at its creation. Repeating a
        // plain connect() at later calls would make Qt run the slot once per connection.
        const QSharedPointer<Sequencer> &sequencer = d->sequencer;
        sequencer->m_mqttEnabled = d->mqttActive;
        connect(sequencer.data(), &Sequencer::functionModeChanged, d->mqttService.get(),
                &DMqttService::onSequencerFunctionModeChanged);

        d->resultsController->followSequencer(sequencer.data());
        // Queued both ways: a request returns before it is validated, an answer before it is handled.
        LaunchController *launch = d->launchController.get();
        launch->runVerdict()->followSequencer(sequencer.data());
        connectSafe(launch, &LaunchController::sigRequestSequenceLaunch, sequencer,
                    &Sequencer::sltRequestSequenceLaunch, Qt::QueuedConnection);
        connectSafe(launch, &LaunchController::sigRequestSequenceStop, sequencer, &Sequencer::sltRequestSequenceStop,
                    Qt::QueuedConnection);
        connectSafe(sequencer, &Sequencer::sigSequenceLaunchValid, launch, &LaunchController::sltSequenceLaunchValid,
                    Qt::QueuedConnection);
        connectSafe(sequencer, &Sequencer::sigSequenceLaunchInvalid, launch,
                    &LaunchController::sltSequenceLaunchInvalid, Qt::QueuedConnection);
        connectSafe(sequencer, &Sequencer::sigSequenceStopValid, launch, &LaunchController::sltSequenceStopValid,
                    Qt::QueuedConnection);
        connectSafe(sequencer, &Sequencer::sigSequenceStopInvalid, launch, &LaunchController::sltSequenceStopInvalid,
                    Qt::QueuedConnection);

        // A missing or invalid GUI engine is logged but is no failure: QML then gets no
        // "sequencer" property from here, and the links below are still made.
        if (!GuiEngine::s_instance)
            D_LOG(critical) << "Failure to get instance of GuiEngine";
        else if (!GuiEngine::s_instance->isValid())
            D_LOG(critical) << "GuiEngine instance is not valid";
        else
            GuiEngine::s_instance->setContextProperty(QStringLiteral("sequencer"), sequencer.data());
    }

    // Remote starts reach the sequencer whether or not there is a workspace.
    if (d->informationServer && d->linkedInformationServer != d->informationServer) {
        connectSafe(d->informationServer, &DInformationServer::sigStartSequence, d->sequencer,
                    &Sequencer::sltStartSequence);
        // Remembering the server keeps later calls from linking it again, which could make one
        // remote start arrive twice. A different server object no longer matches and is linked in
        // turn.
        d->linkedInformationServer = d->informationServer;
    }
    // Each workspace object gets its own links: a rebuilt one must start runs too.
    if (d->workspace && d->linkedWorkspace != d->workspace) {
        // With workspace A linked, later calls skip this block; once a rebuild has put B in its
        // place, the pointers differ and B gets both links.
        connectSafe(d->workspace, &Workspace::sigStartSequence, d->sequencer, &Sequencer::sltStartSequence);
        connectSafe(d->sequencer, &Sequencer::sigSequencerStatusChange, d->workspace,
                    &Workspace::sltSequencerAvailableChanged);
        d->linkedWorkspace = d->workspace;
        // Comes after the links, because a status signal raised by this call can reach the new
        // workspace only if it is already connected.
        d->sequencer->sltSequencerAvailableChange();
    }
    return true;
}

void Application::sltInitializeSequencer()
{
    if (!sequencerAvailable())
        return;
    // An existing sequencer makes sequencerAvailable() return true without a look at the
    // configuration, so the pointer needs its own check here.
    DBeConfiguration *configuration = d->configuration.data();
    if (!configuration)
        return;

    // Databases and PDF reports have separate paths for loading and for saving, the latter taken
    // from the configuration's local directories; sequences and templates have one path each.
    d->sequencer->initialize({
        { QStringLiteral("sequencesDirectoryPath"), configuration->sequencesDirectoryPath() },
        { QStringLiteral("databasesDirectoryLoadPath"), configuration->databasesDirectoryPath() },
        { QStringLiteral("pdfReportsDirectoryLoadPath"), configuration->pdfReportsDirectoryPath() },
        { QStringLiteral("templatesDirectoryPath"), configuration->templatesDirectoryPath() },
        { QStringLiteral("databasesDirectorySavePath"), configuration->getLocalDatabasesDirectoryPath() },
        { QStringLiteral("pdfReportsDirectorySavePath"), configuration->getLocalPdfReportsDirectoryPath() },
    });
    // The sync manager is optional: without one the sequencer is given null, and the idle
    // connection at the end is left out.
    ISyncManager *sync = configuration->syncManager();
    d->sequencer->setSyncManager(sync ? sync->syncManager() : nullptr);
    d->sequencer->setDirectoriesPaths(configuration->directoriesPaths());
    // A remote launch (MQTT, the information server) resolves its sequence by name, before any
    // selection page may have listed the folder: list it once now.
    d->sequencer->loadSequencesDirectory();

    // busyBeforeShutdown() is worked out at each call, so whoever shows its answer needs a signal
    // to ask again: a change in sequencer availability or in sync idleness gives it.
    connect(d->sequencer.data(), &Sequencer::sigSequencerAvailableChange, this,
            &Application::busyBeforeShutdownChanged);
    if (sync)
        connect(sync, &ISyncManager::idleChanged, this, &Application::busyBeforeShutdownChanged);
}

void Application::sltNewConfigLoaded()
{
    // Set before the signal, so that directly connected receivers already see the flag.
    d->newConfigLoaded = true;
    Q_EMIT sigNewConfigLoaded();
}
