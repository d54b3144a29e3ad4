// The small services the screens ask of the application: notifications,
// QML log lines, the configuration flags and its saving, sounds, the
// platform, service errors.
#include <station/shell/application/application_p.h>

#include <station/shell/application/function_mode_rights.h>
#include <station/shell/application/item_trace.h>
#include <station/shell/application/os_user.h>
#include <station/shell/application/platform_information.h>
#include <station/workplace/workplace_controller.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <information_server/d_information_server.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/languages_management.h>
#include <utilities/ui/user_text.h>
#include <station/workplace/workspace/workspace.h>
#include <trace/d_trace_display_model.h>

#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QWindow>

using namespace StationApplication;

namespace {

// The configuration key of the station's serial number.
const QString c_serialNumberKey = QStringLiteral("system.serial_number");

} // namespace

// --- The workplace's forwarders -------------------------------------------------

void ApplicationPrivate::markConfigurationChanged()
{
    // Only the step from clear to set is announced, so many edits in a row give one signal.
    if (configChanged)
        return;
    // Set before the signal, so that a slot reading configChanged() sees the new value and a slot
    // that marks the configuration again returns at once.
    configChanged = true;
    Q_EMIT q->sigConfigChanged();
}

// This forwarder and those down to getPluginResource() dereference the workplace controller
// unchecked, so it must exist. It is the last member of the private part and so the first
// destroyed: none of them may be called while the other members are being torn down.
void Application::updatePluginParameters(const QUuid &objectId, const QVariantMap &parameters)
{
    d->workplace->updatePluginParameters(objectId, parameters);
}

void Application::saveMaintenanceToFile()
{
    d->workplace->saveMaintenanceToFile();
}

void Application::addDevice(const QString &uuid, const QString &link_plugin_uuid, const QString &reference,
                            const QString &opType, const QString &opRev)
{
    d->workplace->addDevice(uuid, link_plugin_uuid, reference, opType, opRev);
}

void Application::addTool(const QString &uuid, const QString &deviceUid, const QString &reference)
{
    d->workplace->addTool(uuid, deviceUid, reference);
}

bool Application::deleteDevice(const QString &objId)
{
    return d->workplace->deleteDevice(objId);
}

bool Application::deleteTool(const QString &objId)
{
    return d->workplace->deleteTool(objId);
}

QStringList Application::getLinkedToolsToDevice(const QUuid &deviceId) const
{
    return d->workplace->getLinkedToolsToDevice(deviceId);
}

QUuid Application::getPluginIdByToolId(const QUuid &toolId) const
{
    return d->workplace->getPluginIdByToolId(toolId);
}

// Here and in the two methods below, "unused" is an argument that the controller receives, not a
// parameter left idle.
OLM_Device *Application::getDevicesModel(bool unused) const
{
    return d->workplace->getDevicesModel(unused);
}

OLM_Tool *Application::getToolsModel(bool unused, int toolType) const
{
    return d->workplace->getToolsModel(unused, toolType);
}

OLM_DNotificationItem *Application::getDevicesNotifications(bool unused) const
{
    return d->workplace->getDevicesNotifications(unused);
}

QJsonValue Application::getToolChannels(const QString &toolName) const
{
    return d->workplace->getToolChannels(toolName);
}

bool Application::isToolChannelLinked(const QString &toolName, const QString &channelName) const
{
    return d->workplace->isToolChannelLinked(toolName, channelName);
}

bool Application::isCameraPositioningTool(const QString &toolName) const
{
    return d->workplace->isCameraPositioningTool(toolName);
}

QStringList Application::getInternalGpio(const QString &type) const
{
    return d->workplace->getInternalGpio(type);
}

QVariantList Application::getInternalGpioLaunchInputs() const
{
    return d->workplace->getInternalGpioLaunchInputs();
}

void Application::recheckHardwareIdentities()
{
    d->workplace->recheckHardwareIdentities();
}

