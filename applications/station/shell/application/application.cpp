#include <station/shell/application/application_p.h>
#include <station/profiles/profiles.h>
#include <station/results/results_controller.h>

#include <station/workplace/detectors/be_hardware_mismatch.h>
#include <station/workplace/detectors/be_serial_device_detector.h>
#include <station/shell/application/os_user.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/shell/application/shutdown_sequence.h>
#include <station/shell/station_qml_types.h>
#include <station/shell/application/storage_check.h>
#include <station/common/system/monitor_manager.h>
#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workplace_controller.h>

#include <access_management/access_control_manager.h>
#include <access_management/d_user.h>
#include <sequencer/run/action.h>
#include <configuration/d_be_configuration.h>
#include <comm/d_certificate_data.h>
#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>
#include <plugins_management/plugin/d_element.h>
#include <utilities/kernel/d_error_info.h>
#include <information_server/d_information_server.h>
#include <plugins_management/bus/d_messenger.h>
#include <station/configuration/services/d_mqtt_service.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <trace/d_trace_display_model.h>
#include <trace/d_traces_manager.h>
#include <usb_service/d_usb_service.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/logging/d_utilities_log.h>
#include <configuration/directories.h>
#include <utilities/ui/gui_engine.h>
#include <utilities/ui/user_text.h>
#include <plugins_management/bus/i_messenger.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/model/node_info.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <mutex>

using StationApplication::ShutdownSequence;
using StationApplication::StorageCheck;

const QString Application::c_messengerName = QStringLiteral("Application");
const QUuid Application::c_messengerId = QUuid(QStringLiteral("{73b1ab0e-1f59-41da-8fbe-e50089ca429a}"));

namespace {

constexpr int c_networkReportDelayMs = 2000;
constexpr int c_newScreenDelayMs = 2000;

const QString c_maxLogFileSizeKey = QStringLiteral("maxLogFileSize");
const QString c_securityLogFilePathKey = QStringLiteral("securityLogFilePath");

// The meta-types that travel through queued connections between the
// application, the plug-in manager's thread and the sequencer.
void registerMetaTypes()
{
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
    qRegisterMetaType<DErrorInfo>("DErrorInfo");
    qRegisterMetaType<QSharedPointer<QJsonObject>>("QSharedPointer<QJsonObject>");
    qRegisterMetaType<QSharedPointer<QJsonObject>>("pConfigObject");
    qRegisterMetaType<pDElement>("pDElement");
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<SequenceLaunchValidation>("SequenceLaunchValidation");
}

// What the screens create or receive before the station is built.
void registerFirstQmlGroup()
{
    registerStationQmlTypes();
    DCertificateData::registerClass();
    DInformationServer::registerClass();
    Workspace::registerClass();
}

// What the screens receive from a built station. The workspace has
// registered the devices and tools already.
void registerSecondQmlGroup()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        const QString reason = QStringLiteral("interface");
        qmlRegisterUncreatableType<Sequencer>("App", 1, 0, "Sequencer", reason);
        qmlRegisterUncreatableType<Action>("App", 1, 0, "Action", reason);
    });
    Sequencer::registerQmlTypes();
    NodeInfo::registerQmlTypes();
}

// The security log's two settings, from the configuration's "logger"
// section or else the pre-configuration's; the number of kept copies
// only when the section sets it.
QVariantMap securityLogSettings(const DBeConfiguration &configuration)
{
    QVariantMap section = configuration.getLoggerSection();
    if (section.isEmpty())
        section = PreConfiguration::getData(QStringLiteral("logger")).toMap();
    QVariantMap settings {
        { c_maxLogFileSizeKey, section.value(c_maxLogFileSizeKey) },
        { c_securityLogFilePathKey, section.value(c_securityLogFilePathKey) },
    };
    if (section.contains(DTracesManager::c_securityBackupCountKey))
        settings.insert(DTracesManager::c_securityBackupCountKey, section.value(DTracesManager::c_securityBackupCountKey));
    return settings;
}

} // namespace

