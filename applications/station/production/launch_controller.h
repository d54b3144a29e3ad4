#pragma once

#include <sequencer/controller/sequence_launch_validation.h>
#include <station/production/run_verdict.h>

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <functional>

class AccessControlManager;
class DBeConfiguration;
class DInternalSerialNumberManager;
class DMessenger;
class DMqttService;
class QQmlEngine;
class Sequencer;
class LaunchControllerPrivate;

namespace StationApplication {
class FunctionModeStack;
}

/*!
 * What the production screens ask to launch, stop and rework runs: the
 * QML singleton "LaunchController" of the module Station.Production 1.0.
 *
 * Every requester (the operator's sequence panel, a scanned code, an MQTT
 * command) goes through one two-step handshake. requestSequenceLaunch()
 * refuses at once when no sequencer exists (code 2,
 * "sequencer_not_available") or the station is not on its home mode,
 * reworks or asks to restart (code 1, "halvo_busy"); otherwise it asks the sequencer through
 * the queued sigRequestSequenceLaunch(). The sequencer's valid answer
 * prepares the run (launch variables, the sequence loaded, the station's
 * last serial number), pushes the production mode and reaches the
 * requester as sigSequenceLaunchValid() with its own "source" text: the
 * operator's pages use "ui_operator:" and a time stamp, the MQTT binding
 * "mqtt:" and the command's correlation id. A run that cannot be prepared
 * after a valid answer is refused with "load_failed", so that every
 * request gets exactly one answer. A stop is accepted in production mode
 * only, else refused with "halvo_not_producing".
 *
 * The controller owns none of the station's components: the composition
 * root hands in the function-mode stack, the sequencer, the configuration,
 * the serial numbers and the access control. It lives on the main thread,
 * as the sequencer does; its links with the sequencer are queued.
 */
class LaunchController : public QObject
{
    Q_OBJECT

    //! The serial number a new run gets when the operator types none; read again at each sigSequenceSelected().
    Q_PROPERTY(QString newDefaultSerialNumber READ getNewDefaultSerialNumber NOTIFY sigSequenceSelected)
    //! The last run's verdict, for the pages the operator comes back to; a launched run clears it.
    Q_PROPERTY(RunVerdict *runVerdict READ runVerdict CONSTANT)

public:
    //! The sequencer, or null; with \a make true it may be made first.
    using SequencerSource = std::function<Sequencer *(bool make)>;
    //! The program's and the operating system's versions, given to each launch.
    using VersionsSource = std::function<QPair<QString, QString>()>;

    /*!
     * A controller over the station's function-mode stack \a modes, which
     * the composition root keeps and which must outlive the controller.
     * A launch pushes the production mode on it and tells so with
     * functionModeChanged().
     */
    explicit LaunchController(StationApplication::FunctionModeStack &modes, QObject *parent = nullptr);
    ~LaunchController() override;

    // --- What the composition root hands in --------------------------------

    void setSequencerSource(SequencerSource source);
    void setConfiguration(DBeConfiguration *configuration);
    void setSerialNumbers(DInternalSerialNumberManager *serialNumbers);
    //! Whose rights the skip asks for (S, or F).
    void setAccessControl(AccessControlManager *accessControl);
    void setVersionsSource(VersionsSource source);

    //! The last run's verdict, owned by the controller; the composition root has it follow the sequencer.
    RunVerdict *runVerdict() const;

    /*!
     * Binds the plant's MQTT service once it started: "start_sequence",
     * "continue_sequence" and "reset_sequence" enter
     * requestSequenceLaunch() with the launch modes 0, 1 and 2 and
     * "stop_sequence" enters requestSequenceStop(), each with the requester
     * "mqtt:" + correlation id. The answers to such a requester go back as
     * command responses: launches with an empty command id, stops with
     * "stop_sequence", refusals with their reason; answers to the
     * operator's pages are never published. The bindings end with the
     * service.
     */
    void bindMqttService(DMqttService *service);

    /*!
     * Makes \a controller the singleton "LaunchController" of
     * Station.Production 1.0 for the engines that load the screens from now
     * on; the type is registered once per process.
     */
    static void registerQmlSingleton(LaunchController *controller);

    // --- Launch, stop and rework --------------------------------------------