bool Application::checkToolConnectionStatus(const QUuid &toolUuid) const
{
    return d->workplace->checkToolConnectionStatus(toolUuid);
}

bool Application::isInternalGpioToolConnected() const
{
    return d->workplace->isInternalGpioToolConnected();
}

QUuid Application::getToolObjectIdFromName(const QString &objectName) const
{
    return d->workplace->getToolObjectIdFromName(objectName);
}

BeUsbDeviceDetector *Application::usbDeviceDetector() const
{
    return d->workplace->usbDeviceDetector();
}

BeSerialDeviceDetector *Application::serialDeviceDetector() const
{
    return d->workplace->serialDeviceDetector();
}

bool Application::connectDevice(const QUuid &objectId)
{
    return d->workplace->connectDevice(objectId);
}

void Application::sendCommandTo(const QString &command, const QUuid &destinationUuid, const QVariantMap &parameters)
{
    d->workplace->sendCommandTo(command, destinationUuid, parameters);
}

void Application::updateMainMenuStatus(bool isActive)
{
    d->workplace->updateMainMenuStatus(isActive);
}

void Application::getPluginResource(const QUuid &objectId, const QString &resourceName)
{
    d->workplace->getPluginResource(objectId, resourceName);
}

// --- Notifications -----------------------------------------------------------

void Application::notifySuccess(const QString &message)
{
    Q_EMIT notificationRequested(QStringLiteral("success"), message);
}

void Application::notifyError(const QString &message)
{
    Q_EMIT notificationRequested(QStringLiteral("error"), message);
}

void Application::notifyInfo(const QString &message)
{
    Q_EMIT notificationRequested(QStringLiteral("info"), message);
}

// Chooses the kind of notification from the outcome, so that a caller holding a success flag needs
// no branch of its own.
void Application::notifyResult(bool success, const QString &message)
{
    if (success)
        notifySuccess(message);
    else
        notifyError(message);
}

// --- QML log lines -----------------------------------------------------------

void Application::Log(const QString &value)
{
    // Only the capital letter separates this method from log() below, which writes nothing; a QML
    // line that must reach the log has to call this one.
    D_LOG(debug) << "[-- QML --] :" << qUtf8Printable(value);
}

void Application::warn(const QString &value)
{
    D_LOG(critical) << "[-- QML --] :" << qUtf8Printable(value);
}

// The screens call these two freely while they are written; they leave no line.
void Application::log(const QString &) { }
void Application::log(const QVariantList &) { }

// Writes the item's trace now and again after each change of position, size, opacity or
// visibility, until the item or the application is destroyed. The values are used for the first
// trace only; later ones carry the name of the signal instead.
void Application::traceItem(QQuickItem *item, const QVariantList &values)
{
    if (!item)
        return;
    // The list deduces one type for its elements, so a signal can join it only if it is a
    // QQuickItem signal without arguments, like these six.
    for (auto signal : { &QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
             &QQuickItem::heightChanged, &QQuickItem::opacityChanged, &QQuickItem::visibleChanged }) {
        // Unique, so that tracing the same item again adds no second connection and a change still
        // gives one line. Qt can check this only for a member function, so a lambda would not do
        // here.
        connect(item, signal, this, &Application::traceItemChanged, Qt::UniqueConnection);
    }
    formatItemTrace(item, values);
}

void Application::traceItemChanged()
{
    // Meaningful only when a signal called this slot: called directly, sender() is null and the
    // method does nothing.
    auto *item = qobject_cast<QQuickItem *>(sender());
    if (!item)
        return;
    // The index counts within the sender's own meta-object, which for an item declared in QML is a
    // derived one, hence item->metaObject() and not QQuickItem's static one. A new width, for
    // example, is traced as "changed by", "widthChanged".
    const QMetaMethod signal = item->metaObject()->method(senderSignalIndex());
    formatItemTrace(item, { QStringLiteral("changed by"), QString::fromLatin1(signal.name()) });
}