ApplicationPrivate::ApplicationPrivate(Application *application, QQmlApplicationEngine &engine)
    : q(application)
    , engine(engine)
    , storageCheck(new StorageCheck)
    , shutdown(new ShutdownSequence(*this))
    , mqttService(std::make_unique<DMqttService>())
{
    QObject::connect(&printerNames, &StationApplication::PrinterNames::changed, q, &Application::sigPrintersListChanged);
}

ApplicationPrivate::~ApplicationPrivate() = default;

Application::Application(QObject *parent, QQmlApplicationEngine &engine)
    : QObject(parent)
    , d(new ApplicationPrivate(this, engine))
{
    const bool editorOnly = isEditorOnly();

    // Members and local state.
    d->hardwareMismatch = new BeHardwareMismatch(this);
    d->systemVariables.reset(new DSystemVariables(this));
    d->reportModels = new ReportModels(this);
    d->resultsController = new ResultsController(d->reportModels, this);
    d->resultsController->setSequencerSource([this] { return sequencerAvailable() ? d->sequencer.data() : nullptr; });
    ResultsController::registerQmlSingleton(d->resultsController);
    d->relayResultsController();
    d->system = new System(this);

    bool converted = false;
    d->windowVisibilityMode = PreConfiguration::getData(QStringLiteral("windowVisibilityMode")).toInt(&converted);
    if (!converted)
        d->windowVisibilityMode = QWindow::Hidden;
    d->windowRect = PreConfiguration::getData(QStringLiteral("windowRect")).toRect();
    d->autoLogin = PreConfiguration::getData(QStringLiteral("autoLogin")).toString();

    // A configuration file found broken is said on the screen: those of the
    // start once the screens are up, later ones as they come.
    connect(DConfigurationRecoveries::instance(), &DConfigurationRecoveries::recovered, this,
        &Application::sayConfigurationRecoveries, Qt::QueuedConnection);
    QTimer::singleShot(0, this, &Application::sayConfigurationRecoveries);

    d->closeTimer = new QTimer(this);
    d->recurrentCheckTimer = new QTimer(this);
    d->serialNumberManager = new DInternalSerialNumberManager(PreConfiguration::sequencesHistoryFilePath(), this);
    setObjectName(QStringLiteral("Application"));
    // The workplace's controller, which the screens reach as their module's singleton.
    d->workplace = std::make_unique<WorkplaceController>(&d->workplaceHost, &engine);
    WorkplaceController *workplace = d->workplace.get();
    WorkplaceController::registerQmlSingleton(workplace);
    d->relayWorkplaceController();
    BeSerialDeviceDetector::setConnectionCheck(
        [workplace](const QUuid &objectId) { return workplace->checkToolConnectionStatus(objectId); });

    // The destructor resets the callback before anything else goes.
    d->logMessages = new DTraceDisplayModel(this);
    initLogsDisplayChangeCallback(
        [this](int removedFromFront, const QVariant &appended) { updateLogMessagesChange(removedFromFront, appended); });

    registerMetaTypes();
    registerFirstQmlGroup();
    // The production screens reach the launch controller as their module's singleton.
    LaunchController::registerQmlSingleton(d->launchController.get());

    // The sequence editor, for the whole run; the screens get it with the station's other objects.
    d->sequenceEditor = std::make_unique<SequenceGraph>();

    if (d->buildStation(editorOnly)) {
        registerSecondQmlGroup();
        d->launchController->checkInstalledLaunchScript();
        if (!editorOnly) {
            connect(d->recurrentCheckTimer, &QTimer::timeout, this, &Application::sltRunRecurrentCheck);
            d->recurrentCheckTimer->start(StorageCheck::c_periodMs);

            d->monitorManager = new MonitorManager(this);
            connect(d->monitorManager, &MonitorManager::primaryScreenAvailable, this, [this] {
                D_LOG(debug) << "New screen available";
                QTimer::singleShot(c_newScreenDelayMs, this, &Application::reloadMonitorMode);
            });
        }
    }

    // Closing steps, also after a failed step.
    QTimer::singleShot(c_networkReportDelayMs, this, &Application::printNetworkConfig);
    d->closeTimer->setSingleShot(true);
    d->closeTimer->setInterval(ShutdownSequence::c_serviceStopTimeoutMs);
    connect(d->closeTimer, &QTimer::timeout, this, &Application::sltCloseApplication);
}

