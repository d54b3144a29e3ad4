#pragma once

#include <station/common/i_application_information.h>
#include <station/common/i_panel_application.h>

#include <core/d_app_data.h>
// Whole, not declared ahead: the property system registers the model's
// pointer type only when it knows the class, and QML reads it through it.
#include <trace/d_trace_display_model.h>
#include <sequencer/controller/sequence_launch_validation.h>

#include <QObject>
#include <QRect>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class BeHardwareMismatch;
class DSystemVariables;
class OLM_DFolderNotificationItem;
class QQmlApplicationEngine;
class QQuickItem;
class ResultsController;
class ApplicationPrivate;
class WorkplaceController;
class LaunchController;

/*!
 * The station program's one application object: it builds, owns and wires
 * every long-lived component of the station and is the QML context
 * property "application" through which the screens reach the native side.
 *
 * Made once by the start-up, after the pre-configuration, the fonts and the
 * languages and before main.qml, with the Qt application as its parent;
 * the start-up then calls loadPlugins(). The constructor runs in one pass
 * whose order matters:
 * - the access control, the system configuration, the certificate manager,
 *   the users and the storage folders (with the folder notifications);
 * - in station mode the security log, fed with the workplace name and the
 *   logged user;
 * - the plug-in manager on its own thread ("PluginsManager_Thread");
 * - the system services, the default serial numbers and the sequencer;
 * - the bus endpoint "Application" {73b1ab0e-1f59-41da-8fbe-e50089ca429a};
 * - the information server;
 * - the QML context properties and registrations of module App 1.0;
 * - in station mode the storage check (every 60 s, first after 1 s) and
 *   the screen watcher.
 * A step that fails logs one critical line and leaves the later components
 * unmade; the program still reaches its event loop.
 *
 * Two modes, from the pre-configuration's "isEditorOnly": the station
 * (production, tools, security log) and the editor-only program (sequence
 * and profile editor, logged in as the operating-system user).
 *
 * Launches and stops of production runs, whatever asks for them (the
 * operator's page, a scanned code, MQTT), go through the launch controller
 * (launchController()), which the Application makes over its function-mode
 * stack and binds to the sequencer.
 *
 * The station's function mode is a stack whose bottom is always
 * CeAfmWelcome; the pages push their mode when they open and quit it when
 * they close.
 *
 * Everything runs on the main thread; the plug-in manager's links are
 * queued.
 */
class Application : public QObject, public IApplicationInformation, public IPanelApplication
{
    Q_OBJECT
    Q_INTERFACES(IApplicationInformation IPanelApplication)