// Replaces the whole list. It only leaves the lines in pendingLog; flushLogMessages() takes them
// to the model on the main thread.
void Application::updateLogMessages(const QVariantList &messages)
{
    // Called by the trace system on any thread, with its lock held: keep a
    // copy for the main thread, and write no trace from here.
    QMutexLocker locker(&d->pendingLogLock);
    // The new list already holds everything to be shown, so removals and additions gathered before
    // it are discarded. Left in place, they would be applied a second time, on top of it.
    d->pendingLog.reset = true;
    d->pendingLog.resetEntries = messages;
    d->pendingLog.removedFromShown = 0;
    d->pendingLog.appended.clear();
    // Only the first change since the last flush posts a call; the later ones find the flag set
    // and travel with it. A burst of a thousand lines thus costs the main thread one event.
    if (std::exchange(d->pendingLog.posted, true))
        return;
    // One call for every change gathered meanwhile; dropped when the application is gone by then.
    QMetaObject::invokeMethod(this, [this] { d->flushLogMessages(); }, Qt::QueuedConnection);
}

// Adds one line at the end and drops removedFromFront lines at the front, merged with the changes
// still waiting. An invalid variant means that the list was cleared, and the count is then
// ignored.
void Application::updateLogMessagesChange(int removedFromFront, const QVariant &appended)
{
    // As updateLogMessages(): any thread, the trace lock held, no trace.
    QMutexLocker locker(&d->pendingLogLock);
    ApplicationPrivate::PendingLogChanges &pending = d->pendingLog;
    if (!appended.isValid()) {
        // A clear: nothing before it matters any more.
        pending.reset = true;
        // A reset to an empty list, so lines that arrive before the flush are counted from zero
        // and not from what the screen still shows.
        pending.resetEntries.clear();
        pending.removedFromShown = 0;
        pending.appended.clear();
    } else {
        // Appended before the removal is worked out, so that the new line counts among those on
        // their way.
        pending.appended.append(appended);
        // The oldest lines go first: those shown, then those on their way,
        // so that a busy main thread never has more to take than the list holds.
        const int shown = pending.reset ? pending.resetEntries.size() : d->shownLogCount;
        // Takes from the lines shown only as many as are left there. With 100 shown, 98 of them
        // already going and 5 to remove, 2 come from here and removedFromShown reaches 100.
        const int fromShown = qMin(removedFromFront, shown - pending.removedFromShown);
        pending.removedFromShown += fromShown;
        // The rest comes from the lines still waiting: the 3 left over in that example are erased
        // from the front of appended, and with 4 waiting the newest one stays. The second bound
        // keeps the erase inside the list.
        const int fromAppended = qMin(removedFromFront - fromShown, pending.appended.size());
        pending.appended.erase(pending.appended.begin(), pending.appended.begin() + fromAppended);
    }
    if (std::exchange(pending.posted, true))
        return;
    QMetaObject::invokeMethod(this, [this] { d->flushLogMessages(); }, Qt::QueuedConnection);
}

// Takes the whole batch under the lock and applies it after releasing the lock. The views react
// while the model changes, and a trace written then would come back through
// updateLogMessagesChange(), which takes the same lock.
void ApplicationPrivate::flushLogMessages()
{
    PendingLogChanges changes;
    {
        QMutexLocker locker(&pendingLogLock);
        // The fresh structure also clears the posted flag, so a change arriving from now on posts
        // a new call. Taking the lines without clearing the flag would stop all later updates.
        changes = std::exchange(pendingLog, PendingLogChanges());
        // Counts what the model will hold after this batch: from 100 lines shown, 5 removed and 8
        // appended give 103; after a reset to 50 entries the same changes give 53. It is stored
        // before the model is touched, because a thread that adds a line meanwhile must count from
        // the state after this batch.
        const int base = changes.reset ? changes.resetEntries.size() : shownLogCount;
        shownLogCount = base - changes.removedFromShown + changes.appended.size();
    }
    // The reset comes first, since removedFromShown then counts lines of resetEntries and not of
    // the old list.
    if (changes.reset)
        logMessages->reset(changes.resetEntries);
    logMessages->apply(changes.removedFromShown, changes.appended);
    Q_EMIT q->logMessagesChanged();
}

