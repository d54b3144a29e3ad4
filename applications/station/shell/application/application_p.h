#pragma once

// The application's state, behind its public face. The members follow the
// order of construction; destruction runs in reverse. The work itself is
// done by one class per concern (declared in the headers included here),
// each holding a back pointer to the Application and reaching its state
// through this object.

#include <station/shell/application/application.h>
#include <station/common/d_folder_notification_item.h>
#include <station/common/d_internal_serial_number_manager.h>
#include <station/common/d_system_variables.h>
#include <station/shell/application/folder_notifications.h>
#include <station/shell/application/page_models.h>
#include <station/shell/application/printer_names.h>
#include <station/shell/application/sound_player.h>
#include <station/common/function_mode_stack.h>
#include <station/production/launch_controller.h>
#include <station/common/system/system.h>
#include <station/workplace/i_workplace_host.h>

#include <reports/report_models.h>

#include <QMutex>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QVector>

#include <memory>

class AccessControlManager;
class BeHardwareMismatch;
class DBeConfiguration;
class DBarcodeReader;
class DCertificateManager;
class DInformationServer;
class DMessenger;
class DMqttService;
class IPluginsManager;
class MonitorManager;
class Profiles;
class QMediaPlayer;
class QThread;
class ResultsController;
class SequenceGraph;
class Sequencer;
class Workspace;
class WorkplaceController;

namespace StationApplication {
class ShutdownSequence;
class StorageCheck;
}


class ApplicationPrivate
{
public:
    explicit ApplicationPrivate(Application *application, QQmlApplicationEngine &engine);
    ~ApplicationPrivate();

    Application *const q;
    QQmlApplicationEngine &engine;

    //! Made first, a child of the Application; fed by each workspace and the user changes.
    BeHardwareMismatch *hardwareMismatch = nullptr;
    QPointer<AccessControlManager> accessControlManager;
    DCertificateManager *certificateManager = nullptr;
    QPointer<DBeConfiguration> configuration;
    QSharedPointer<DSystemVariables> systemVariables;
    QPointer<QThread> pluginsManagerThread;
    QSharedPointer<IPluginsManager> pluginsManager;
    QPointer<Workspace> workspace;
    QSharedPointer<Sequencer> sequencer;
    //! Copied into a sequencer made later.
    bool mqttActive = false;
    ReportModels *reportModels = nullptr;
    //! The results screens' controller, over the report models; a child of the Application.
    ResultsController *resultsController = nullptr;
    System *system = nullptr;
    QPointer<DInformationServer> informationServer;
    //! The station profiles, on an editor only.
    QPointer<Profiles> profiles;
    QSharedPointer<DMessenger> messenger;
    QPointer<QMediaPlayer> soundPlayer;
    QPointer<MonitorManager> monitorManager;
    int windowVisibilityMode = 0;
    QRect windowRect;
    QString autoLogin;
    bool configChanged = false;
    bool configReseted = false;
    bool nextRebootHard = false;
    QList<QUuid> servicesToStopBeforeQuit;
    QTimer *closeTimer = nullptr;
    QTimer *recurrentCheckTimer = nullptr;
    DInternalSerialNumberManager *serialNumberManager = nullptr;
    //! The elements file to build once the plug-in manager has emptied; cleared once used.
    QString pendingElementsFilePath;
    bool storageLimitError = false;
    bool networkConnectionError = false;
    QString serviceErrorName;
    QString serviceErrorMessage;
    QString apiServerListenProblem;
    //! The recoveries of configuration files said on the screen so far.
    int recoveriesSaid = 0;
    bool newConfigLoaded = false;
    int closingMode = 0;
    DTraceDisplayModel *logMessages = nullptr;
    //! The display list's changes not yet handed to the main thread, under their lock.
    QMutex pendingLogLock;
    struct PendingLogChanges
    {
        //! Whether the lines shown are replaced by resetEntries first.
        bool reset = false;
        QVariantList resetEntries;
        //! Of the lines shown (or of resetEntries), how many go.
        int removedFromShown = 0;
        //! The lines to come after them; what goes of them is dropped here already.
        QVariantList appended;
        bool posted = false;
    } pendingLog;
    //! The lines the model holds once the changes handed over are applied.
    int shownLogCount = 0;
    //! Hands the gathered changes to the message bar's model; main thread.
    void flushLogMessages();