    Q_PROPERTY(int windowVisibilityMode READ windowVisibilityMode NOTIFY sigScreenModeChanged)
    Q_PROPERTY(QRect windowRect READ windowRect CONSTANT)
    Q_PROPERTY(QString autoLogin READ autoLogin CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString osVersion READ osVersion CONSTANT)
    Q_PROPERTY(QString gitHash READ gitHash CONSTANT)
    Q_PROPERTY(int functionMode READ getCurrentFunctionMode NOTIFY functionModeChanged)
    Q_PROPERTY(bool enableEditConfig READ getEnableEditConfig NOTIFY functionModeChanged)
    Q_PROPERTY(bool enableUserLogin READ getEnableUserLogin NOTIFY functionModeChanged)
    Q_PROPERTY(bool enableQuitApp READ getEnableQuitApp NOTIFY functionModeChanged)
    Q_PROPERTY(bool storageLimitError READ storageLimitError WRITE setStorageLimitError NOTIFY
                   storageLimitErrorChanged)
    Q_PROPERTY(bool networkConnectionError READ networkConnectionError WRITE setNetworkConnectionError NOTIFY
                   networkConnectionErrorChanged)
    Q_PROPERTY(bool servicesError READ servicesError NOTIFY serviceErrorMessageChanged)
    Q_PROPERTY(QString serviceErrorName READ serviceErrorName NOTIFY serviceErrorMessageChanged)
    Q_PROPERTY(QString serviceErrorMessage READ serviceErrorMessage NOTIFY serviceErrorMessageChanged)
    Q_PROPERTY(QString apiServerListenProblem READ apiServerListenProblem NOTIFY apiServerListenProblemChanged)
    Q_PROPERTY(QVariantList mainTilePagesModel READ getMainTilePagesModel NOTIFY functionModeChanged)
    Q_PROPERTY(QVariantList configurationPagesModel READ getConfigurationPagesModel NOTIFY functionModeChanged)
    Q_PROPERTY(QVariantList maintenancePagesModel READ getMaintenancePagesModel NOTIFY functionModeChanged)
    Q_PROPERTY(bool configChanged READ configChanged NOTIFY sigConfigChanged)
    Q_PROPERTY(bool configReseted READ configReseted NOTIFY configResetedChanged)
    Q_PROPERTY(bool nfcEnabled READ nfcEnabled CONSTANT)
    Q_PROPERTY(DTraceDisplayModel *logMessagesModel READ logMessagesModel CONSTANT)
    Q_PROPERTY(DSystemVariables *systemVariables READ systemVariables CONSTANT)
    //! The devices whose reported model is not their configured reference, shown once each at login.
    Q_PROPERTY(BeHardwareMismatch *hardwareMismatch READ hardwareMismatch CONSTANT)
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly CONSTANT)
    Q_PROPERTY(bool isNewConfigLoaded READ newConfigLoaded NOTIFY sigNewConfigLoaded)
    Q_PROPERTY(bool soundAvailable READ soundAvailable NOTIFY sigSoundAvailabilityChanged)
    Q_PROPERTY(OLM_DFolderNotificationItem *networkFoldersNotifications READ networkFoldersNotifications NOTIFY
                   networkFoldersNotificationsChanged)
    Q_PROPERTY(OLM_DFolderNotificationItem *removableFoldersNotifications READ removableFoldersNotifications NOTIFY
                   removableFoldersNotificationsChanged)
    Q_PROPERTY(bool busyBeforeShutdown READ busyBeforeShutdown NOTIFY busyBeforeShutdownChanged)

