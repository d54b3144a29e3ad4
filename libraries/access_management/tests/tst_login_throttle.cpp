// LoginThrottle alone, on a clock of the test's own: the free refusals, the
// waits that double up to their bound, and the ends of a series.
#include <access_management/login_throttle.h>

#include <QtTest>

// No test here waits in real time: the throttle asks a function for the time, and the tests move
// that time by hand.
class TestLoginThrottle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsGrowAfterTheFreeRefusals_data();
    void waitsGrowAfterTheFreeRefusals();
    void aSeriesSaysOnceThatLoginsWait();
    void anAcceptedLoginEndsTheSeries();
    void aLongPauseEndsTheSeries();
    void theWaitRunsFromTheLastRefusal();

private:
    // Qt Test runs all tests on one object and nothing sets this back, so the time moved by one
    // test carries over to the next. Tests may rely on differences only, not on the value itself.
    qint64 m_now = 1000;
    // The lambda reads m_now at each call, so a later change is seen by a throttle already made.
    // It holds this, so the throttle must not outlive the test object.
    LoginThrottle throttle() { return LoginThrottle([this] { return m_now; }); }
};

void TestLoginThrottle::waitsGrowAfterTheFreeRefusals_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<qint64>("wait");

    // With five free refusals, four give no wait, the fifth gives 1000 ms, the sixth 2000 and the
    // seventh 4000. The last row stands for so many doublings that a 64-bit number could not hold
    // them; the bound must still come out.
    QTest::newRow("none") << 0 << qint64(0);
    QTest::newRow("one") << 1 << qint64(0);
    QTest::newRow("the last free one") << LoginThrottle::c_freeRefusals - 1 << qint64(0);
    QTest::newRow("the first that makes others wait") << LoginThrottle::c_freeRefusals << qint64(1000);
    QTest::newRow("one more") << LoginThrottle::c_freeRefusals + 1 << qint64(2000);
    QTest::newRow("two more") << LoginThrottle::c_freeRefusals + 2 << qint64(4000);
    QTest::newRow("far beyond: the longest wait") << 200 << LoginThrottle::c_longestWaitMs;
}

void TestLoginThrottle::waitsGrowAfterTheFreeRefusals()
{
    QFETCH(int, refusals);
    QFETCH(qint64, wait);
    // The rows are written in terms of these constants, so their values are pinned here.
    QCOMPARE(LoginThrottle::c_freeRefusals, 5);
    QCOMPARE(LoginThrottle::c_longestWaitMs, qint64(60000));
    LoginThrottle subject = throttle();
    for (int i = 0; i < refusals; ++i)
        subject.refused();
    QCOMPARE(subject.refusalsInARow(), refusals);
    QCOMPARE(subject.waitMs(), wait);
}

void TestLoginThrottle::aSeriesSaysOnceThatLoginsWait()
{
    LoginThrottle subject = throttle();
    // Counts how often refused() returns true: once in a series, however long it gets.
    int said = 0;
    for (int i = 0; i < 50; ++i)
        said += subject.refused() ? 1 : 0;
    QCOMPARE(said, 1);
}

void TestLoginThrottle::anAcceptedLoginEndsTheSeries()
{
    LoginThrottle subject = throttle();
    for (int i = 0; i < 8; ++i)
        subject.refused();
    // Makes sure there is a wait to clear, or the zero after accepted() would prove nothing.
    QVERIFY(subject.waitMs() > 0);
    subject.accepted();
    QCOMPARE(subject.waitMs(), qint64(0));
    QCOMPARE(subject.refusalsInARow(), 0);
    // A new series is told again.
    int said = 0;
    for (int i = 0; i < LoginThrottle::c_freeRefusals; ++i)
        said += subject.refused() ? 1 : 0;
    QCOMPARE(said, 1);
}

void TestLoginThrottle::aLongPauseEndsTheSeries()
{
    LoginThrottle subject = throttle();
    for (int i = 0; i < 20; ++i)
        subject.refused();
    // The limit is tested from both sides: one millisecond short of it all 20 refusals still
    // count, exactly at it none do. Time alone ends the series, without a call in between.
    m_now += LoginThrottle::c_forgetAfterMs - 1;
    QCOMPARE(subject.refusalsInARow(), 20);
    m_now += 1;
    QCOMPARE(subject.refusalsInARow(), 0);
    QCOMPARE(subject.waitMs(), qint64(0));
    subject.refused();
    QCOMPARE(subject.refusalsInARow(), 1);
}

void TestLoginThrottle::theWaitRunsFromTheLastRefusal()
{
    LoginThrottle subject = throttle();
    // Six refusals give 2000 ms. The clock then moves 1500, which leaves 500, and another 500,
    // which leaves nothing.
    for (int i = 0; i < LoginThrottle::c_freeRefusals + 1; ++i)
        subject.refused();
    QCOMPARE(subject.waitMs(), qint64(2000));
    m_now += 1500;
    QCOMPARE(subject.waitMs(), qint64(500));
    m_now += 500;
    QCOMPARE(subject.waitMs(), qint64(0));
}

QTEST_APPLESS_MAIN(TestLoginThrottle)
#include "tst_login_throttle.moc"