// Drops the components that nothing uses from the engine's cache, so that a screen that failed to
// load is read again the next time it is asked for, instead of failing from the cache.
void Application::forgetFailedScreens()
{
    d->engine.trimComponentCache();
}

DTraceDisplayModel *Application::logMessagesModel() const
{
    return d->logMessages;
}

// The lines as the model has them: changes still waiting in pendingLog appear only after the next
// flush.
QVariantList Application::logMessages() const
{
    return d->logMessages->entries();
}

// --- Configuration flags and saving -------------------------------------------

bool Application::configChanged() const
{
    return d->configChanged;
}
bool Application::configReseted() const
{
    return d->configReseted;
}
bool Application::newConfigLoaded() const
{
    return d->newConfigLoaded;
}

// Signals on every call, even when the value stays the same, so that a second load in a row is
// announced too.
void Application::setNewConfigLoaded(bool loaded)
{
    d->newConfigLoaded = loaded;
    Q_EMIT sigNewConfigLoaded();
}

void Application::setConfigChanged()
{
    d->markConfigurationChanged();
}

// Uses the same signal as the setting of the flag: a slot has to read configChanged() to learn
// which way it went.
void Application::resetConfigChanged()
{
    if (!d->configChanged)
        return;
    d->configChanged = false;
    Q_EMIT sigConfigChanged();
}

// From here on saveConfigurationToFile() leaves out the configuration's own file on a station that
// is not editor-only.
void Application::setConfigReseted()
{
    if (d->configReseted)
        return;
    d->configReseted = true;
    Q_EMIT configResetedChanged();
}

// Writes nothing itself: whoever is connected to the signal does the saving. Slots connected
// directly have finished when this returns.
void Application::runSaveConfigPages()
{
    Q_EMIT sigSaveAllConfig();
}

void Application::saveConfigurationToFile()
{
    // The sections the configuration writes besides its own.
    QJsonObject extraSections;
    // An editor-only station saves its configuration without the printer settings and without
    // looking at the reset flag. A failed save is only logged, on both branches, and the method
    // goes on.
    if (isEditorOnly()) {
        if (d->configuration && !d->configuration->saveSettings(extraSections))
            D_LOG(critical) << "ERROR: Failure to save the system configuration";
    } else if (!d->configReseted) {
        // A reset configuration was replaced on disk: writing the one in
        // memory would undo the reset.
        if (d->system)
            d->system->savePrintersSettings(extraSections);
        // Comes after the printer settings, because extraSections has to be complete when the
        // configuration writes it.
        if (d->configuration && !d->configuration->saveSettings(extraSections))
            D_LOG(critical) << "ERROR: Failure to save the system configuration";
    }
    // Outside the branches above: the workspace saves its settings even after a reset of the
    // configuration.
    if (d->workspace)
        d->workspace->saveSettings();
    d->markConfigurationChanged();
}

bool Application::getEnableEditConfig() const
{
    // Computed afresh from the function mode, the user and the profile at each call, with nothing
    // kept: a screen has to ask again after one of them changes.
    return FunctionModeRights::editConfiguration(getCurrentFunctionMode(), d->pageModelInputs());
}

bool Application::getEnableUserLogin() const
{
    return FunctionModeRights::userLogin(getCurrentFunctionMode());
}

bool Application::getEnableQuitApp() const
{
    return FunctionModeRights::quitApplication(getCurrentFunctionMode(), d->accessControlManager.data());
}

// --- Version and platform ----------------------------------------------------

QString Application::version() const
{
    return PlatformInformation::version();
}
QString Application::osVersion() const
{
    return PlatformInformation::osVersion();
}
QString Application::gitHash() const
{
    return PlatformInformation::gitHash();
}
QString Application::getOsUserName() const
{
    return effectiveUserName();
}
int Application::getCpuTemp()
{
    return 0;
}

