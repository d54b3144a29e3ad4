/*
 * Logs a user in with a one-minute limit, then runs the event loop until the automatic logout
 * arrives, and checks the signals, the emptied login and the security log.
 */
#include <access_management/access_control_manager.h>
#include "access_fixture.h"
#include <test_support/log_capture.h>
#include "logout_timer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AccessFixture;

// The one test that waits for a real minute of inactivity.
class TestAutomaticLogout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inactiveUserIsLoggedOutAfterAMinute()
    {
        useStation();
        AccessControlManager manager { QString() };
        manager.loadUsers(configuration({ user("Leo", "200", "OL") }), dateToString(), stringToDate());
        manager.setLogoutTimer(1);
        QVERIFY(manager.setUserFromId("200"));
        LogoutTimer *timer = manager.logoutTimer();
        QVERIFY(timer->isRunning());

        // Started after the login, so that nothing it emits or logs enters the counts below.
        StationTest::LogCapture log;
        QSignalSpy timeouts(timer, SIGNAL(logout()));
        QSignalSpy changed(&manager, &AccessControlManager::sigCurrentLoggedUserChanged);
        QElapsedTimer clock;
        clock.start();
        // wait() runs the event loop that the timer needs. The window is 59 to 70 seconds: earlier
        // means the limit was cut short, later counts as no logout.
        QVERIFY(changed.wait(70000));
        QVERIFY(clock.elapsed() >= 59000);
        QCOMPARE(timeouts.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QString());
        QCOMPARE(manager.getUserName(), QString());
        QVERIFY(!timer->isRunning());
        QVERIFY(!timer->isValidityCheckRunning());
        QCOMPARE(log.count("[SECURITY]"), 1);
        QVERIFY(log.contains("Current user Leo("));
    }
};

QTEST_GUILESS_MAIN(TestAutomaticLogout)
#include "tst_automatic_logout.moc"