void ApplicationPrivate::prepareTlsMaterial(bool editorOnly)
{
    // No two stations share a key: a station that has no material of its
    // own makes it now, at a first start as after an upgrade. An editor
    // makes no CA of its own; it takes the client package of a station.
    if (!editorOnly && !certificateManager->makeOwnMaterialWhereNone(configuration->workplaceName())) {
        D_LOG(critical) << "ERROR: The station has no TLS material:" << qUtf8Printable(certificateManager->materialError());
        //% "Certificates"
        q->reportServiceError(qtTrId("Application_Service_Certificates"),
            //% "The station has no TLS material, its API serves nothing: %1"
            UserText::filled(QT_TRID_NOOP("Application_No_Tls_Material"), { certificateManager->materialError() }));
        return;
    }
    if (editorOnly && !certificateManager->hasMaterial()) {
        D_LOG(warning) << "WARNING: This editor has no client package of a station:"
                       << qUtf8Printable(certificateManager->materialError());
        q->reportServiceError(qtTrId("Application_Service_Certificates"),
            //% "This editor has no client package of a station: import the one a station exported on the page of the API client."
            qtTrId("Application_Editor_Without_Package"));
        return;
    }
    const QSslCertificate certificate = certificateManager->localCertificate();
    D_LOG(info) << qUtf8Printable(QStringLiteral("INFO: The station presents the certificate of %1, issued by %2, valid until %3")
                                      .arg(certificate.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(' ')),
                                          certificate.issuerInfo(QSslCertificate::CommonName).join(QLatin1Char(' ')),
                                          certificate.expiryDate().toString(Qt::ISODate)));
}

