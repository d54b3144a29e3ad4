/*
 * Tests a chronometer against an injected nanosecond clock, so that minutes or days pass without
 * waiting. The clock value is shared by all tests; init() puts it back to a fixed start and
 * installs it, and cleanup() returns the class to its real clock. A test starts the chronometer,
 * moves the clock and then reads displayValue(), which also brings the status up to date with the
 * target time. The display timer and the system clock get one test each that runs in real time.
 */
#include <sequencer/run/d_gui_chrono.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using StationTest::LogCapture;

namespace {

// The injected clock, moved by the tests in whole seconds.
qint64 s_now = 0;

// No "sequenceWarningThreshold" in the configuration.
const QJsonValue c_absent(QJsonValue::Undefined);

// The cast comes before the multiplication because the product would overflow a 32-bit int from 3
// seconds on: 3 * 1000000000 exceeds 2147483647.
void advance(int seconds)
{
    s_now += qint64(seconds) * 1000000000;
}

// An undefined value leaves the key out, which is different from a 0: the missing key gives the
// default threshold, while 0 turns the warning off.
QSharedPointer<QJsonObject> configurationWithThreshold(const QJsonValue &threshold)
{
    auto configuration = QSharedPointer<QJsonObject>::create();
    QJsonObject general { { "workplace_name", "Station 1" } };
    if (!threshold.isUndefined())
        general.insert("sequenceWarningThreshold", threshold);
    // QJsonObject is a value, so this stores a copy; "general" has to be complete by now.
    configuration->insert("general", general);
    return configuration;
}

} // namespace

class TestDGuiChrono : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aPauseIsNotCounted();
    void anOffsetIsCountedInOnce();
    void anOffsetCountsWhileStopped();
    void implausibleOffsetsAreIgnored_data();
    void implausibleOffsetsAreIgnored();
    void warningAndRunOut_data();
    void warningAndRunOut();
    void withoutTargetTheStatusStaysRunning();
    void theDisplayFormat_data();
    void theDisplayFormat();
    void aResetClearsTheTargetTime();
    void withoutConfigurationTheThresholdIs90();
    void theDisplayTimerRefreshesEvery500ms();
    void theRealClockIsMonotonic();
};

void TestDGuiChrono::init()
{
    // Runs before each test and each data row, so no test inherits the time another one has
    // reached. The start equals 1000 seconds.
    s_now = 1000000000000;
    // The lambda reads s_now at each call, so a chronometer sees every later move of the clock.
    DGuiChrono::setTimeSource([] { return s_now; });
}

void TestDGuiChrono::cleanup()
{
    // The time source is static and outlives a test's chronometer. An empty one selects the
    // system's monotonic clock again.
    DGuiChrono::setTimeSource(DGuiChrono::TimeSource());
}

void TestDGuiChrono::aPauseIsNotCounted()
{
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    QSignalSpy statusSpy(&chrono, &DGuiChrono::sigStatusChanged);
    QCOMPARE(chrono.displayValue(), QStringLiteral("--:--:--"));

    chrono.startChrono();
    QCOMPARE(chrono.status(), DGuiChrono::StRunning);
    advance(65);
    chrono.pauseChrono();
    QCOMPARE(chrono.status(), DGuiChrono::StNotRunning);
    advance(10);
    // While paused the display shows dashes, but the counted 65 seconds are kept and can still be
    // read.
    QCOMPARE(chrono.displayValue(), QStringLiteral("--:--:--"));
    QCOMPARE(chrono.getElapsedSeconds(), 65);

    chrono.startChrono();
    advance(5);
    // 65 seconds before the pause and 5 after it make 70, shown as 00:01:10; the 10 seconds in
    // between are left out.
    QCOMPARE(chrono.displayValue(), QStringLiteral("00:01:10"));
    QCOMPARE(chrono.getElapsedSeconds(), 70);
    chrono.stopChrono();
    QCOMPARE(chrono.getElapsedSeconds(), 70);
    // One signal each for start, pause, second start and stop.
    QCOMPARE(statusSpy.count(), 4);

    // A pause of a stopped chronometer only tells its status again.
    chrono.pauseChrono();
    QCOMPARE(statusSpy.count(), 5);
    QCOMPARE(chrono.getElapsedSeconds(), 70);
}