QString Application::getCurrentISO639LngCode()
{
    return LanguagesManagement::getCurrentISO639LanguageCode(QString());
}

QStringList Application::getPrintersList()
{
    // The screens call it while they draw: the print system is asked on a
    // worker, and a list that changed comes with sigPrintersListChanged().
    d->printerNames.refresh();
    return d->printerNames.names();
}

bool Application::isFileExists(const QString &filePath)
{
    // A folder or a missing path answers false; a link to an existing file answers true.
    return QFileInfo(filePath).isFile();
}

QString Application::getHalvoSerialNumber() const
{
    const QString serialNumber
        = d->configuration ? d->configuration->getConfigParameter(c_serialNumberKey).toString() : QString();
    // The host name stands in both when there is no configuration yet and when the parameter is
    // empty, so the screens have a name to show for a station without a serial number.
    return serialNumber.isEmpty() ? QHostInfo::localHostName() : serialNumber;
}

bool Application::loadHalvoUpdateFile(const QString &filePath)
{
    // No installer is built into this station yet: answering true would
    // announce an install (and a restart) that never happens.
    D_LOG(warning) << "WARNING: System update file" << filePath << "not loaded: no update installer is available";
    return false;
}

void Application::setOsReleaseFilePath(const QString &path)
{
    PlatformInformation::setOsReleaseFilePath(path);
}

// --- Sound -------------------------------------------------------------------

bool Application::soundAvailable() const
{
    // Tells whether a media player exists, not whether sounds are switched on; that setting goes
    // to the sounds object in sltUpdateSound().
    return !d->soundPlayer.isNull();
}
void Application::sltUpdateSound(bool status)
{
    d->sounds.setEnabled(status);
}
void Application::sltSoundMediaLoaded()
{
    d->sounds.mediaStatusChanged();
}
void Application::playTestSound()
{
    d->sounds.play(SoundPlayer::c_testSound);
}

// --- Services and errors -----------------------------------------------------

bool Application::storageLimitError() const
{
    return d->storageLimitError;
}
bool Application::networkConnectionError() const
{
    return d->networkConnectionError;
}

bool Application::servicesError() const
{
    // One of the two texts is enough for an error to stand, so it ends only when
    // reportServiceError() is called with both empty.
    return !d->serviceErrorName.isEmpty() || !d->serviceErrorMessage.isEmpty();
}

QString Application::serviceErrorName() const
{
    return d->serviceErrorName;
}
QString Application::serviceErrorMessage() const
{
    return d->serviceErrorMessage;
}

// Gathers the recoveries not yet announced into a single notification, one line each. It can be
// called again at any time: with nothing new it shows nothing.
void Application::sayConfigurationRecoveries()
{
    const QList<DConfigurationFile::Recovery> recoveries = DConfigurationFile::recoveries();
    QStringList said;
    // Starts where the last call stopped. With 2 recoveries said and 5 in the list, entries 2, 3
    // and 4 are announced and the count becomes 5. This relies on the list growing only at its
    // end.
    for (int i = d->recoveriesSaid; i < recoveries.size(); ++i) {
        const DConfigurationFile::Recovery &recovery = recoveries.at(i);
        const QString file = QFileInfo(recovery.filePath).fileName();
        // An empty movedTo gives an empty name, which the branches below take to mean that the
        // file was missing and nothing had to be set aside.
        const QString keptAs = QFileInfo(recovery.movedTo).fileName();
        const QString saved = QLocale().toString(recovery.lastGoodTime, QLocale::ShortFormat);
        // The outcome is tested before the name, since without a good version there is no saving
        // time worth showing. The texts marked //% are read by Qt's translation tools for the
        // identifier that follows and must stay directly above it.
        if (recovery.outcome == DConfigurationFile::Outcome::NoGoodVersion) {
            //% "%1 could not be read: it is kept as %2. It has no good version: the station uses its default."
            said.append(UserText::filled(QT_TRID_NOOP("Application_Configuration_No_Good_Version"), { file, keptAs }));
        } else if (keptAs.isEmpty()) {
            //% "%1 was missing: its last good version, saved %2, is used."
            said.append(UserText::filled(QT_TRID_NOOP("Application_Configuration_Missing_Restored"), { file, saved }));
        } else {
            //% "%1 could not be read: it is kept as %2, and its last good version, saved %3, is used."
            said.append(UserText::filled(QT_TRID_NOOP("Application_Configuration_Restored"), { file, keptAs, saved }));
        }
    }
    d->recoveriesSaid = recoveries.size();
    if (!said.isEmpty())
        notifyError(said.join(QLatin1Char('\n')));
}

