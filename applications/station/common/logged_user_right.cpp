/*
 * Asks the access control for one right and leaves two traces of a refusal, a log warning and a
 * security event; a granted right returns before either is written.
 */
#include <station/common/logged_user_right.h>

#include <access_management/access_control_manager.h>
#include <access_management/d_user.h>
#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_securityCategory = QStringLiteral("RIGHT_REFUSED");
constexpr int c_securityLevel = 4;

} // namespace

namespace StationApplication {

bool loggedUserHoldsRight(const AccessControlManager *accessControl, QChar right, const QString &operation)
{
    if (accessControl && accessControl->isLoggedUserAllowed(QString(right)))
        return true;
    // Both traces take the user's name as DUser::logSafe() returns it; without an access control
    // it stays empty and the refusal is still told.
    const QString user = accessControl ? DUser::logSafe(accessControl->getUserName()) : QString();
    D_STATIC_LOG(warning) << "[Application]" << qUtf8Printable(operation) << "refused: the logged user"
                          << qUtf8Printable(user) << "lacks the right" << qUtf8Printable(QString(right));
    securityLog(c_securityLevel, c_securityCategory,
        QStringLiteral("User %1 lacks the right %2: %3 refused.").arg(user, QString(right), operation));
    return false;
}

} // namespace StationApplication