void TestDGuiChrono::anOffsetIsCountedInOnce()
{
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    chrono.setOffset(3600);
    chrono.startChrono();
    QCOMPARE(chrono.displayValue(), QStringLiteral("01:00:00"));
    advance(2);
    chrono.pauseChrono();
    chrono.startChrono();
    // The second start does not add the offset again: 3600 + 2 seconds read 01:00:02, where a
    // repeated offset would give 02:00:02.
    QCOMPARE(chrono.displayValue(), QStringLiteral("01:00:02"));
    QCOMPARE(chrono.getElapsedSeconds(), 3602);
}

void TestDGuiChrono::anOffsetCountsWhileStopped()
{
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    chrono.setOffset(3600);
    QCOMPARE(chrono.getElapsedSeconds(), 3600);
    // A new offset replaces the one before: the result is 120, not 3720.
    chrono.setOffset(120);
    QCOMPARE(chrono.getElapsedSeconds(), 120);
    // Called without an argument, it leaves the offset of 120 untouched.
    chrono.setOffset();
    QCOMPARE(chrono.getElapsedSeconds(), 120);
}

void TestDGuiChrono::implausibleOffsetsAreIgnored_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("logged");
    // One second above the limit of 30 * 86400 = 2592000. Only this row expects a log line; zero
    // and negative values are dropped silently.
    QTest::newRow("above thirty days") << 2592001 << true;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -5 << false;
}

void TestDGuiChrono::implausibleOffsetsAreIgnored()
{
    QFETCH(int, offset);
    QFETCH(bool, logged);
    LogCapture logs;
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    // The limit itself is accepted. Setting it first lets the test tell an ignored offset from one
    // that resets the value to 0.
    chrono.setOffset(DGuiChrono::MaxOffset);
    QCOMPARE(chrono.getElapsedSeconds(), 2592000);
    chrono.setOffset(offset);
    QCOMPARE(chrono.getElapsedSeconds(), 2592000);
    QCOMPARE(logs.count(QStringLiteral("DGuiChrono::setOffset : implausible offset ignored :")), logged ? 1 : 0);
}

void TestDGuiChrono::warningAndRunOut_data()
{
    QTest::addColumn<QJsonValue>("threshold");
    // Expected statuses after 89, 90 and 99 of 100 seconds, where 1 is running and 2 is the
    // warning. The threshold is a percentage of the target time, so 90 switches at second 90 and
    // 50 has switched before second 89.
    QTest::addColumn<int>("at89");
    QTest::addColumn<int>("at90");
    QTest::addColumn<int>("at99");

    QTest::newRow("default threshold") << c_absent << 1 << 2 << 2;
    QTest::newRow("configured 90") << QJsonValue(90) << 1 << 2 << 2;
    QTest::newRow("configured 50") << QJsonValue(50) << 2 << 2 << 2;
    QTest::newRow("warning off") << QJsonValue(0) << 1 << 1 << 1;
}

void TestDGuiChrono::warningAndRunOut()
{
    QFETCH(QJsonValue, threshold);
    QFETCH(int, at89);
    QFETCH(int, at90);
    QFETCH(int, at99);

    DGuiChrono chrono(configurationWithThreshold(threshold));
    chrono.setSequenceTime(100);
    chrono.startChrono();
    advance(89);
    // The returned text is not needed; the read is what re-evaluates the status, as no event loop
    // runs here to let the display timer do it.
    chrono.displayValue();
    QCOMPARE(int(chrono.status()), at89);
    advance(1);
    chrono.displayValue();
    QCOMPARE(int(chrono.status()), at90);
    advance(9);
    chrono.displayValue();
    QCOMPARE(int(chrono.status()), at99);
    advance(1);
    // Placed after the earlier reads, so that the count starts with the read that finds the time
    // run out at exactly 100 seconds.
    QSignalSpy statusSpy(&chrono, &DGuiChrono::sigStatusChanged);
    QCOMPARE(chrono.displayValue(), QStringLiteral("00:01:40"));
    QCOMPARE(chrono.status(), DGuiChrono::StRunout);
    QCOMPARE(statusSpy.count(), 1);
    // Each read tells the status again; it never falls back by itself.
    chrono.displayValue();
    QCOMPARE(statusSpy.count(), 2);
    chrono.pauseChrono();
    QCOMPARE(chrono.status(), DGuiChrono::StNotRunning);
}

