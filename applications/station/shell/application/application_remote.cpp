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

void Application::loadBarcodeCommands()
{
    d->launchController->loadBarcodeCommands(d->messenger.data(), c_messengerId);
}

void Application::catchCbForMaintenance(bool enable)
{
    d->launchController->catchCbForMaintenance(enable);
}

void Application::catchNfcForMaintenance(bool enable)
{
    d->launchController->catchNfcForMaintenance(enable);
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
    // While refused logins make the next one wait, nothing typed is tried,
    // the recovery code no more than an identifier.
    if (d->accessControlManager->isLoginWaiting())
        return d->accessControlManager->setUserFromId(login);
    if (RecoveryCode(recoveryCodeFilePath()).matches(login)) {
        // The attempt logs nobody in; the default administrator exists again.
        if (d->accessControlManager->restoreDefaultAdminUser())
            securityLogBounded(4, QStringLiteral("USER_CHANGED"), QStringLiteral("login field"),
                QStringLiteral("Default administrator restored by the recovery code"));
        return false;
    }
    return d->accessControlManager->setUserFromId(login);
}