bool ApplicationPrivate::buildStation(bool editorOnly)
{
    Application *const application = q;

    // Access control and configuration.
    accessControlManager = AccessControlManager::getInstance(QStringLiteral("AccessControlManager"));
    if (!accessControlManager) {
        D_LOG(critical) << "ERROR: Failure to get accessControlManager object";
        return false;
    }
    configuration = DBeConfiguration::initInstance(accessControlManager);
    if (!configuration) {
        D_LOG(critical) << "ERROR: Failure to get configuration object";
        return false;
    }
    resultsController->setConfiguration(configuration);
    resultsController->setAccessControl(accessControlManager);
    systemVariables->bindConfiguration(configuration);
    // The launch of runs reads the configuration, the serial numbers and the user's rights.
    launchController->setConfiguration(configuration);
    launchController->setSerialNumbers(serialNumberManager);
    launchController->setAccessControl(accessControlManager);

    certificateManager = DCertificateManager::instance();
    if (!certificateManager) {
        D_LOG(critical) << "ERROR: Failure to get certificate manager instance";
        return false;
    }
    prepareTlsMaterial(editorOnly);

    QObject::connect(accessControlManager, &AccessControlManager::sigCurrentLoggedUserChanged, application,
        &Application::functionModeChanged);
    // A device ignored for a user is reported again once another user (or nobody) is logged in.
    hardwareMismatch->followLoggedUser(accessControlManager);
    QObject::connect(accessControlManager, &AccessControlManager::sigCurrentLoggedUserChanged, configuration,
        &DBeConfiguration::sltUserNameChanged, Qt::UniqueConnection);

    configuration->loadUsers();
    if (editorOnly) {
        accessControlManager->setEditorMode(StationApplication::effectiveUserName());
        application->setFunctionMode(DAppData::CeAfmWelcome);
    } else {
        accessControlManager->setLogoutTimer(configuration->inactivityTimeout());
        accessControlManager->setForceAutoLogoutForAllUsers(configuration->forceAutoLogoutForAllUsers());
    }

    configuration->loadDirectories();
    // The editor works in the configured sequences directory from the start:
    // the editor-only program opens its file panel before any workspace
    // exists, and a station whose workspace never reports its plug-ins
    // initialised must not save into the working directory.
    sequenceEditor->setSequencesDirectory(configuration->sequencesDirectoryPath());
    // The first update runs from the event loop.
    folderNotifications->watch(configuration->directories());

    if (DConnectionManager *connectionManager = DConnectionManager::instance()) {
        connectionManager->setConfigurationBasePath(configuration->configurationDirectoryPath());
        // A server that cannot serve says so on screen, not only in the log.
        QObject::connect(connectionManager, &DConnectionManager::serverStateChanged, application,
            [application, connectionManager](const QString &serviceName) {
                const QString error = connectionManager->serverError(serviceName);
                if (serviceName != QLatin1String("api_server") || error.isEmpty())
                    return;
                //% "API server"
                application->reportServiceError(qtTrId("Application_Service_Api_Server"),
                    //% "The API server serves nothing: %1"
                    UserText::filled(QT_TRID_NOOP("Application_Api_Server_Serves_Nothing"), { error }));
            });
    } else {
        D_LOG(warning) << "Failed to get DConnectionManager instance";
    }

    // Logs, on a production station only.
    if (!editorOnly) {
        // The trace manager asks the getters on the main thread only and
        // keeps copies for the events of the other threads. The default
        // administrator's name logs in with every right: events name it by
        // its role only.
        const QPointer<AccessControlManager> access = accessControlManager;
        const DTraceTextGetter userName = [access] { return access ? DUser::logSafe(access->getUserName()) : QString(); };
        const DTraceTextGetter userGroup = [access] { return access ? access->getUserGroup() : QString(); };
        initSecurityLogger(configuration->workplaceName(), userName, userGroup, securityLogSettings(*configuration));
        QObject::connect(accessControlManager, &AccessControlManager::sigCurrentLoggedUserChanged,
            &DTracesManager::instance(), &DTracesManager::refreshLoggedUser, Qt::UniqueConnection);
    }
    QObject::connect(&DTracesManager::instance(), &DTracesManager::internalServiceError, application,
        &Application::reportServiceError);

    // The plug-in manager, on its own thread.
    pluginsManagerThread = new QThread(application);
    pluginsManager = DPluginsManager::createPluginsManager(pluginsManagerThread);
    auto *manager = dynamic_cast<DPluginsManager *>(pluginsManager.data());
    if (!manager) {
        D_LOG(critical) << "ERROR: Failure to get pluginsManager object";
        return false;
    }
    int errorCode = 0;
    if (!QObject::connect(application, &Application::sigLoadPlugins, manager, &DPluginsManager::sltLoadPlugins))
        errorCode += 0x1;
    if (!QObject::connect(application, &Application::sigGetPluginResource, manager,
            &DPluginsManager::sigGetPluginResource))
        errorCode += 0x2;
    if (!QObject::connect(manager, &DPluginsManager::sigPluginsLoaded, application, &Application::slotPluginsLoaded))
        errorCode += 0x10;
    if (!QObject::connect(manager, &DPluginsManager::sigLetPluginResource, application,
            &Application::letPluginResource))
        errorCode += 0x20;
    if (!QObject::connect(manager, &DPluginsManager::sigAllInstancesDeleted, application,
            &Application::sltPluginManagerEmpty))
        errorCode += 0x30;
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect plugins manager" << manager << "to"
                                        << application << ", errorCode =" << Qt::hex << errorCode;
        return false;
    }
    workplace->setPluginsManager(pluginsManager);

    // The USB device register, through which the barcode reader and the
    // serial driver find their ports; it needs the plug-in manager's bus.
    application->loadUsbService(DUsbService::stationRegisterPath(configuration->configurationDirectoryPath()));

    // System services and the sequencer, when the configuration has its document.
    if (const QSharedPointer<QJsonObject> document = configuration->mainConfiguration()) {
        system->initialize();
        QObject::connect(system, &System::sigApplyFadeOut, application, &Application::applyFadeOut);
        if (!editorOnly)
            system->loadPrintersSettings(document);
        serialNumberManager->init(document);
        application->sltInitializeSequencer();
        application->initializeMqttService();
        reportModels->initPath(configuration->pdfReportsDirectoryPath());
        reportModels->setLocalSavePath(configuration->getLocalPdfReportsDirectoryPath());
    }

    // The bus endpoint.
    messenger = DMessenger::createAndInitMessenger(Application::c_messengerName, Application::c_messengerId,
        application);
    if (!messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return false;
    }
    if (!messenger->connectToManager())
        return false;
    application->loadBarcodeCommands();

    // The information server.
    QVariantMap parameters {
        { QStringLiteral("databasesDirectoryLoadPath"), configuration->databasesDirectoryPath() },
        { QStringLiteral("pdfReportsDirectoryLoadPath"), configuration->pdfReportsDirectoryPath() },
        { QStringLiteral("databasesDirectorySavePath"), configuration->getLocalDatabasesDirectoryPath() },
        { QStringLiteral("pdfReportsDirectorySavePath"), configuration->getLocalPdfReportsDirectoryPath() },
        { QStringLiteral("sequencesDirectoryPath"), configuration->sequencesDirectoryPath() },
        { QStringLiteral("appName"), configuration->workplaceName() },
        { QStringLiteral("printers"), system->getPrintersSettings() },
        { QStringLiteral("version"), application->version() },
        { QStringLiteral("elementsFilePath"), PreConfiguration::elementsConfigFilePath() },
        { QStringLiteral("isEditorOnly"), editorOnly },
    };
    // Only a station that sets its own port moves the status registers off the default.
    if (const quint16 modbusPort = configuration->informationServerModbusPort())
        parameters.insert(QStringLiteral("modbusPort"), modbusPort);
    // What peers may take of the two ports, where the station changes the defaults.
    parameters.insert(QStringLiteral("limits"), configuration->informationServerSection());
    informationServer = new DInformationServer(parameters, application);
    QObject::connect(informationServer, &DInformationServer::sigApiServerListeningChanged, application,
        &Application::setApiServerListening);
    QObject::connect(informationServer, &DInformationServer::sigNewConfigLoaded, application,
        &Application::sltNewConfigLoaded);
    // The editor works on the stations of its profiles, reached through the information server.
    if (editorOnly) {
        Profiles::registerClass();
        profiles = new Profiles(application, informationServer, application->version());
        profiles->initialize();
        QObject::connect(profiles, &Profiles::sigLoadElements, application,
            [application](const QString &elementsFilePath) { application->sltLoadElements(elementsFilePath, {}, {}); });
        QObject::connect(profiles, &Profiles::sigLoadConfig, application, &Application::sltLoadConfig);
        QObject::connect(profiles, &Profiles::sigUnloadElements, application, &Application::sltUnloadElements);
        QObject::connect(profiles, &Profiles::sigCurrentProfileChanged, application, &Application::functionModeChanged);
        QObject::connect(profiles, &Profiles::sigCurrentProfileUpdated, application, &Application::functionModeChanged);
        SequenceGraph *editor = sequenceEditor.get();
        QObject::connect(profiles, &Profiles::sigSequenceFileImported, application, [editor] {
            if (editor)
                editor->listSequenceFiles();
        });
    }
    // Remote starts reach the sequencer made above, with or without a workspace.
    if (sequencer)
        application->sequencerAvailable();
    // Once the event loop runs, the results manager answers.
    if (sequencer && !editorOnly)
        QTimer::singleShot(0, resultsController, &ResultsController::finishOutputsOfClosedRuns);

    // The screens' view of the station.
    GuiEngine *guiEngine = GuiEngine::s_instance;
    if (!guiEngine) {
        D_LOG(critical) << "Failure to get instance of GuiEngine";
    } else if (!guiEngine->isValid()) {
        D_LOG(critical) << "GuiEngine instance is not valid";
    } else {
        guiEngine->setContextProperties({
            { QStringLiteral("application"), application },
            { QStringLiteral("system"), system },
            { QStringLiteral("reportModels"), reportModels },
            { QStringLiteral("accessControlManager"), accessControlManager.data() },
            { QStringLiteral("informationServer"), informationServer.data() },
            { QStringLiteral("editor"), sequenceEditor.get() },
            { QStringLiteral("profiles"), profiles.data() },
        });
    }
    return true;
}