void TestDGuiChrono::withoutTargetTheStatusStaysRunning()
{
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    chrono.startChrono();
    // More than eleven days. With no target time set, no duration leads to a warning or a run-out,
    // and reading sends no status signal.
    advance(1000000);
    QSignalSpy statusSpy(&chrono, &DGuiChrono::sigStatusChanged);
    chrono.displayValue();
    QCOMPARE(chrono.status(), DGuiChrono::StRunning);
    QCOMPARE(statusSpy.count(), 0);
}

void TestDGuiChrono::theDisplayFormat_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00:00";
    QTest::newRow("minutes") << 309 << "00:05:09";
    // 100 * 3600 + 1 seconds: the hours neither wrap at 24 nor stop at two digits.
    QTest::newRow("hundred hours") << 360001 << "100:00:01";
}

void TestDGuiChrono::theDisplayFormat()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    chrono.startChrono();
    advance(seconds);
    // A fraction of a second is not shown.
    s_now += 999999999;
    // The seconds are cut, not rounded: the "zero" row reads 00:00:00 at 0.999999999 seconds.
    QCOMPARE(chrono.displayValue(), text);
}

void TestDGuiChrono::aResetClearsTheTargetTime()
{
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    chrono.setOffset(50);
    chrono.setSequenceTime(10);
    chrono.startChrono();
    advance(20);
    chrono.resetChrono();
    QCOMPARE(chrono.status(), DGuiChrono::StNotRunning);
    QCOMPARE(chrono.getElapsedSeconds(), 0);

    chrono.startChrono();
    // Chosen to expose leftovers of the reset: the old target of 10 would have run out by now, and
    // the old offset would make 70 seconds instead of 20.
    advance(20);
    chrono.displayValue();
    QCOMPARE(chrono.status(), DGuiChrono::StRunning);
    QCOMPARE(chrono.getElapsedSeconds(), 20);
}

void TestDGuiChrono::withoutConfigurationTheThresholdIs90()
{
    LogCapture logs;
    DGuiChrono chrono(QSharedPointer<QJsonObject>(), nullptr);
    // A null configuration is reported once and the object stays usable with the default: 8 of 10
    // seconds are 80 percent and still running, 9 reach 90 percent and warn.
    QCOMPARE(logs.count(QStringLiteral("ERROR: DGuiChrono: configObject is null")), 1);
    chrono.setSequenceTime(10);
    chrono.startChrono();
    advance(8);
    chrono.displayValue();
    QCOMPARE(chrono.status(), DGuiChrono::StRunning);
    advance(1);
    chrono.displayValue();
    QCOMPARE(chrono.status(), DGuiChrono::StWarning);
}

void TestDGuiChrono::theDisplayTimerRefreshesEvery500ms()
{
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    // The timer is reached as a child object of the chronometer, so the test needs no accessor for
    // it.
    const QTimer *timer = chrono.findChild<QTimer *>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 500);
    QVERIFY(!timer->isActive());

    QSignalSpy refreshSpy(&chrono, &DGuiChrono::sigDisplayValueUpdated);
    chrono.startChrono();
    QVERIFY(timer->isActive());
    // wait() runs the event loop until the first refresh arrives. The injected clock stands still
    // meanwhile; only the QTimer works in real time.
    QVERIFY(refreshSpy.wait(StationTest::c_eventuallyMs));
    chrono.pauseChrono();
    QVERIFY(!timer->isActive());
}

void TestDGuiChrono::theRealClockIsMonotonic()
{
    // With the system's monotonic clock, the elapsed time follows a
    // monotonic reference whatever the wall clock does.
    DGuiChrono::setTimeSource(DGuiChrono::TimeSource());
    DGuiChrono chrono(configurationWithThreshold(c_absent));
    QElapsedTimer reference;
    // Started before the chronometer and read after its pause, the reference covers a longer span
    // and so gives an upper bound for the counted seconds.
    reference.start();
    chrono.startChrono();
    // The 100 ms above one second leave room for the delay between the two starts, so that a full
    // second is counted.
    QTRY_VERIFY_WITH_TIMEOUT(reference.elapsed() >= 1100, 3000);
    chrono.pauseChrono();
    const int elapsed = chrono.getElapsedSeconds();
    QVERIFY(elapsed >= 1);
    // The integer division cuts like the chronometer does: 1100 ms allow 1 second.
    QVERIFY(elapsed <= reference.elapsed() / 1000);
}

// The display timer needs an application object with an event loop, but no GUI.
QTEST_GUILESS_MAIN(TestDGuiChrono)
#include "tst_d_gui_chrono.moc"