    /*!
     * First step of a launch (see the class description). A request that
     * is not the operator's (its source does not begin with "ui_operator")
     * first emits sigRequestPopupCancel(), so that the page closes its
     * popups before a remote launch takes over.
     */
    Q_INVOKABLE void requestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
                                           const QString &serialNo, int launchMode, const QString &source);
    /*!
     * A launch by sequence file base name. The operator's raw input and the
     * chosen results file (\a resultsIndex, -1 for none) wait for the valid
     * answer to this same \a source; a later by-base-name request replaces them.
     */
    Q_INVOKABLE void requestSequenceLaunchByBaseName(const QString &baseName, const QString &serialNo,
                                                     int launchMode, const QString &source,
                                                     const QString &rawInput = QString(), int resultsIndex = -1);
    /*!
     * Loads the sequence for a run with the launch variables ("systemName",
     * "units", "rawInput", "company_logo", "halvo_version",
     * "halvo_system_version"); only a brand-new run (neither a reset nor
     * one that continues its results file) records \a serialNumber as the
     * station's last one. True when the run's tools were assigned.
     */
    Q_INVOKABLE bool prepareSequenceLaunch(const QString &sequenceName, const QString &serialNumber,
                                           int resultsIndex, const QString &rawInput, bool resetSequence);
    //! Loads the finished run of \a reportFilename for rework ("systemName", "units", "rawInput"); true when its tools were assigned.
    Q_INVOKABLE bool prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                           const QString &rawInput);
    //! First step of a stop: only in production mode, else sigSequenceStopInvalid() with "halvo_not_producing".
    Q_INVOKABLE void requestSequenceStop(const QString &source);

    /*!
     * Set by the main window while its restart choice is shown (and cleared
     * once answered): every launch is then refused with code 1,
     * "halvo_busy", since the restart would end the run.
     */
    Q_INVOKABLE void setRestartPending(bool pending);
    bool isRestartPending() const;

    // Run controls: each makes the sequencer when needed and does nothing without one.
    Q_INVOKABLE void startSequence();
    Q_INVOKABLE void pauseSequence();
    Q_INVOKABLE void resumeSequence();
    Q_INVOKABLE void abortSequence();
    Q_INVOKABLE void reworkSequenceGoToNextStep();
    //! Skips the current action (0), step (1) or the rest of the sequence (2); refused without the right S or F.
    Q_INVOKABLE void skipSequence(const int &skipType, const QString &comment);
    //! Leaves the rework: the sequencer's rework flag is cleared, then the run aborted.
    Q_INVOKABLE void clearSequenceRework();

    // --- Serial numbers and the chosen sequence -----------------------------

    //! Whether \a validator (".*" when empty) matches anywhere in \a serialNumber; anchors are the pattern's own.
    Q_INVOKABLE bool checkSerialNumberValidity(const QString &serialNumber, const QString &validator);
    //! The configuration's serial-number pattern; empty without a configuration.
    Q_INVOKABLE QString getSerialNumberValidator() const;
    //! The next default serial number; empty without the serial-number manager.
    QString getNewDefaultSerialNumber();
    //! Records the operator's choice (an empty name does nothing) and emits sigSequenceSelected().
    Q_INVOKABLE void setSelectedSequence(const QString &seqName);
    //! The last name given to setSelectedSequence().
    QString selectedSequence() const;

    // --- Launch scripts ------------------------------------------------------
    //
    // A launch script turns a scanned code into the sequence to run (and
    // optionally a serial number, variables and an automatic start). It is
    // a script archive ("script.py" at the root of a zip file with the
    // suffix "script") installed in the general scripts folder, run by
    // python3 through the process runner (see LaunchScript).

    /*!
     * Whether \a path is a script archive whose "script.py" unpacks. The
     * check unpacks into a throw-away private folder: nothing of it stays.
     */
    bool openScriptFile(const QString &path);
    /*!
     * Installs the script archive \a path into the general scripts
     * folder, written whole (a failed copy keeps the older file); returns
     * its stored file name (blanks replaced by "_"), empty text when the
     * archive is unsound or the copy fails.
     */
    Q_INVOKABLE QString addScriptFile(const QString &path);
    /*!
     * Installs the launch script's data file \a path the same way;
     * anything the station could run as Python (by its suffix or its
     * interpreter line) is refused.
     */
    Q_INVOKABLE QString addScriptDataFile(const QString &path);
    //! Whether \a path is a Python script, by its suffix or its first line.
    bool isPythonScript(const QString &path);
    /*!
     * Runs the installed launch script on the scanned \a text: {"sequenceId"
     * and, when the script gave them, "serialNumber", "variables",
     * "autoStart"} or {"errorMessage"}; empty when the configuration's
     * option is off. Only files of the scripts folder are run or read,
     * whatever folder the configured names hold. Blocks until the script
     * ends, at most the two time limits of LaunchScript.
     */
    Q_INVOKABLE QVariantMap getDataFromLaunchScript(const QString &text);
    //! Where installed script archives and data files lie.
    QString generalScriptsDirectoryPath() const;
    //! At start: an installed archive that no longer opens switches the launch script option off.
    void checkInstalledLaunchScript();

    // --- Scanned commands ------------------------------------------------------
    //
    // An operator often holds a barcode scanner rather than touching the
    // screen: scanned command codes (the prefix "%" and a word) do what
    // the screens offer. Each becomes a bus command of the station's
    // endpoint, and its outcome a signal the screens follow.

    //! Whether a step sound can be played now, and how it is played (the station's sound player).
    void setSoundPlayer(std::function<bool()> available, std::function<void(const QUrl &)> play);
    /*!
     * Makes the barcode reader (command prefix "%") and records with it,
     * through \a messenger (the station's bus endpoint, whose id
     * \a destination the reader sends the commands to), the code patterns:
     * "LNG-<xx>", "BTN-<button>", "START", "VALIDATE", "RETURN", "STOP",
     * a badge (two capitals and 4 to 8 digits), any other text, and the
     * page words "OPERATION", "REWORK", "JOB_MANAGER", "RESULTS",
     * "MAINTENANCE", "MAIN_SCREEN". The endpoint's owner declares the bus
     * commands they name and hands each to runScannedCommand(). False,
     * recording nothing, without a messenger or once the reader exists.
     */
    bool recordBarcodeCommands(DMessenger *messenger, const QUuid &destination);
    /*!
     * Does what the bus command \a command of \a source asks: "setLanguage",
     * "clickButton", "startCommand", "stopCommand", "validateInstruction",
     * "returnInstruction", "PageSelectCommand", "setLogin", "setText",
     * "MainScreenCommand" (each first offered to the maintenance page while
     * it captures scans, see notCatchedCbByMaintenance()) and "playSound".
     * Every command but "playSound" is taken from the barcode reader's
     * endpoint only; one from another sender is logged as a warning,
     * recorded as the security event "REMOTE_COMMAND_REFUSED" and ignored.
     * "playSound", from the running steps' endpoints, plays the OK, NOK or
     * POS sound at the configured volume (none at 0).
     */
    void runScannedCommand(const QUuid &source, const QString &command, const QVariantMap &parameters);
    //! False, after sigMaintenanceCbReceived() with the raw scan, while the maintenance page captures scans.
    bool notCatchedCbByMaintenance(const QVariantMap &parameters);
    //! While set, a scanned command is shown to the maintenance page (sigMaintenanceCbReceived) instead of acting.
    void catchCbForMaintenance(bool enable);
    //! The same flag for badges; nothing reads it yet.
    void catchNfcForMaintenance(bool enable);