public:
    //! The bus identity of the application: name "Application" and this UUID.
    static const QString c_messengerName;
    static const QUuid c_messengerId;

    /*!
     * Builds the station (see the class description). \a engine is kept
     * for the pages that need it; the QML context properties go through
     * the process's GuiEngine.
     */
    Application(QObject *parent, QQmlApplicationEngine &engine);
    //! Stops the plug-in manager thread (2 s, then terminates it) and releases the components.
    ~Application() override;

    //! The pre-configuration's "isEditorOnly".
    bool isEditorOnly() const;

    // --- Plug-ins, workspace and sequencer -------------------------------

    //! Asks the plug-in manager to load the plug-in files of \a pluginsPaths.
    void loadPlugins(const QStringList &pluginsPaths);
    //! Makes the sequencer on first use and binds it; true when a sequencer exists.
    bool sequencerAvailable();
    //! Whether the workspace exists.
    bool workspaceLoaded() const;
    /*!
     * What the screens ask of the workplace (the QML singleton
     * "WorkplaceController"): made with the application, handed each
     * workspace it builds.
     */
    WorkplaceController *workplaceController() const;

    // --- Shutdown ---------------------------------------------------------

    //! Registers a service that is asked to stop (sigStopService) before the program closes.
    void addServiceToStopBeforeQuit(const QUuid &serviceUuid);
    //! Asks the next registered service to stop, or closes when none is left.
    void stopServicesBeforeQuit();
    /*!
     * The final clean-up: arms the shutdown watchdog, disconnects the
     * tools, releases the plug-in manager, ends the event loop with the
     * closing mode and stops the application's timers.
     */
    void sltCloseApplication();
    //! Stops and disconnects the application's own timers.
    void clearTimers();
    //! True while a production sequence is open or the synchronisation has work pending.
    bool busyBeforeShutdown() const;
    //! A registered service reports that it stopped.
    void sltServiceStopped(const QUuid &serviceUuid, const QString &serviceName, bool unexpected);

    // --- Services for the screens -----------------------------------------

    // Kept: the plug-ins' maintenance panels call these two as application.<name>.
    Q_INVOKABLE void updatePluginParameters(const QUuid &objectId, const QVariantMap &parameters);
    Q_INVOKABLE void saveMaintenanceToFile();
    // Kept for the panel back-ends (IPanelApplication); the screens ask the workplace controller.
    bool isCameraPositioningTool(const QString &toolName) const override;
    QUuid getToolObjectIdFromName(const QString &objectName) const override;
    void sendCommandTo(const QString &command, const QUuid &destinationUuid = QUuid(),
                       const QVariantMap &parameters = QVariantMap()) override;

    Q_INVOKABLE void notifySuccess(const QString &message);
    Q_INVOKABLE void notifyError(const QString &message);
    Q_INVOKABLE void notifyInfo(const QString &message);
    Q_INVOKABLE void notifyResult(bool success, const QString &message);

    bool configChanged() const;
    bool configReseted() const;
    bool newConfigLoaded() const;
    void setNewConfigLoaded(bool loaded);
    //! Every configuration page saves itself (sigSaveAllConfig).
    Q_INVOKABLE void runSaveConfigPages();
    //! Writes the system configuration (with the printers) and the workspace's element file.
    Q_INVOKABLE void saveConfigurationToFile();
    bool getEnableEditConfig() const;
    bool getEnableUserLogin() const;
    bool getEnableQuitApp() const;

    //! The program's version text.
    QString version() const override;
    //! The "VERSION_ID" of the operating system's release file, quotes removed; empty when unknown.
    QString osVersion() const;
    //! The first 8 characters of the source revision the program was built from.
    QString gitHash() const;
    //! The operating-system user running the program (no shell involved).
    QString getOsUserName() const;
    Q_INVOKABLE int getCpuTemp();
    Q_INVOKABLE QString getCurrentISO639LngCode();
    //! The printers the platform reports, "default" first.
    Q_INVOKABLE QStringList getPrintersList();
    //! True when \a filePath exists and is a file.
    Q_INVOKABLE bool isFileExists(const QString &filePath);
    //! The station's serial number, as provisioned in its configuration.
    Q_INVOKABLE QString getHalvoSerialNumber() const override;
    //! Loads the system update in \a filePath for the next start; false while no installer exists.
    Q_INVOKABLE bool loadHalvoUpdateFile(const QString &filePath);

    //! Where osVersion() reads the release file ("/etc/os-release").
    static void setOsReleaseFilePath(const QString &path);

    int windowVisibilityMode() const;
    QRect windowRect() const;
    QString autoLogin() const;
    bool nfcEnabled() const { return false; }
    /*!
     * The message bar's lines, kept up to date with what the trace system
     * displays: lines appended and dropped, never the whole list again.
     */
    DTraceDisplayModel *logMessagesModel() const;
    //! The message bar's lines, oldest first.
    QVariantList logMessages() const;
    /*!
     * Forgets the screens that failed to load and are no longer in use, so
     * that the next request loads them afresh: one that failed for lack of
     * a resource (the process out of descriptors) loads once the resource
     * is back, rather than failing again from the engine's cache.
     */
    Q_INVOKABLE void forgetFailedScreens();
    DSystemVariables *systemVariables() const;
    //! The hardware mismatch queue, made first with the application and fed by every workspace it builds.
    BeHardwareMismatch *hardwareMismatch() const;
    //! The results screens' controller, made with the application (the QML singleton ResultsController).
    ResultsController *resultsController() const;
    bool soundAvailable() const;
    bool storageLimitError() const;
    bool networkConnectionError() const;
    bool servicesError() const;
    QString serviceErrorName() const;
    QString serviceErrorMessage() const;
    //! Why the API server does not listen, and that it tries again; empty while it listens.
    QString apiServerListenProblem() const;

    // --- Launch, stop and rework ------------------------------------------

    //! The production screens' launch controller, made with the Application.
    LaunchController *launchController() const;
    //! Kept: the rework panel's back-end calls it through IPanelApplication; the launch controller's.
    bool prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                               const QString &rawInput) override;

    //! Pushes \a mode (CeAfmWelcome first on an empty stack); true.
    Q_INVOKABLE bool setFunctionMode(DAppData::EnApplicationFunctionMode mode);
    //! Pops \a mode when it is on top; false, changing nothing, otherwise.
    Q_INVOKABLE bool quitFunctionMode(DAppData::EnApplicationFunctionMode mode);
    Q_INVOKABLE bool isCurrentFunctionMode(DAppData::EnApplicationFunctionMode mode) const;
    //! The top of the stack, CeAfmNone (0) when it is empty.
    int getCurrentFunctionMode() const;
    //! The function-mode stack, bottom first.
    QList<DAppData::EnApplicationFunctionMode> functionModeStack() const;

    // --- Page models ------------------------------------------------------

    //! The nine main-menu tiles, each {"name", "text", "icon", "visibility", "allowed"}.
    QVariantList getMainTilePagesModel();
    //! The fifteen configuration tabs.
    QVariantList getConfigurationPagesModel() const;
    //! The five maintenance tabs.
    QVariantList getMaintenancePagesModel() const;
    //! The position of a main tile by name, -1 before the tiles were first read or for an unknown name.
    Q_INVOKABLE int getIndexOfPage(const QString &pageName) const;
    //! The position of the configuration tab opened first.
    Q_INVOKABLE int getConfigurationPagesDefaultIndex() const;

    // --- Launch scripts -------------------------------------------------------

    //! Kept: the widget library's file selector calls it; the launch controller's.
    Q_INVOKABLE QString addScriptFile(const QString &path);
    //! Kept: the widget library's file selector calls it; the launch controller's.
    Q_INVOKABLE QString addScriptDataFile(const QString &path);

    // --- Remote commands and login ------------------------------------------

    /*!
     * Has the launch controller declare the scanned commands and the step
     * sounds on the Application's endpoint (see
     * LaunchController::loadBarcodeCommands()). Called once by the
     * constructor; later calls do nothing. Their outcomes come as this
     * object's signals sigCmdCb…, sigClickButtonByBarcode(),
     * sigTextSetByBarcode() and sigMaintenanceCbReceived(), relayed from
     * the controller: the widget library, the maintenance page and the
     * pages of every feature follow them here.
     */
    void loadBarcodeCommands();
    /*!
     * The login by typed identifier. The station's recovery code (see
     * recoveryCodeFilePath()) logs nobody in, restores the default
     * administrator and gives false; any other text is a login by
     * identifier.
     */
    Q_INVOKABLE bool checkLogin(const QString &login);
    //! Where the station's recovery code is provisioned: "recovery_code" of the configuration directory.
    QString recoveryCodeFilePath() const;

    // --- Folder notifications ---------------------------------------------

    OLM_DFolderNotificationItem *networkFoldersNotifications() const;
    OLM_DFolderNotificationItem *removableFoldersNotifications() const;

