#pragma once

#include <QObject>
#include <QString>

namespace StationQmlTest {

// Stands for the access-control manager ("accessControlManager"): a test
// logs a user in with the rights it chooses (logIn("Ann", "OF")) and reads
// how often the components paused, resumed or restarted the logout timer.
class FakeAccessControlManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName NOTIFY sigCurrentLoggedUserChanged)
    Q_PROPERTY(QString grantedRoles READ grantedRoles NOTIFY sigCurrentLoggedUserChanged)
    Q_PROPERTY(int pauseCount MEMBER m_pauseCount NOTIFY countsChanged)
    Q_PROPERTY(int resumeCount MEMBER m_resumeCount NOTIFY countsChanged)
    Q_PROPERTY(int updateCount MEMBER m_updateCount NOTIFY countsChanged)

public:
    explicit FakeAccessControlManager(QObject *parent = nullptr);

    QString userName() const { return m_userName; }
    QString grantedRoles() const { return m_grantedRoles; }

    // As the real manager: true when a user is logged in and holds any of
    // the right letters of wantedRoles.
    Q_INVOKABLE bool isLoggedUserAllowed(const QString &wantedRoles) const;
    Q_INVOKABLE void updateLogoutTimer();
    Q_INVOKABLE void pauseLogoutTimer();
    Q_INVOKABLE void resumeLogoutTimer();

    // Test controls.
    Q_INVOKABLE void logIn(const QString &userName, const QString &roles);
    Q_INVOKABLE void logOut();
    Q_INVOKABLE void resetCounts();

Q_SIGNALS:
    void sigCurrentLoggedUserChanged(const QString &userName);
    void countsChanged();

private:
    QString m_userName;
    QString m_grantedRoles;
    int m_pauseCount = 0;
    int m_resumeCount = 0;
    int m_updateCount = 0;
};

} // namespace StationQmlTest