QString Application::apiServerListenProblem() const
{
    return d->apiServerListenProblem;
}

// Keeps the problem as ready-made text, empty while the server listens. A retryMs of 2500 is shown
// as 2.5 s, with the decimal sign of the locale; dividing by 1000.0 keeps the fraction.
void Application::setApiServerListening(bool listening, quint16 port, const QString &reason, int retryMs)
{
    //% "The API server cannot listen on port %1 (%2); it tries again every %3 s."
    const QString problem = listening ? QString()
                                      : UserText::filled(QT_TRID_NOOP("Application_Api_Server_Cannot_Listen"),
                                            { QString::number(port), reason, QLocale().toString(retryMs / 1000.0) });
    // The server reports after each try, so the text is compared and an unchanged problem is not
    // announced again. A different port, reason or delay changes the text and is.
    if (problem == d->apiServerListenProblem)
        return;
    d->apiServerListenProblem = problem;
    Q_EMIT apiServerListenProblemChanged();
}

void Application::reportServiceError(const QString &serviceName, const QString &errorMessage)
{
    // A service that repeats the same error gives one signal and one log line. The pair is
    // compared as a whole, so the same message from another service counts as new.
    if (serviceName == d->serviceErrorName && errorMessage == d->serviceErrorMessage)
        return;
    d->serviceErrorName = serviceName;
    d->serviceErrorMessage = errorMessage;
    // The one signal stands for both texts, so both are stored before it is sent.
    Q_EMIT serviceErrorMessageChanged();
    D_LOG(info) << "CRITICAL: [SERVICE ERROR]" << qUtf8Printable(serviceName) << qUtf8Printable(errorMessage);
}

void Application::suspendApiServer()
{
    // The pointer clears itself when the server is destroyed, so a late call ends in a log line
    // here and not in a crash.
    if (!d->informationServer) {
        D_LOG(critical) << "[Application] Cannot suspend API server: m_informationServer is null";
        return;
    }
    d->informationServer->suspendApiServer();
}

void Application::resumeApiServer()
{
    if (!d->informationServer) {
        D_LOG(critical) << "[Application] Cannot resume API server: m_informationServer is null";
        return;
    }
    d->informationServer->resumeApiServer();
}

void Application::setStorageLimitError(bool error)
{
    // Repeated reports of the same state stay silent; the screens hear only of a change.
    if (error == d->storageLimitError)
        return;
    d->storageLimitError = error;
    Q_EMIT storageLimitErrorChanged();
}

void Application::setNetworkConnectionError(bool error)
{
    if (error == d->networkConnectionError)
        return;
    d->networkConnectionError = error;
    Q_EMIT networkConnectionErrorChanged();
}

// --- Screens and the rest ----------------------------------------------------

void Application::reloadMonitorMode()
{
    // The signal goes out even when the mode was full screen already, so that whoever handles it
    // applies the mode again.
    d->windowVisibilityMode = QWindow::FullScreen;
    Q_EMIT sigScreenModeChanged();
}

// The network is reported by the network page itself.
void Application::printNetworkConfig() { }
// This station has no NFC reader.
void Application::initNFC() { }
void Application::loadNfcReaderCommands() { }
