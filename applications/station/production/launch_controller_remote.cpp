// Scanned commands: the scanned command codes the barcode reader turns into
// bus commands of the station's endpoint, the step sounds, and the
// maintenance capture of scans.
#include <station/production/launch_controller.h>
#include <station/production/launch_controller_p.h>

#include <access_management/access_control_manager.h>
#include <barcode_reader/d_barcode_reader.h>
#include <configuration/d_be_configuration.h>
#include <utilities/logging/d_log_rate_limiter.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

#include <QHash>

namespace {

const QString c_rawData = QStringLiteral("rawData");
const QString c_playSound = QStringLiteral("playSound");

// What a scan beginning with the command prefix is matched against, in the
// order it is recorded with the reader: reader command, pattern, bus
// command of the station's endpoint and, for the login, the parameter name.
struct BarcodePattern
{
    const char *readerCommand;
    const char *pattern;
    const char *commandName;
    const char *commandParameter;
};

const BarcodePattern c_barcodePatterns[] = {
    { "RecordCommand", R"((?<command>LNG)-(?<language>\S{0,2}))", "setLanguage", nullptr },
    { "RecordCommand", "(?<command>BTN)-(?<button>.{1,10})", "clickButton", nullptr },
    { "RecordCommand", "(?<command>START)", "startCommand", nullptr },
    { "RecordCommand", "(?<command>VALIDATE)", "validateInstruction", nullptr },
    { "RecordCommand", "(?<command>RETURN)", "returnInstruction", nullptr },
    { "RecordCommand", "(?<command>STOP)", "stopCommand", nullptr },
    { "SetLoginPattern", R"([A-Z]{2}\d{4,8})", "setLogin", "login" },
    { "SetTextDestination", nullptr, "setText", nullptr },
    { "RecordCommand", "(?<command>OPERATION)", "PageSelectCommand", nullptr },
    { "RecordCommand", "(?<command>REWORK)", "PageSelectCommand", nullptr },
    { "RecordCommand", "(?<command>JOB_MANAGER)", "PageSelectCommand", nullptr },
    { "RecordCommand", "(?<command>RESULTS)", "PageSelectCommand", nullptr },
    { "RecordCommand", "(?<command>MAINTENANCE)", "PageSelectCommand", nullptr },
    { "RecordCommand", "(?<command>MAIN_SCREEN)", "MainScreenCommand", nullptr },
};

// The page each page word of "PageSelectCommand" opens.
const QHash<QString, QString> &pageOfCommand()
{
    static const QHash<QString, QString> pages {
        { QStringLiteral("OPERATION"), QStringLiteral("production") },
        { QStringLiteral("JOB_MANAGER"), QStringLiteral("editor") },
        { QStringLiteral("RESULTS"), QStringLiteral("viewReport") },
        { QStringLiteral("MAINTENANCE"), QStringLiteral("maintenance") },
        { QStringLiteral("REWORK"), QStringLiteral("sequenceRework") },
    };
    return pages;
}

// The sound each "soundName" of "playSound" plays.
const QHash<QString, QUrl> &soundOfName()
{
    static const QHash<QString, QUrl> sounds {
        { QStringLiteral("OK"), QUrl(QStringLiteral("qrc:/sounds/beep_ok.wav")) },
        { QStringLiteral("NOK"), QUrl(QStringLiteral("qrc:/sounds/beep_nok.wav")) },
        { QStringLiteral("POS"), QUrl(QStringLiteral("qrc:/sounds/beep_pos.wav")) },
    };
    return sounds;
}

bool isAcceptedSender(const QUuid &source, const QString &command)
{
    // The step sounds come from the running steps' own endpoints, whose ids
    // are made afresh; everything else acts for the operator and is taken
    // from the barcode reader alone.
    if (command == c_playSound || source == DBarcodeReader::Id)
        return true;
    static DLogRateLimiter ignored;
    int heldBack = 0;
    if (ignored.allow(command + source.toString(), &heldBack))
        D_STATIC_LOG(warning) << qPrintable(QStringLiteral("WARNING: Command \"%1\" from %2 ignored: only the barcode "
                                                           "reader may send it%3")
                                                .arg(command, source.toString(), DLogRateLimiter::heldBackText(heldBack)));
    securityLogBounded(4, QStringLiteral("REMOTE_COMMAND_REFUSED"), QStringLiteral("bus endpoint %1").arg(source.toString()),
        QStringLiteral("Command %1 refused: only the barcode reader may send it").arg(command));
    return false;
}

} // namespace

/*
 * The handlers of the bus commands. Each scan is first offered to the
 * maintenance page while it captures scans; a captured scan does nothing else.
 */
class LaunchControllerRemote
{
public:
    explicit LaunchControllerRemote(LaunchController *controller, LaunchControllerPrivate *d)
        : q(controller)
        , d(d)
    {
    }

    bool notCaught(const QVariantMap &parameters) const { return q->notCatchedCbByMaintenance(parameters); }

    void setLanguage(const QVariantMap &parameters)
    {
        // Switching the language by a scan is not offered yet; the scan is
        // still shown to the maintenance page.
        notCaught(parameters);
    }

    void clickButton(const QVariantMap &parameters)
    {
        if (notCaught(parameters))
            Q_EMIT q->sigClickButtonByBarcode(parameters.value(QStringLiteral("button")).toString());
    }

    void start(const QVariantMap &parameters)
    {
        if (notCaught(parameters))
            Q_EMIT q->sigCmdCbStart();
    }