Application::~Application()
{
    // A trace issued from here on, or by what goes after us, calls nothing of ours.
    initLogsDisplayChangeCallback(DTraceDisplayChangeCallback());
    BeSerialDeviceDetector::setConnectionCheck(BeSerialDeviceDetector::ConnectionCheck());

    // The manager is released once its thread has stopped, so that it is
    // never deleted while its own thread may still run it.
    d->pluginsManager.reset();
    if (d->pluginsManagerThread) {
        d->pluginsManagerThread->quit();
        if (!d->pluginsManagerThread->wait(ShutdownSequence::c_pluginsThreadStopMs)) {
            D_LOG(critical) << "ERROR: Failure to stop the Plugins Manager Thread, terminating";
            d->pluginsManagerThread->terminate();
            d->pluginsManagerThread->wait(ShutdownSequence::c_pluginsThreadTerminateMs);
        }
    }
    DPluginsManager::releasePluginsManager();
    d->sequencer.reset();
    // Nothing else owns the configuration; it clears the process's instance when it goes.
    if (d->configuration)
        d->configuration->deleteLater();
}

void ApplicationPrivate::relayWorkplaceController()
{
    // Requests for a plug-in's resource reach the plug-in manager through
    // the Application, and its answers come back the same way.
    WorkplaceController *controller = workplace.get();
    QObject::connect(controller, &WorkplaceController::sigGetPluginResource, q, &Application::sigGetPluginResource);
    QObject::connect(q, &Application::letPluginResource, controller, &WorkplaceController::letPluginResource);
    QObject::connect(controller, &WorkplaceController::modelsChanged, q, &Application::modelsChanged);
    QObject::connect(controller, &WorkplaceController::deviceConnectionChanged, q,
        &Application::deviceConnectionChanged);
    QObject::connect(controller, &WorkplaceController::sigInternalGpioToolConnectionChanged, q,
        &Application::sigInternalGpioToolConnectionChanged);
}

