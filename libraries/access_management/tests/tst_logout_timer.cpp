/*
 * Drives a LogoutTimer through setting, starting, pausing, locking and elapsing, and checks after
 * each step whether its two counts run. The timer has to be both given a time-out and released
 * from its initial pause before it counts. The length of a minute is overridden for each test, and
 * the override is set before the timer is made and lifted after it is gone. The popup lock count
 * is read without a timer object, so a test that changes it has to bring it back to zero.
 */
#include "logout_timer.h"
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

// Each test counts on a fresh timer with minutes of 20 ms, so that a
// time-out elapses within the test.
class TestLogoutTimer : public QObject
{
    Q_OBJECT

private:
    // A time-out of 50 minutes becomes 1000 ms, long enough to check states while it runs; one
    // minute becomes 20 ms, short enough to wait for.
    static constexpr int c_shortMinute = 20;
    std::unique_ptr<LogoutTimer> m_timer;
    std::optional<StationTimings::Override> m_shortMinute;

    // A failed check returns from this helper only: the test is marked as failed but goes on after
    // the call.
    void verifyStopped()
    {
        QVERIFY(!m_timer->isRunning());
        QVERIFY(!m_timer->isValidityCheckRunning());
    }

private Q_SLOTS:
    // Runs before init() shortens the minute.
    void initTestCase()
    {
        QCOMPARE(LogoutTimer::millisecondsPerMinute(), 60000);
        LogoutTimer timer;
        QCOMPARE(timer.inactivityInterval(), 0);
        QCOMPARE(timer.validityInterval(), 0);
        timer.setTimeout(1);
        QCOMPARE(timer.inactivityInterval(), 60000);
        QCOMPARE(timer.validityInterval(), 60000);
        timer.setTimeout(30);
        QCOMPARE(timer.inactivityInterval(), 1800000);
        QCOMPARE(timer.validityInterval(), 1800000);
        // 100000 minutes would be 6,000,000,000 ms, more than an int holds, so the interval stops
        // at INT_MAX instead of wrapping to a wrong or negative value.
        timer.setTimeout(100000);
        QCOMPARE(timer.inactivityInterval(), INT_MAX);
    }

    void init()
    {
        m_shortMinute.emplace(StationTimings::Override::Entries { { LogoutTimer::MinuteTiming, c_shortMinute } });
        m_timer = std::make_unique<LogoutTimer>();
    }

    void cleanup()
    {
        // The timer goes first, so that none is left when the minute gets its real length back.
        m_timer.reset();
        m_shortMinute.reset();
    }

    void disabledTimeoutStopsTheCount_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
    }

    void disabledTimeoutStopsTheCount()
    {
        QFETCH(int, minutes);
        m_timer->setTimeout(50);
        m_timer->start();
        QVERIFY(m_timer->isRunning());
        m_timer->setTimeout(minutes);
        QCOMPARE(m_timer->inactivityInterval(), 0);
        QCOMPARE(m_timer->validityInterval(), 0);
        verifyStopped();
        // With no time-out set, none of the three calls may bring the count back.
        m_timer->resume();
        m_timer->start();
        m_timer->restart();
        verifyStopped();
    }

    void startsPaused()
    {
        m_timer->setTimeout(5);
        QVERIFY(m_timer->isPaused());
        // A fresh timer is paused, and restart() does not lift that. start() does, and stop()
        // leads back to the paused state.
        m_timer->restart();
        verifyStopped();
        m_timer->start();
        QVERIFY(m_timer->isRunning());
        QVERIFY(m_timer->isValidityCheckRunning());
        m_timer->stop();
        verifyStopped();
        QVERIFY(m_timer->isPaused());
    }

    void pauseForgetsTheElapsedTime()
    {
        m_timer->setTimeout(50);
        m_timer->resume();
        m_timer->restart();
        QVERIFY(m_timer->isRunning());
        m_timer->pause();
        verifyStopped();
        // Lifting the pause does not start a count by itself; the next restart() does, with the
        // full interval.
        m_timer->resume();
        verifyStopped();
        m_timer->restart();
        QVERIFY(m_timer->isRunning());
        QCOMPARE(m_timer->inactivityInterval(), 50 * c_shortMinute);
    }

    void popupLockHoldsTheCount()
    {
        m_timer->setTimeout(50);
        m_timer->resume();
        m_timer->restart();
        QCOMPARE(LogoutTimer::popupLockCount(), 0);
        // False lowers the count to -1 and holds the timer, true raises it to 0 and lets it run
        // again.
        m_timer->popupLock(false);
        QCOMPARE(LogoutTimer::popupLockCount(), -1);
        verifyStopped();
        m_timer->popupLock(true);
        QCOMPARE(LogoutTimer::popupLockCount(), 0);
        QVERIFY(m_timer->isRunning());

        m_timer->pause();
        // While the timer is paused, releasing the lock must not start it.
        m_timer->popupLock(true);
        m_timer->popupLock(false);
        verifyStopped();
    }

    void timeoutLogsOutOnce()
    {
        // The spy is connected before the count starts, so a time-out of 20 ms cannot slip by
        // unseen.
        QSignalSpy logout(m_timer.get(), &LogoutTimer::logout);
        m_timer->setTimeout(1);
        m_timer->resume();
        m_timer->restart();
        QVERIFY(logout.wait(StationTest::c_eventuallyMs));
        QCOMPARE(logout.count(), 1);
        verifyStopped();
        // Unlike stop(), an elapsed time-out leaves the timer unpaused.
        QVERIFY(m_timer->isPaused() == false);
    }
};

// The timer needs an event loop to elapse, so this main provides a core application.
QTEST_GUILESS_MAIN(TestLogoutTimer)
#include "tst_logout_timer.moc"
