// Remote commands and login: the scanned command codes the barcode reader
// turns into bus commands of the Application, the step sounds, the
// maintenance capture of scans, and the login by typed identifier.
#include "application_p.h"

#include "recovery_code.h"

#include <access_control_manager.h>
#include <d_barcode_reader.h>
#include <d_be_configuration.h>
#include <d_messenger.h>
#include <d_log_rate_limiter.h>
#include <d_utilities_log.h>

#include <QDir>
#include <QHash>
#include <QMediaPlayer>
#include <QUrl>

using StationApplication::RecoveryCode;

namespace {

const QString c_rawData = QStringLiteral("rawData");
const QString c_playSound = QStringLiteral("playSound");

// What a scan beginning with the command prefix is matched against, in the
// order it is recorded with the reader: reader command, pattern, bus
// command of the Application and, for the login, the parameter name.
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

} // namespace

void Application::loadBarcodeCommands()
{
    if (!d->messenger)
        return;
    // Once per Application: a second declaration would run every handler
    // twice, and the reader refuses patterns it holds already.
    if (d->barcodeReader)
        return;
    d->barcodeReader = new DBarcodeReader(QStringLiteral("%"), this);

    using Handler = void (Application::*)(const QUuid &, const QString &, const QVariantMap &);
    const QList<QPair<QString, Handler>> commands {
        { QStringLiteral("setLanguage"), &Application::cmdSetLanguage },
        { QStringLiteral("clickButton"), &Application::cmdClickButton },
        { QStringLiteral("startCommand"), &Application::cmdStartCommand },
        { QStringLiteral("stopCommand"), &Application::cmdStopCommand },
        { QStringLiteral("validateInstruction"), &Application::cmdValidateCommand },
        { QStringLiteral("returnInstruction"), &Application::cmdReturnCommand },
        { QStringLiteral("PageSelectCommand"), &Application::cmdOpenPageCommand },
        { QStringLiteral("setLogin"), &Application::cmdSetLogin },
        { QStringLiteral("setText"), &Application::cmdSetText },
        { QStringLiteral("MainScreenCommand"), &Application::cmdSetMainScreen },
        { c_playSound, &Application::cmdPlaySound },
    };
    for (const auto &command : commands) {
        const Handler handler = command.second;
        d->messenger->declareCommand(command.first,
            DMessenger::CommandHandler(this, [this, handler](const QUuid &source, const QString &code,
                                                 const QVariantMap &parameters) {
                if (isAcceptedSender(source, code))
                    (this->*handler)(source, code, parameters);
            }));
    }

    const QString destination = c_messengerId.toString();
    for (const BarcodePattern &entry : c_barcodePatterns) {
        QVariantMap record { { QStringLiteral("destination"), destination },
            { QStringLiteral("commandName"), QString::fromLatin1(entry.commandName) } };
        if (entry.pattern)
            record.insert(QStringLiteral("pattern"), QString::fromLatin1(entry.pattern));
        if (entry.commandParameter)
            record.insert(QStringLiteral("commandParameter"), QString::fromLatin1(entry.commandParameter));
        d->messenger->sendACommand(DBarcodeReader::Id, QString::fromLatin1(entry.readerCommand), record);
    }
}

bool Application::isAcceptedSender(const QUuid &source, const QString &command) const
{
    // The step sounds come from the running steps' own endpoints, whose ids
    // are made afresh; everything else acts for the operator and is taken
    // from the barcode reader alone.
    if (command == c_playSound || source == DBarcodeReader::Id)
        return true;
    static DLogRateLimiter ignored;
    int heldBack = 0;
    if (ignored.allow(command + source.toString(), &heldBack))
        D_LOG(warning) << qPrintable(QStringLiteral("WARNING: Command \"%1\" from %2 ignored: only the barcode "
                                                    "reader may send it%3")
                                         .arg(command, source.toString(), DLogRateLimiter::heldBackText(heldBack)));
    securityLogBounded(4, QStringLiteral("REMOTE_COMMAND_REFUSED"), QStringLiteral("bus endpoint %1").arg(source.toString()),
        QStringLiteral("Command %1 refused: only the barcode reader may send it").arg(command));
    return false;
}

