// Scanned commands and login: the scanned command codes go to the launch
// controller, declared on the Application's endpoint; the login by typed
// identifier and the station's recovery code stay here.
#include <station/shell/application/application_p.h>

#include <station/shell/application/recovery_code.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>

using StationApplication::RecoveryCode;

// Runs in two steps: the launch controller first records that this messenger and endpoint carry
// the commands, and only when it answers true are the handlers declared. The messenger is
// dereferenced after that answer without a check of its own, so it has to exist before this is
// called.
void Application::loadBarcodeCommands()
{
    // Once per station: a second declaration would run every handler twice.
    if (!d->launchController->recordBarcodeCommands(d->messenger.data(), c_messengerId))
        return;
    using Handler = void (Application::*)(const QUuid &, const QString &, const QVariantMap &);
    // Pairs the name a command has on the bus with the method that receives it. The names are
    // matched as text and do not always follow the method: "validateInstruction" runs
    // cmdValidateCommand() and "PageSelectCommand" runs cmdOpenPageCommand(). Renaming a method is
    // harmless, while changing a string cuts off the senders that use it.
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
        { QStringLiteral("playSound"), &Application::cmdPlaySound },
    };
    // Each handler is bound to this Application, so a command that arrives is run on this object.
    for (const auto &command : commands)
        d->messenger->declareCommand(command.first, DMessenger::CommandHandler(this, command.second));
}

// The handlers of the bus commands: the launch controller checks the
// sender and offers each scan to the maintenance page first.
void Application::cmdSetLanguage(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    // The eleven handlers share this body, so the launch controller can tell the commands apart
    // only by what it is handed. The command name must therefore be passed on unchanged.
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdClickButton(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdStartCommand(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdStopCommand(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdValidateCommand(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdReturnCommand(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdOpenPageCommand(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

// A scanned login takes the same road as the other scans; checkLogin() below is not called from
// here.
void Application::cmdSetLogin(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdSetText(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdSetMainScreen(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

void Application::cmdPlaySound(const QUuid &source, const QString &command, const QVariantMap &parameters)
{
    d->launchController->runScannedCommand(source, command, parameters);
}

bool Application::notCatchedCbByMaintenance(const QVariantMap &parameters)
{
    return d->launchController->notCatchedCbByMaintenance(parameters);
}

void Application::catchCbForMaintenance(bool enable)
{
    d->launchController->catchCbForMaintenance(enable);
}

void Application::catchNfcForMaintenance(bool enable)
{
    d->launchController->catchNfcForMaintenance(enable);
}

// Computed at each call, so the answer follows the configuration in use at that moment.
QString Application::recoveryCodeFilePath() const
{
    // An empty path, not the bare file name, which would be looked up in the working directory.
    if (!d->configuration)
        return QString();
    return QDir(d->configuration->configurationDirectoryPath()).filePath(RecoveryCode::c_fileName);
}

// Answers true only when setUserFromId() does. The order of the tests matters: the waiting time
// comes before the recovery code, and the recovery code before the identifier.
bool Application::checkLogin(const QString &login)
{
    // The pointer clears itself when the manager is destroyed, so a login typed during the
    // shutdown is refused here.
    if (!d->accessControlManager)
        return false;
    // While refused logins make the next one wait, nothing typed is tried,
    // the recovery code no more than an identifier.
    if (d->accessControlManager->isLoginWaiting())
        return d->accessControlManager->setUserFromId(login);
    // The code is compared before the text is tried as an identifier, so a match never reaches
    // setUserFromId(). The security line is written only when the manager reports that it restored
    // the administrator.
    if (RecoveryCode(recoveryCodeFilePath()).matches(login)) {
        // The attempt logs nobody in; the default administrator exists again.
        if (d->accessControlManager->restoreDefaultAdminUser())
            securityLogBounded(4, QStringLiteral("USER_CHANGED"), QStringLiteral("login field"),
                QStringLiteral("Default administrator restored by the recovery code"));
        // False also after a successful restore: the return value alone does not tell the caller a
        // recovery from a refused login. The user still has to log in as the administrator.
        return false;
    }
    return d->accessControlManager->setUserFromId(login);
}