public Q_SLOTS:
    void tryWorkspaceDynamicLoading(bool load);
    void sltNewConfigLoaded();

    void doShutdown();
    void doReboot();
    void setNextRebootHardOne();
    void quitApplication(int closingMode);
    void sltFinalizeShutdown();

    void Log(const QString &value);
    void warn(const QString &value);
    void log(const QString &value);
    void log(const QVariantList &values);
    void traceItem(QQuickItem *item, const QVariantList &values);
    void traceItemChanged();
    //! The trace system's display callback: any thread; hands the list to the main thread.
    void updateLogMessages(const QVariantList &messages);
    /*!
     * The trace system's callback of each change of the display list: any
     * thread. The changes are gathered and handed to the main thread
     * together, once per turn of its event loop however many lines come.
     */
    void updateLogMessagesChange(int removedFromFront, const QVariant &appended);

    void setConfigChanged();
    void resetConfigChanged();
    void setConfigReseted();

    void sltUpdateSound(bool status);
    void sltSoundMediaLoaded();
    void playTestSound();

    void reportServiceError(const QString &serviceName, const QString &errorMessage);
    //! Says on the screen which configuration files were found broken or missing since the last call, and what was used.
    void sayConfigurationRecoveries();
    //! What the API server's page shows of its port: whether it listens, and why not.
    void setApiServerListening(bool listening, quint16 port, const QString &reason, int retryMs);
    void suspendApiServer();
    void resumeApiServer();
    void setStorageLimitError(bool error);
    void setNetworkConnectionError(bool error);

    void reloadMonitorMode();
    void printNetworkConfig();
    void initNFC();

    //! Kept: the maintenance page calls it; the launch controller's capture of scans.
    void catchCbForMaintenance(bool enable);
    //! Kept: the maintenance page calls it; the launch controller's.
    void catchNfcForMaintenance(bool enable);