bool Application::notCatchedCbByMaintenance(const QVariantMap &parameters)
{
    if (!d->catchBarcodeForMaintenance)
        return true;
    emit sigMaintenanceCbReceived(parameters.value(c_rawData).toString());
    return false;
}

void Application::catchCbForMaintenance(bool enable)
{
    d->catchBarcodeForMaintenance = enable;
}

void Application::catchNfcForMaintenance(bool enable)
{
    d->catchNfcForMaintenance = enable;
}

void Application::cmdSetLanguage(const QUuid &, const QString &, const QVariantMap &parameters)
{
    // Switching the language by a scan is not offered yet; the scan is
    // still shown to the maintenance page.
    notCatchedCbByMaintenance(parameters);
}

void Application::cmdClickButton(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (notCatchedCbByMaintenance(parameters))
        emit sigClickButtonByBarcode(parameters.value(QStringLiteral("button")).toString());
}

void Application::cmdStartCommand(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (notCatchedCbByMaintenance(parameters))
        emit sigCmdCbStart();
}

void Application::cmdStopCommand(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (notCatchedCbByMaintenance(parameters))
        emit sigCmdCbStop();
}

void Application::cmdValidateCommand(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (notCatchedCbByMaintenance(parameters))
        emit sigCmdCbValidate();
}

void Application::cmdReturnCommand(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (notCatchedCbByMaintenance(parameters))
        emit sigCmdCbReturn();
}

void Application::cmdOpenPageCommand(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (!notCatchedCbByMaintenance(parameters))
        return;
    const QString page = pageOfCommand().value(parameters.value(QStringLiteral("command")).toString());
    if (!page.isEmpty())
        emit sigCmdCbOpenPage(page);
}

void Application::cmdSetLogin(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (!notCatchedCbByMaintenance(parameters))
        return;
    const QString login = parameters.value(QStringLiteral("login")).toString();
    if (d->accessControlManager && d->accessControlManager->setUserFromId(login))
        return;
    // A badge-shaped code of nobody lands in the focused field, confirmed.
    emit sigTextSetByBarcode(login.trimmed(), true);
}

void Application::cmdSetText(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (!notCatchedCbByMaintenance(parameters))
        return;
    const QString text = parameters.value(QStringLiteral("text")).toString();
    emit sigTextSetByBarcode(text.trimmed(), text.endsWith(QLatin1String("\r\n")));
}

void Application::cmdSetMainScreen(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (notCatchedCbByMaintenance(parameters))
        emit sigCmdCbOpenMainScreen();
}

void Application::cmdPlaySound(const QUuid &, const QString &, const QVariantMap &parameters)
{
    if (!d->soundPlayer)
        return;
    if (!d->configuration) {
        D_LOG(critical) << "ERROR: configuration not available";
        return;
    }
    if (d->configuration->getSoundVolume() <= 0)
        return;
    const QUrl sound = soundOfName().value(parameters.value(QStringLiteral("soundName")).toString());
    if (sound.isEmpty()) {
        D_LOG(critical) << "ERROR: sound name not available";
        return;
    }
    d->sounds.play(sound);
}

QString Application::recoveryCodeFilePath() const
{
    if (!d->configuration)
        return QString();
    return QDir(d->configuration->configurationDirectoryPath()).filePath(RecoveryCode::c_fileName);
}

bool Application::checkLogin(const QString &login)
{
    if (!d->accessControlManager)
        return false;
    if (RecoveryCode(recoveryCodeFilePath()).matches(login)) {
        // The attempt logs nobody in; the default administrator exists again.
        if (d->accessControlManager->restoreDefaultAdminUser())
            securityLogBounded(4, QStringLiteral("USER_CHANGED"), QStringLiteral("login field"),
                QStringLiteral("Default administrator restored by the recovery code"));
        return false;
    }
    return d->accessControlManager->setUserFromId(login);
}