void Application::loadUsbService(const QString &registerFilePath)
{
    // One service per process: a live one is kept as it is (and the call
    // logged). Devices plugged in while the station runs join it as they come.
    const QPointer<DUsbService> usbService = DUsbService::initService(registerFilePath, this);
    if (usbService && !usbService->deviceWatcher())
        usbService->watchDevices(PreConfiguration::getData(QStringLiteral("usbDeviceTreePath")).toString());
}

bool Application::isEditorOnly() const
{
    return PreConfiguration::isEditorOnly();
}

int Application::windowVisibilityMode() const { return d->windowVisibilityMode; }
QRect Application::windowRect() const { return d->windowRect; }
QString Application::autoLogin() const { return d->autoLogin; }
DSystemVariables *Application::systemVariables() const { return d->systemVariables.data(); }
BeHardwareMismatch *Application::hardwareMismatch() const { return d->hardwareMismatch; }
ResultsController *Application::resultsController() const { return d->resultsController; }

void Application::sltRunRecurrentCheck()
{
    if (!d->storageCheck->tick() || !d->configuration)
        return;
    qint64 total = 0;
    qint64 available = 0;
    if (!Directories::getStorageSize(total, available))
        return;
    const bool error
        = StorageCheck::isBelowLimit(d->configuration->availableStorageWarningLimit(), available, total);
    if (error != d->storageLimitError) {
        d->storageLimitError = error;
        emit storageLimitErrorChanged();
    }
}
