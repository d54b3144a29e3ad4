/*
 * Checks the texts, the UTC offset and the one-second signal that DateTime offers to C++ and QML
 * callers. Tests of texts pin the clock through PinnedClock, build a DateTime and compare with a
 * time made by at(). The offset tests need no fixed time, and the last two tests run on real time.
 * The clock function is shared by the whole process, so a pin has to end with the test that set
 * it.
 */
#include <utilities/ui/date_time.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Pins the clock of every DateTime for the life of the object.
class PinnedClock
{
public:
    explicit PinnedClock(const QDateTime &now)
        : m_now(now)
    {
        // The lambda reads m_now on each call, so set() and advance() take effect at the next
        // reading without installing the function again.
        DateTime::setClockFunction([this] { return m_now; });
    }
    // An empty function puts the default clock back; readsTheSystemClockByDefault() depends on
    // that.
    ~PinnedClock() { DateTime::setClockFunction({}); }

    void set(const QDateTime &now) { m_now = now; }
    void advance(int seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

// Day 7 and month 3 differ, so a text with the two swapped cannot pass.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute, second));
}

} // namespace

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void utcOffsetRange_data();
    void utcOffsetRange();
    void sameOffsetEmitsOnce();
    void hourForms_data();
    void hourForms();
    void dateAndTimeTexts();
    void pairSecondFollowsTheSecond();
    void ticksOnceASecond();
    void readsTheSystemClockByDefault();
};

void TestDateTime::utcOffsetRange_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("accepted");
    // Offsets count in minutes: 720 is twelve hours, and both limits belong to the accepted range.
    QTest::newRow("east limit") << 720 << true;
    QTest::newRow("west limit") << -720 << true;
    QTest::newRow("past east limit") << 721 << false;
    QTest::newRow("past west limit") << -721 << false;
    QTest::newRow("half hour") << 330 << true;
}

void TestDateTime::utcOffsetRange()
{
    QFETCH(int, offset);
    QFETCH(bool, accepted);
    DateTime clock;
    QSignalSpy changed(&clock, &DateTime::utcOffsetChanged);
    clock.setUtcOffset(offset);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    // A refused offset leaves the initial 0 in place and emits nothing.
    QCOMPARE(clock.utcOffset(), accepted ? offset : 0);
}

void TestDateTime::sameOffsetEmitsOnce()
{
    DateTime clock;
    QSignalSpy changed(&clock, &DateTime::utcOffsetChanged);
    // The property and the setter must reach the same value: 60 is written through one, then the
    // other, and a single signal results.
    QVERIFY(clock.setProperty("utcOffset", 60));
    clock.setUtcOffset(60);
    QCOMPARE(changed.count(), 1);
    // The initial offset 0 is a value like any other.
    clock.setUtcOffset(0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(clock.property("utcOffset").toInt(), 0);
}

void TestDateTime::hourForms_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("format24h");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    // In the 12-hour form the am or pm suffix belongs to the minutes text: 13:05 gives "01" and
    // "05 pm".
    QTest::newRow("afternoon, 12-hour") << at(13, 5) << false << "01"
                                        << "05 pm";
    QTest::newRow("afternoon, 24-hour") << at(13, 5) << true << "13"
                                        << "05";
    // Hour 0 is shown as 12 with "am", and hour 12 stays 12 with "pm".
    QTest::newRow("after midnight, 12-hour") << at(0, 30) << false << "12"
                                             << "30 am";
    QTest::newRow("noon, 12-hour") << at(12, 0) << false << "12"
                                   << "00 pm";
}

void TestDateTime::hourForms()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, format24h);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    const PinnedClock pinned(now);
    DateTime clock;
    // A new object starts in the 24-hour form, so the rows with true set what already holds.
    QVERIFY(clock.is24hFormat());
    clock.set24hFormat(format24h);

    QCOMPARE(clock.hours(), hours);
    QCOMPARE(clock.minutes(), minutes);
    // QML reads the same texts through the properties.
    QCOMPARE(clock.property("hours").toString(), hours);
    QCOMPARE(clock.property("minutes").toString(), minutes);
}

void TestDateTime::dateAndTimeTexts()
{
    const PinnedClock pinned(at(9, 4, 3));
    const DateTime clock;
    QCOMPARE(clock.currentTime(), QStringLiteral("09:04:03"));
    QCOMPARE(clock.currentDate(), QStringLiteral("07/03/2024"));
    QCOMPARE(clock.current(), at(9, 4, 3));
    QCOMPARE(clock.seconds(), QStringLiteral("03"));
    QCOMPARE(clock.days(), QStringLiteral("07"));
    QCOMPARE(clock.months(), QStringLiteral("03"));
    QCOMPARE(clock.years(), QStringLiteral("2024"));
    QCOMPARE(clock.getLocalDateTime(QStringLiteral("yyyy-MM-dd hh:mm")), QStringLiteral("2024-03-07 09:04"));
    QCOMPARE(clock.property("currentTime").toString(), QStringLiteral("09:04:03"));
}

void TestDateTime::pairSecondFollowsTheSecond()
{
    PinnedClock pinned(at(13, 5, 0));
    const DateTime clock;
    // Second 0 is even and gives true, 1 gives false, 2 gives true; 59, reached by a jump, gives
    // false again.
    QVERIFY(clock.pairSecond());
    pinned.advance(1);
    QVERIFY(!clock.pairSecond());
    pinned.advance(1);
    QVERIFY(clock.pairSecond());
    pinned.set(at(13, 5, 59));
    QVERIFY(!clock.pairSecond());
}

void TestDateTime::ticksOnceASecond()
{
    DateTime clock;
    QSignalSpy ticked(&clock, &DateTime::timeChanged);
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(ticked.wait(StationTest::c_eventuallyMs));
    QCOMPARE(ticked.count(), 1);
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(elapsed.elapsed() >= 900, qPrintable(QString::number(elapsed.elapsed())));
}

void TestDateTime::readsTheSystemClockByDefault()
{
    {
        // The pin ends with this block, so the object below must read the system clock again.
        const PinnedClock pinned(at(13, 5));
    }
    const DateTime clock;
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = clock.current();
    // The two readings are taken one after the other, so they may differ a little; the pinned time
    // would be off by far more than 5 seconds.
    QVERIFY(qAbs(before.msecsTo(now)) < 5000);
}

// The main function without a GUI still creates the application object whose event loop drives the
// timer and the signal waits.
QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