public Q_SLOTS:
    // The sequencer's answers, bound queued by the composition root.
    void sltSequenceLaunchValid(const QString &source, const SequenceLaunchValidation &validation);
    void sltSequenceLaunchInvalid(const QString &source, const SequenceLaunchValidation &validation);
    void sltSequenceStopValid(const QString &source);
    void sltSequenceStopInvalid(const QString &source, const QString &errorMessage);

Q_SIGNALS:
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
    //! A sequence was chosen or prepared; newDefaultSerialNumber may have changed.
    void sigSequenceSelected();
    //! A launch changed the function-mode stack (it pushed the production mode).
    void functionModeChanged();

    // What the scanned commands do: the screens follow these.
    void sigClickButtonByBarcode(const QString &button);
    /*!
     * A scanned text for the focused field, trimmed; \a carriageReturn when
     * the scan ended with a line end. A badge-shaped code of nobody comes
     * here too, confirmed.
     */
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);
    void sigCmdCbStart();
    void sigCmdCbStop();
    void sigCmdCbValidate();
    void sigCmdCbReturn();
    //! "production", "editor", "viewReport", "maintenance" or "sequenceRework".
    void sigCmdCbOpenPage(const QString &pageName);
    void sigCmdCbOpenMainScreen();
    //! The raw scan, while the maintenance page captures scans.
    void sigMaintenanceCbReceived(const QString &value);

private:
    QScopedPointer<LaunchControllerPrivate> d;
};
