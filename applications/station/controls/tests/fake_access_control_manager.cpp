/*
 * Answers permission questions from a user name and right letters set by the test, and merely
 * counts the logout timer calls, with a signal after each change so that bindings follow.
 */
#include <station/controls/tests/fake_access_control_manager.h>

namespace StationQmlTest {

FakeAccessControlManager::FakeAccessControlManager(QObject *parent)
    : QObject(parent)
{
}

bool FakeAccessControlManager::isLoggedUserAllowed(const QString &wantedRoles) const
{
    if (m_userName.isEmpty())
        return false;
    // With the rights "OF", "XF" is allowed through F, while "X" and an empty string are refused.
    for (const QChar role : wantedRoles) {
        if (m_grantedRoles.contains(role))
            return true;
    }
    return false;
}

void FakeAccessControlManager::updateLogoutTimer()
{
    ++m_updateCount;
    emit countsChanged();
}

void FakeAccessControlManager::pauseLogoutTimer()
{
    ++m_pauseCount;
    emit countsChanged();
}

void FakeAccessControlManager::resumeLogoutTimer()
{
    ++m_resumeCount;
    emit countsChanged();
}

void FakeAccessControlManager::logIn(const QString &userName, const QString &roles)
{
    m_userName = userName;
    m_grantedRoles = roles;
    // Emitted after both fields are set, so a listener reads matching values.
    emit sigCurrentLoggedUserChanged(m_userName);
}

void FakeAccessControlManager::logOut()
{
    logIn(QString(), QString());
}

void FakeAccessControlManager::resetCounts()
{
    m_pauseCount = m_resumeCount = m_updateCount = 0;
    emit countsChanged();
}

} // namespace StationQmlTest
