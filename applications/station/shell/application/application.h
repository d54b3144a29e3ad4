#pragma once

#include <station/common/i_application_information.h>
#include <station/common/i_panel_application.h>
#include <station/common/system/system.h>

#include <core/d_app_data.h>
// Whole, not declared ahead: the property system registers the model's
// pointer type only when it knows the class, and QML reads it through it.
#include <trace/d_trace_display_model.h>
#include <sequencer/controller/sequence_launch_validation.h>

#include <QJsonValue>
#include <QObject>
#include <QRect>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class BeHardwareMismatch;
class BeSerialDeviceDetector;
class BeUsbDeviceDetector;
class DSystemVariables;
class OLM_Device;
class OLM_DFolderNotificationItem;
class OLM_DNotificationItem;
class OLM_Tool;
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
 * The screens reach the station through this object: every request about
 * launches, the workplace and the results files is a member of its own,
 * handed over to the controller that does the work (launchController(),
 * workplaceController(), resultsController()), and each of their outcomes
 * is a signal of its own, passed on from that controller once. The screens
 * of the features may ask the controllers, their modules' singletons,
 * directly; a page listens to one of the two, never to both.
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

    //! The serial number a new run gets when the operator types none; read again at each sigSequenceSelected().
    Q_PROPERTY(QString newDefaultSerialNumber READ getNewDefaultSerialNumber NOTIFY sigSequenceSelected)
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
    Q_PROPERTY(bool internalGpioToolConnected READ isInternalGpioToolConnected NOTIFY
                   sigInternalGpioToolConnectionChanged)
    Q_PROPERTY(bool nfcEnabled READ nfcEnabled CONSTANT)
    Q_PROPERTY(DTraceDisplayModel *logMessagesModel READ logMessagesModel CONSTANT)
    //! Always true: bindings pass it to the model getters to be evaluated again on modelsChanged().
    Q_PROPERTY(bool modelUpdated READ modelUpdated NOTIFY modelsChanged)
    Q_PROPERTY(BeUsbDeviceDetector *usbDeviceDetector READ usbDeviceDetector CONSTANT)
    Q_PROPERTY(BeSerialDeviceDetector *serialDeviceDetector READ serialDeviceDetector CONSTANT)
    Q_PROPERTY(DSystemVariables *systemVariables READ systemVariables CONSTANT)
    //! The devices whose reported model is not their configured reference, shown once each at login.
    Q_PROPERTY(BeHardwareMismatch *hardwareMismatch READ hardwareMismatch CONSTANT)
    Q_PROPERTY(bool workspaceLoaded READ workspaceLoaded NOTIFY workspaceLoadedChanged)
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
    //! Has the workplace rebuild the workspace from its elements file (an editor with profiles; a station restarts).
    Q_INVOKABLE void reloadWorkspace();
    //! Draws the workspace into the configuration page's graph item "graph".
    Q_INVOKABLE void initializeTopologyGraph();
    //! Draws it, read-only, into the maintenance page's "maintenanceGraph".
    Q_INVOKABLE void initializeMaintenanceGraph();

    // --- Shutdown ---------------------------------------------------------

    //! Registers a service that is asked to stop (sigStopService) before the program closes.
    void addServiceToStopBeforeQuit(const QUuid &serviceUuid);
    //! Asks the next registered service to stop, or closes when none is left.
    void stopServicesBeforeQuit();
    /*!
     * The final clean-up: arms the shutdown watchdog, disconnects the
     * tools, releases the plug-in manager, ends the event loop with the
     * closing mode and stops the application's timers. It writes no
     * closing event and tells the plant nothing: its callers (the close
     * timer, quitProgram(), which a quit signal takes too) do what comes
     * before it.
     * Invokable from QML.
     */
    Q_INVOKABLE void sltCloseApplication();
    /*!
     * Quits the program alone and leaves the machine running, as the
     * header's "Quit the program" (and its power button on an editor-only
     * station), a SIGTERM or a Ctrl+C ask: the "Quit application" security
     * event, the "SHUTTING_DOWN" status to the plant, the registered
     * services, then sltCloseApplication() with no closing mode. During a
     * shutdown already under way it changes nothing.
     */
    Q_INVOKABLE void quitProgram();
    //! Stops and disconnects the application's own timers.
    void clearTimers();
    //! True while a production sequence is open or the synchronisation has work pending.
    bool busyBeforeShutdown() const;
    //! A registered service reports that it stopped.
    void sltServiceStopped(const QUuid &serviceUuid, const QString &serviceName, bool unexpected);

    // --- The workplace's devices and tools (the workplace controller's) ---
    //
    // Each tolerates a missing workspace: it answers false, null, an empty
    // list or does nothing. Edits mark the configuration changed.

    //! Sets each key's value into the parameter of that id of the element \a objectId; marks a change.
    Q_INVOKABLE void updatePluginParameters(const QUuid &objectId, const QVariantMap &parameters);
    //! Writes the element file when the configuration is marked changed, then clears the mark.
    Q_INVOKABLE void saveMaintenanceToFile();
    //! Adds a device of plug-in \a uuid linked to the driver \a link_plugin_uuid.
    Q_INVOKABLE void addDevice(const QString &uuid, const QString &link_plugin_uuid, const QString &reference,
                               const QString &opType, const QString &opRev);
    //! Adds a tool of plug-in \a uuid on the device \a deviceUid.
    Q_INVOKABLE void addTool(const QString &uuid, const QString &deviceUid, const QString &reference);
    //! Deletes the device \a objId (its tools stay) and draws the topology again.
    Q_INVOKABLE bool deleteDevice(const QString &objId);
    //! Deletes the tool \a objId and draws the topology again.
    Q_INVOKABLE bool deleteTool(const QString &objId);
    //! The tools linked to the device \a deviceId; empty for a null id.
    QStringList getLinkedToolsToDevice(const QUuid &deviceId) const;
    //! The plug-in of the tool \a toolId; null, with a critical line, without a workspace.
    QUuid getPluginIdByToolId(const QUuid &toolId) const;
    //! The devices' list model; the argument only makes a binding evaluate again.
    Q_INVOKABLE OLM_Device *getDevicesModel(bool unused = false) const;
    /*!
     * The tools of type \a toolType (-1 to 8); with bit 7 (0x80) set, the
     * second list of that type (the tools with a backup). Null for any
     * other type.
     */
    Q_INVOKABLE OLM_Tool *getToolsModel(bool unused, int toolType) const;
    //! The header's device entries.
    Q_INVOKABLE OLM_DNotificationItem *getDevicesNotifications(bool unused = false) const;
    //! The "channels" parameter of the tool \a toolName; JSON null for an empty name.
    Q_INVOKABLE QJsonValue getToolChannels(const QString &toolName) const;
    Q_INVOKABLE bool isToolChannelLinked(const QString &toolName, const QString &channelName) const;
    Q_INVOKABLE bool isCameraPositioningTool(const QString &toolName) const override;
    //! The station's own GPIO names of \a type ("digitalInput", "digitalOutput" …).
    Q_INVOKABLE QStringList getInternalGpio(const QString &type) const;
    //! The launch inputs of the I/O launch, each {"name", "value", "enabled"}.
    Q_INVOKABLE QVariantList getInternalGpioLaunchInputs() const;
    //! Asks every device for its identity again (the hardware mismatch queue hears the answers).
    Q_INVOKABLE void recheckHardwareIdentities();
    Q_INVOKABLE bool checkToolConnectionStatus(const QUuid &toolUuid) const;
    bool isInternalGpioToolConnected() const;
    bool modelUpdated() const { return true; }
    //! The object id of the configured element named \a objectName, from the plug-in manager; null when none.
    Q_INVOKABLE QUuid getToolObjectIdFromName(const QString &objectName) const override;
    //! The process's detectors, made on the first read.
    BeUsbDeviceDetector *usbDeviceDetector() const;
    BeSerialDeviceDetector *serialDeviceDetector() const;
    /*!
     * Starts the process's USB device service on the register at
     * \a registerFilePath, watching the devices plugged in and removed
     * under the start-up setting "usbDeviceTreePath". Called once by the
     * constructor; while the service lives a later call keeps it as it is
     * and logs an error.
     */
    void loadUsbService(const QString &registerFilePath);
    //! The station has no NFC reader (nfcEnabled is false): there are no badge commands to declare.
    void loadNfcReaderCommands();

    // --- Services for the screens -----------------------------------------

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
    /*!
     * The printers the platform reports, "default" first: at once, the list
     * the print system gave last (only "default" before its first answer),
     * never waiting on the print system. Each call asks it again off the
     * window's thread; a list that changed comes with
     * sigPrintersListChanged(), on which callers read it again.
     */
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
    /*!
     * First step of a launch: refused at once with sigSequenceLaunchInvalid()
     * when no sequencer exists or the station is not on its home mode,
     * otherwise asked of the sequencer (sigRequestSequenceLaunch()), whose
     * valid answer prepares the run and comes as sigSequenceLaunchValid().
     * A request that is not the operator's first emits sigRequestPopupCancel().
     */
    Q_INVOKABLE void requestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
                                           const QString &serialNo, int launchMode, const QString &source);
    //! A launch by sequence file base name; \a rawInput and \a resultsIndex wait for the answer to \a source.
    Q_INVOKABLE void requestSequenceLaunchByBaseName(const QString &baseName, const QString &serialNo,
                                                     int launchMode, const QString &source,
                                                     const QString &rawInput = QString(), int resultsIndex = -1);
    //! Loads the sequence for a run; true when the run's tools were assigned.
    Q_INVOKABLE bool prepareSequenceLaunch(const QString &sequenceName, const QString &serialNumber,
                                           int resultsIndex, const QString &rawInput, bool resetSequence);
    //! Loads the finished run of \a reportFilename for rework; true when its tools were assigned.
    Q_INVOKABLE bool prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                           const QString &rawInput) override;
    //! First step of a stop: only in production mode, else sigSequenceStopInvalid() with "halvo_not_producing".
    Q_INVOKABLE void requestSequenceStop(const QString &source);
    // Run controls: each does nothing without a sequencer.
    Q_INVOKABLE void startSequence();
    Q_INVOKABLE void pauseSequence();
    Q_INVOKABLE void resumeSequence();
    Q_INVOKABLE void abortSequence();
    Q_INVOKABLE void reworkSequenceGoToNextStep();
    //! Skips the current action (0), step (1) or the rest of the sequence (2); refused without the right S or F.
    Q_INVOKABLE void skipSequence(const int &skipType, const QString &comment);
    //! Leaves the rework: the sequencer's rework flag is cleared, then the run aborted.
    Q_INVOKABLE void clearSequenceRework();
    //! Whether \a validator (".*" when empty) matches anywhere in \a serialNumber; anchors are the pattern's own.
    Q_INVOKABLE bool checkSerialNumberValidity(const QString &serialNumber, const QString &validator);
    //! The configuration's serial-number pattern; empty without a configuration.
    Q_INVOKABLE QString getSerialNumberValidator() const;
    //! The next default serial number (the property newDefaultSerialNumber).
    QString getNewDefaultSerialNumber();
    //! Records the operator's choice (an empty name does nothing) and emits sigSequenceSelected().
    Q_INVOKABLE void setSelectedSequence(const QString &seqName);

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

    // --- Launch scripts (the launch controller's) --------------------------

    //! Whether \a path is a script archive whose "script.py" unpacks.
    bool openScriptFile(const QString &path);
    //! Installs the script archive \a path into the general scripts folder; its stored name, empty on failure.
    Q_INVOKABLE QString addScriptFile(const QString &path);
    //! Installs the launch script's data file \a path; anything the station could run as Python is refused.
    Q_INVOKABLE QString addScriptDataFile(const QString &path);
    //! Whether \a path is a Python script, by its suffix or its first line.
    bool isPythonScript(const QString &path);
    /*!
     * Runs the installed launch script on the scanned \a text: {"sequenceId"
     * and, when the script gave them, "serialNumber", "variables",
     * "autoStart"} or {"errorMessage"}; empty when the option is off.
     */
    Q_INVOKABLE QVariantMap getDataFromLaunchScript(const QString &text);
    //! Where installed script archives and data files lie.
    QString generalScriptsDirectoryPath() const;

    // --- Remote commands and login ------------------------------------------

    /*!
     * Declares the scanned commands and the step sound on the Application's
     * endpoint (the handlers cmdSetLanguage() … cmdPlaySound()) and has the
     * launch controller make the barcode reader and record the code patterns
     * with it (see LaunchController::recordBarcodeCommands()). Called once
     * by the constructor; later calls do nothing. Their outcomes come as this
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
    //! Starts the shutdown that ends with \a closingMode; the window's close asks for CeCmSoftReboot (2).
    void quitApplication(System::EnClosingMode closingMode);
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

    //! While set, a scanned command is shown to the maintenance page (sigMaintenanceCbReceived) instead of acting.
    void catchCbForMaintenance(bool enable);
    //! The same flag for badges; nothing reads it yet.
    void catchNfcForMaintenance(bool enable);

    // The workplace's commands (the workplace controller's).
    //! Connects the device \a objectId again; false, with a critical line, without a workspace.
    bool connectDevice(const QUuid &objectId);
    //! Sends \a command to the tool \a destinationUuid; the answer comes as commandReplyReceived().
    void sendCommandTo(const QString &command, const QUuid &destinationUuid = QUuid(),
                       const QVariantMap &parameters = QVariantMap()) override;
    //! Tells the workspace whether the operator is on the bare main menu.
    void updateMainMenuStatus(bool isActive);
    //! Asks the instance \a objectId for its resource \a resourceName; it comes as letPluginResource().
    void getPluginResource(const QUuid &objectId, const QString &resourceName);

    // The results files of finished runs (the results controller's); each
    // request answers through its signal, also when it is refused.
    //! Lists the PDF reports directory again, unless a listing is under way.
    void refreshReportList();
    //! pdfGenerationStarted() once the generation is handed on, then pdfGenerationCompleted().
    void generatePdfFromResultFile(const QString &resultFileName, const QString &templateName);
    //! Deletes the report named by the file-name part of \a pdfFileName; pdfReportDeleted().
    void deletePdfReport(const QString &pdfFileName);
    //! Deletes a results database and, when \a alsoDeleteAssociated, its PDF and CSV files; resultsDatabaseDeleted().
    void deleteResultsDatabase(const QString &dbFileName, bool alsoDeleteAssociated);
    //! The PDF report's and the CSV file's names of the run of \a dbFileName that exist.
    QStringList getAssociatedResultFiles(const QString &dbFileName) const;
    //! Renders the example run with the template \a templateFileName; sigReportExamplePreviewDone().
    void generateReportExamplePreview(const QString &templateFileName);

Q_SIGNALS:
    void sigLoadPlugins(const QStringList &pluginsPaths, QSharedPointer<QJsonObject> configuration);
    //! A sequence was chosen or prepared; newDefaultSerialNumber may have changed.
    void sigSequenceSelected();
    void sigClickButtonByBarcode(const QString &button);
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);
    void sigCmdCbStart();
    void sigCmdCbStop();
    void sigCmdCbValidate();
    void sigCmdCbReturn();
    void sigCmdCbOpenPage(const QString &pageName);
    void sigCmdCbOpenMainScreen();
    //! A plug-in resource request, for the plug-in manager.
    void sigGetPluginResource(const QUuid &objectId, const QString &resourceName);
    //! A plug-in's answer to getPluginResource(), from the plug-in manager.
    void letPluginResource(const QUuid &objectId, const QString &resourceName, const QByteArray &resourceContent);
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
    //! The outcome of a preview: \a message is the image file's path on success, else the translated refusal.
    void sigReportExamplePreviewDone(bool doneOk, const QString &message);
    //! A generation was handed on; \a fileName is the results database's name.
    void pdfGenerationStarted(const QString &fileName);
    //! The outcome of a generation: on a refusal \a fileName is the results database's name, else the PDF file's.
    void pdfGenerationCompleted(bool success, const QString &message, const QString &fileName);
    //! The template \a resultFileName recorded, as the sequencer found it.
    void reportTemplateRetrieved(const QString &resultFileName, const QString &templateName);
    void pdfReportDeleted(bool doneOk, const QString &message, const QString &fileName);
    void resultsDatabaseDeleted(bool doneOk, const QString &message, const QString &dbFileName,
                                const QStringList &associatedDeletedFiles);
    void logMessagesChanged();
    void sigConfigChanged();
    void sigSoundAvailabilityChanged();
    //! The print system answered with other printers than getPrintersList() gave last.
    void sigPrintersListChanged();
    //! A tool's answer to sendCommandTo(), for the panel back-ends.
    void commandReplyReceived(const QString &command, const QVariantMap &data);
    //! The workspace's lists or notifications changed.
    void modelsChanged();
    void deviceConnectionChanged(const QUuid &deviceId, bool connected);
    void sigInternalGpioToolConnectionChanged(bool connected);
    void workspaceLoadedChanged();
    void busyBeforeShutdownChanged();
    void configResetedChanged();
    void applyFadeOut();
    void networkFoldersNotificationsChanged();
    void removableFoldersNotificationsChanged();
    //! To the sequencer: validate this launch and answer for \a source.
    void sigRequestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
                                  const QString &serialNo, const QString &serialValidator, int launchMode,
                                  const QString &source);
    //! To the sequencer: stop the running sequence, if any, and answer for \a source.
    void sigRequestSequenceStop(const QString &source);
    //! The run of \a source is prepared and the station is in production mode.
    void sigSequenceLaunchValid(const QString &source, const SequenceLaunchValidation &validation);
    //! The launch of \a source is refused; the validation carries the code, the reason and the text a page shows.
    void sigSequenceLaunchInvalid(const QString &source, const SequenceLaunchValidation &validation);
    void sigSequenceStopValid(const QString &source);
    void sigSequenceStopInvalid(const QString &source, const QString &errorMessage);
    //! A remote launch is about to take over the screen: the pages close their popups.
    void sigRequestPopupCancel();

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

    // The sequencer's answers to the handshake, which reach the launch controller.
    void sltSequenceLaunchValid(const QString &source, const SequenceLaunchValidation &validation);
    void sltSequenceLaunchInvalid(const QString &source, const SequenceLaunchValidation &validation);
    void sltSequenceStopValid(const QString &source);
    void sltSequenceStopInvalid(const QString &source, const QString &errorMessage);
    // The sequencer's answers about the results files, which reach the results controller.
    void sltPdfGeneratedFromResultFile(bool success, const QString &message, const QString &fileName);
    void sltBuildReportExamplePreviewDone(bool doneOk, const QString &filePath = QString());

private:
    // The bus commands of the scanned codes and of the step sounds, which
    // loadBarcodeCommands() declares on the station's endpoint; the launch
    // controller checks their sender and does their work.
    void cmdSetLanguage(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdClickButton(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdStartCommand(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdStopCommand(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdValidateCommand(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdReturnCommand(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdOpenPageCommand(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdSetLogin(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdSetText(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdSetMainScreen(const QUuid &source, const QString &command, const QVariantMap &parameters);
    void cmdPlaySound(const QUuid &source, const QString &command, const QVariantMap &parameters);
    //! False, after sigMaintenanceCbReceived() with the scan, while the maintenance page captures scans.
    bool notCatchedCbByMaintenance(const QVariantMap &parameters);

    friend class ApplicationPrivate;
    QScopedPointer<ApplicationPrivate> d;
};