    // The concerns, one object each (see the headers of this folder).

    // Construction, the storage check and the shutdown.
    //! The constructor's steps from the access control to the context properties; false at a failed step.
    //! The station's own TLS material where it has none, and what the screen must hear of it.
    void prepareTlsMaterial(bool editorOnly);
    bool buildStation(bool editorOnly);
    QScopedPointer<StationApplication::StorageCheck> storageCheck;
    QScopedPointer<StationApplication::ShutdownSequence> shutdown;

    // Folder notifications: the network and removable folder lists and
    // their update timer (a child of the Application, through its owner).
    StationApplication::FolderNotifications *createFolderNotifications();
    QScopedPointer<StationApplication::FolderNotifications> folderNotifications { createFolderNotifications() };
    // Plug-ins, workspace and sequencer binding: the objects already linked
    // to the sequencer, so that each one is linked exactly once.
    QPointer<Workspace> linkedWorkspace;
    QPointer<DInformationServer> linkedInformationServer;

    // The results files: the results controller's outcomes, passed on as the Application's.
    void relayResultsController();

    // Launch, stop and rework: the stack of function modes, and the
    // production screens' controller over it (the singleton
    // "LaunchController" of Station.Production).
    StationApplication::FunctionModeStack functionModes;
    std::unique_ptr<LaunchController> launchController{ createLaunchController() };
    //! The controller over this object's members; its mode changes are the Application's.
    LaunchController *createLaunchController();

    // Services for the screens: sounds, the configuration-changed flag, and
    // what the page lists and the function-mode rights are computed from.
    StationApplication::SoundPlayer sounds { *this };
    //! The printers getPrintersList() answers with at once; its changes are sigPrintersListChanged().
    StationApplication::PrinterNames printerNames;
    //! Sets the configuration-changed flag, with sigConfigChanged() when it was clear.
    void markConfigurationChanged();
    StationApplication::PageModelInputs pageModelInputs() const;

    // Page models: the main tiles' positions by name.
    StationApplication::PageModels pageModels;

    // MQTT command binding: the plant's MQTT link, one for the whole run,
    // made with the private part so that the sequencer finds it when it is
    // made; mqttActive (above) tells whether it started. Declared after
    // what it holds weak references to, so that it goes before them.
    std::unique_ptr<DMqttService> mqttService;
    //! The logged user (name and group) the service was told of last, once told.
    bool mqttUserSent = false;
    QString mqttUserName;
    QString mqttUserGroup;
    //! Tells the service of the logged user when it changed since it was last told.
    void sendLoggedUserToMqtt();

    // The sequence editor: one for the application's whole life, published
    // as "editor" (it publishes its sequence as "sequence"), and given the
    // sequences directory and the workspace once the plug-ins are initialised.
    std::unique_ptr<SequenceGraph> sequenceEditor;
    void initializeSequenceEditor();

    // The workplace: the screens' controller, made with the application and
    // handed each workspace; it marks the configuration changed through this
    // host. Last, so that its topology editor goes first.
    class WorkplaceHost final : public IWorkplaceHost
    {
    public:
        explicit WorkplaceHost(ApplicationPrivate &d) : d(d) { }
        bool isConfigurationChanged() const override;
        void markConfigurationChanged() override;
        void clearConfigurationChanged() override;
        bool reloadWorkspace() override;

    private:
        ApplicationPrivate &d;
    };
    WorkplaceHost workplaceHost { *this };
    std::unique_ptr<WorkplaceController> workplace;
    //! The workplace controller's outcomes, passed on as the Application's.
    void relayWorkplaceController();
    //! Sets the workspace, for the application and its workplace controller alike.
    void setWorkspace(Workspace *workspace);
};