    void stop(const QVariantMap &parameters)
    {
        if (notCaught(parameters))
            Q_EMIT q->sigCmdCbStop();
    }

    void validate(const QVariantMap &parameters)
    {
        if (notCaught(parameters))
            Q_EMIT q->sigCmdCbValidate();
    }

    void goBack(const QVariantMap &parameters)
    {
        if (notCaught(parameters))
            Q_EMIT q->sigCmdCbReturn();
    }

    void openPage(const QVariantMap &parameters)
    {
        if (!notCaught(parameters))
            return;
        const QString page = pageOfCommand().value(parameters.value(QStringLiteral("command")).toString());
        if (!page.isEmpty())
            Q_EMIT q->sigCmdCbOpenPage(page);
    }

    void setLogin(const QVariantMap &parameters)
    {
        if (!notCaught(parameters))
            return;
        const QString login = parameters.value(QStringLiteral("login")).toString();
        // Tried at once, never waited for: a code of nobody goes on as text.
        if (d->accessControl && d->accessControl->setUserFromScan(login))
            return;
        // A badge-shaped code of nobody lands in the focused field, confirmed.
        Q_EMIT q->sigTextSetByBarcode(login.trimmed(), true);
    }

    void setText(const QVariantMap &parameters)
    {
        if (!notCaught(parameters))
            return;
        const QString text = parameters.value(QStringLiteral("text")).toString();
        Q_EMIT q->sigTextSetByBarcode(text.trimmed(), text.endsWith(QLatin1String("\r\n")));
    }

    void setMainScreen(const QVariantMap &parameters)
    {
        if (notCaught(parameters))
            Q_EMIT q->sigCmdCbOpenMainScreen();
    }

    void playSound(const QVariantMap &parameters)
    {
        if (!d->soundAvailable || !d->soundAvailable() || !d->playSound)
            return;
        if (!d->configuration) {
            D_OBJECT_LOG(critical, q) << "ERROR: configuration not available";
            return;
        }
        if (d->configuration->getSoundVolume() <= 0)
            return;
        const QUrl sound = soundOfName().value(parameters.value(QStringLiteral("soundName")).toString());
        if (sound.isEmpty()) {
            D_OBJECT_LOG(critical, q) << "ERROR: sound name not available";
            return;
        }
        d->playSound(sound);
    }

private:
    LaunchController *const q;
    LaunchControllerPrivate *const d;
};

void LaunchController::setSoundPlayer(std::function<bool()> available, std::function<void(const QUrl &)> play)
{
    d->soundAvailable = std::move(available);
    d->playSound = std::move(play);
}

bool LaunchController::recordBarcodeCommands(DMessenger *messenger, const QUuid &destination)
{
    // Once per station: the reader refuses patterns it holds already.
    if (!messenger || d->barcodeReader)
        return false;
    d->barcodeReader = new DBarcodeReader(QStringLiteral("%"), this);

    const QString destinationId = destination.toString();
    for (const BarcodePattern &entry : c_barcodePatterns) {
        QVariantMap record { { QStringLiteral("destination"), destinationId },
            { QStringLiteral("commandName"), QString::fromLatin1(entry.commandName) } };
        if (entry.pattern)
            record.insert(QStringLiteral("pattern"), QString::fromLatin1(entry.pattern));
        if (entry.commandParameter)
            record.insert(QStringLiteral("commandParameter"), QString::fromLatin1(entry.commandParameter));
        messenger->sendACommand(DBarcodeReader::Id, QString::fromLatin1(entry.readerCommand), record);
    }
    return true;
}

void LaunchController::runScannedCommand(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    using Handler = void (LaunchControllerRemote::*)(const QVariantMap &);
    static const QHash<QString, Handler> handlers {
        { QStringLiteral("setLanguage"), &LaunchControllerRemote::setLanguage },
        { QStringLiteral("clickButton"), &LaunchControllerRemote::clickButton },
        { QStringLiteral("startCommand"), &LaunchControllerRemote::start },
        { QStringLiteral("stopCommand"), &LaunchControllerRemote::stop },
        { QStringLiteral("validateInstruction"), &LaunchControllerRemote::validate },
        { QStringLiteral("returnInstruction"), &LaunchControllerRemote::goBack },
        { QStringLiteral("PageSelectCommand"), &LaunchControllerRemote::openPage },
        { QStringLiteral("setLogin"), &LaunchControllerRemote::setLogin },
        { QStringLiteral("setText"), &LaunchControllerRemote::setText },
        { QStringLiteral("MainScreenCommand"), &LaunchControllerRemote::setMainScreen },
        { c_playSound, &LaunchControllerRemote::playSound },
    };
    const Handler handler = handlers.value(command);
    if (!handler || !isAcceptedSender(source, command))
        return;
    LaunchControllerRemote remote(this, d.data());
    (remote.*handler)(parameters);
}

bool LaunchController::notCatchedCbByMaintenance(const QVariantMap &parameters)
{
    if (!d->catchBarcodeForMaintenance)
        return true;
    Q_EMIT sigMaintenanceCbReceived(parameters.value(c_rawData).toString());
    return false;
}

void LaunchController::catchCbForMaintenance(bool enable)
{
    d->catchBarcodeForMaintenance = enable;
}

void LaunchController::catchNfcForMaintenance(bool enable)
{
    d->catchNfcForMaintenance = enable;
}