Q_SIGNALS:
    void sigLoadPlugins(const QStringList &pluginsPaths, QSharedPointer<QJsonObject> configuration);
    void sigClickButtonByBarcode(const QString &button);
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);
    void sigCmdCbStart();
    void sigCmdCbStop();
    void sigCmdCbValidate();
    void sigCmdCbReturn();
    void sigCmdCbOpenPage(const QString &pageName);
    void sigCmdCbOpenMainScreen();
    void sigSaveAllConfig();
    void sigMaintenanceCbReceived(const QString &value);
    void sigMaintenanceNfcReceived(const QString &value);
    void sigStopService(const QUuid &serviceUuid);
    void sigNewConfigLoaded();
    void functionModeChanged();
    void sigScreenModeChanged();
    void storageLimitErrorChanged();
    void networkConnectionErrorChanged();
    void serviceErrorMessageChanged();
    void apiServerListenProblemChanged();
    void serviceStoppedUnexpectedly(const QString &serviceName);
    void notificationRequested(const QString &kind, const QString &message);
    void logMessagesChanged();
    void sigConfigChanged();
    void sigSoundAvailabilityChanged();
    //! A tool's answer to sendCommandTo(), for the panel back-ends.
    void commandReplyReceived(const QString &command, const QVariantMap &data);
    void workspaceLoadedChanged();
    void busyBeforeShutdownChanged();
    void configResetedChanged();
    void applyFadeOut();
    void networkFoldersNotificationsChanged();
    void removableFoldersNotificationsChanged();

private Q_SLOTS:
    // --- MQTT command binding ----------------------------------------------

    /*!
     * Starts the MQTT service from "config_mqtt_client.json" of the
     * configuration directory, with the station's identity. Once it started,
     * the remote commands enter the launch and stop handshake with the
     * requester "mqtt:" + correlation id, their answers go back as command
     * responses, and the service follows the function mode and the logged
     * user. A missing or disabled file leaves the service idle for the whole
     * run. Called once by the constructor.
     */
    void initializeMqttService();

    void sltRunRecurrentCheck();
    void slotPluginsLoaded(int count);
    void sltLoadWorkspace(const QString &elementsFilePath);
    void sltUnloadWorkspace();
    void sltPluginManagerEmpty();
    void sltLoadElements(const QString &elementsFilePath, const QString &, const QString &);
    void sltUnloadElements();
    void sltLoadConfig(const QString &configFilePath);
    void sltPluginsInitialized(bool doneOk);
    void sltWorkspaceInitialized(bool doneOk);
    void sltSequenceGraphInitialized();
    void sltInitializeSequencer();
    void updateFolderNotifications();
    void doUpdateFolderNotifications();

private:
    friend class ApplicationPrivate;
    QScopedPointer<ApplicationPrivate> d;
};
