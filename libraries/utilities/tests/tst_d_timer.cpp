/*
 * Tests two layers of timing: DTimer, which times one id and shows it in its object name, and
 * DResponseTimer, which keeps DTimer children and assigns them to ids. Every test function builds
 * its own timers on the stack, so no state passes from one to the next. Checks on a running timer
 * use an interval too long to expire, while checks on a time-out use a zero or unset interval and
 * let the event loop run until a signal spy has a record. The timers inside a DResponseTimer are
 * reached by a look-up through getTimer() or by findChildren().
 */
#include <utilities/kernel/d_response_timer.h>
#include <utilities/kernel/d_timer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

using StationTest::LogCapture;

namespace {

// Long enough never to run out while a test looks at a running timer.
constexpr int c_longInterval = 600000;

// A look-up that leaves the timer of a managed id as it is.
const auto c_lookUp = static_cast<DResponseTimer::EnTimerAction>(4);

} // namespace

// Qt Test finds the private slots by name and runs a slot ending in _data first, to fill the rows
// of the slot named without that suffix. Rename such a pair together, or QFETCH finds no data.
class TestTimers : public QObject
{
    Q_OBJECT

private slots:
    void timerNameShowsItsId();
    void timerNameWithoutParent_data();
    void timerNameWithoutParent();
    void timerUnderUnnamedParent();
    void timeoutReportsIdAndGoesIdle();
    void stopOnlyForOwnIdOrZero();

    void responseTimerName();
    void defaultInterval_data();
    void defaultInterval();
    void timerTypeReachesEveryTimer();
    void runningIdsInOrder();
    void timeoutOncePerStart();
    void stopEmitsNoTimeout();
    void freedSlotIsReusedLastInFirstOut();
    void strayStopAssignsNoTimer();
    void releaseOfUnmanagedIdWarns();
    void lostTimerIsReported();
    void startAndStopFromAnotherThread();
};

void TestTimers::timerNameShowsItsId()
{
    // The parent must be declared before the timer: locals die in reverse order, so the timer
    // leaves its parent first. The other way round, the parent would delete an object on the
    // stack.
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    // With a named parent, the parent's name takes the place of the name given here. An idle timer
    // has id 0, hence the ending "-0".
    DTimer timer(QStringLiteral("ignored"), &parent);
    QCOMPARE(timer.objectName(), QStringLiteral("P_DTimer-0"));

    timer.sltStart(7, c_longInterval);
    QCOMPARE(timer.objectName(), QStringLiteral("P_DTimer-7"));
    QCOMPARE(timer.id(), quint64(7));
    QVERIFY(timer.isActive());

    // The new parent name shows up without any call on the timer, and the running id stays in
    // place.
    parent.setObjectName(QStringLiteral("Q"));
    QCOMPARE(timer.objectName(), QStringLiteral("Q_DTimer-7"));

    timer.sltStop(7);
    QCOMPARE(timer.objectName(), QStringLiteral("Q_DTimer-0"));
}

void TestTimers::timerNameWithoutParent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named") << "DInstruction::m_finishTimer"
                           << "DInstruction::m_finishTimer_DTimer-0";
    QTest::newRow("unnamed") << ""
                             << "DTimer-0";
}

void TestTimers::timerNameWithoutParent()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Without a parent the timer's own name becomes the first part. If that is empty, the
    // underscore goes with it: "DTimer-0", not "_DTimer-0".
    DTimer timer(name);
    QCOMPARE(timer.objectName(), expected);

    // A name given later only fills a missing parent part.
    timer.setMyObjectName(QStringLiteral("Later"));
    QCOMPARE(timer.objectName(), name.isEmpty() ? QStringLiteral("Later_DTimer-0") : expected);
}

void TestTimers::timerUnderUnnamedParent()
{
    QObject parent;
    DTimer timer(&parent);
    QCOMPARE(timer.objectName(), QString());
    // Setting the id it already has leaves the name empty; the change to 7 below builds it.
    timer.setId(0);
    QCOMPARE(timer.objectName(), QString());
    timer.setId(7);
    QCOMPARE(timer.objectName(), QStringLiteral("DTimer-7"));
    // An id alone does not start the timer.
    QVERIFY(!timer.isActive());
}

void TestTimers::timeoutReportsIdAndGoesIdle()
{
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    DTimer timer(&parent);
    QSignalSpy timedOut(&timer, &DTimer::sigTimeout);
    QSignalSpy reseted(&timer, &DTimer::sigReseted);
    // Starts at 0, so the check for 9 fails both when the handler never runs and when the timer
    // drops its id before telling its receivers.
    quint64 idDuringTimeout = 0;
    connect(&timer, &DTimer::sigTimeout, this, [&] { idDuringTimeout = timer.id(); });

    timer.sltStart(9, 0);
    QVERIFY(timedOut.wait(StationTest::c_eventuallyMs));
    QCOMPARE(timedOut.count(), 1);
    QCOMPARE(timedOut.first().first().toULongLong(), 9ull);
    QCOMPARE(idDuringTimeout, quint64(9));
    QCOMPARE(reseted.count(), 1);
    // The reset signal carries the id that was timed, not the 0 the timer holds afterwards.
    QCOMPARE(reseted.first().first().toULongLong(), 9ull);

    // Idle again: one time-out per start.
    QVERIFY(!timer.isActive());
    QCOMPARE(timer.id(), quint64(0));
    QCOMPARE(timer.objectName(), QStringLiteral("P_DTimer-0"));
}

void TestTimers::stopOnlyForOwnIdOrZero()
{
    DTimer timer;
    QSignalSpy reseted(&timer, &DTimer::sigReseted);
    timer.sltStart(7, c_longInterval);

    // A foreign id must not end the timing of 7, whereas 0 further down stops whatever id is
    // running.
    timer.sltStop(8);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.id(), quint64(7));
    QCOMPARE(reseted.count(), 0);

    timer.sltStop(0);
    QVERIFY(!timer.isActive());
    QCOMPARE(timer.id(), quint64(0));
    QCOMPARE(reseted.count(), 1);
    // takeFirst() also empties the spy, so the next reset is again counted from zero.
    QCOMPARE(reseted.takeFirst().first().toULongLong(), 7ull);

    // An idle timer still reports its (empty) reset.
    timer.reset();
    QCOMPARE(reseted.count(), 1);
    QCOMPARE(reseted.takeFirst().first().toULongLong(), 0ull);
}

void TestTimers::responseTimerName()
{
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    DResponseTimer responseTimer(QStringLiteral("Ackn"), &parent);
    QCOMPARE(responseTimer.objectName(), QStringLiteral("P_DRespTimer-Ackn"));

    responseTimer.start(3, c_longInterval);
    DTimer *timer = responseTimer.getTimer(3, c_lookUp);
    QVERIFY(timer);
    // The names nest: the DResponseTimer's full name serves as the parent part of its DTimer.
    QCOMPARE(timer->objectName(), QStringLiteral("P_DRespTimer-Ackn_DTimer-3"));
}

void TestTimers::defaultInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("expected");
    QTest::newRow("positive") << 250 << 250;
    QTest::newRow("zero ignored") << 0 << 20;
    QTest::newRow("negative ignored") << -5 << 20;
}

void TestTimers::defaultInterval()
{
    QFETCH(int, interval);
    QFETCH(int, expected);
    DResponseTimer responseTimer(QStringLiteral("R"));
    QCOMPARE(responseTimer.interval(), 0);
    // Sets a valid value first. Without it, an ignored 0 could not be told from an accepted one,
    // as the interval is 0 from the start.
    responseTimer.setInterval(20);
    responseTimer.setInterval(interval);
    QCOMPARE(responseTimer.interval(), expected);

    // A start without interval uses the default one.
    responseTimer.start(1);
    QCOMPARE(responseTimer.getTimer(1, c_lookUp)->interval(), expected);
    // An explicit interval wins over the default, even for an id that is already being timed.
    responseTimer.start(1, 5);
    QCOMPARE(responseTimer.getTimer(1, c_lookUp)->interval(), 5);
}

void TestTimers::timerTypeReachesEveryTimer()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    QCOMPARE(responseTimer.timerType(), Qt::CoarseTimer);
    responseTimer.start(1, c_longInterval);
    QCOMPARE(responseTimer.getTimer(1, c_lookUp)->timerType(), Qt::CoarseTimer);

    // The timer made already and the one made later both take the type.
    responseTimer.setTimerType(Qt::PreciseTimer);
    responseTimer.start(2, c_longInterval);
    QCOMPARE(responseTimer.getTimer(1, c_lookUp)->timerType(), Qt::PreciseTimer);
    QCOMPARE(responseTimer.getTimer(2, c_lookUp)->timerType(), Qt::PreciseTimer);
    QCOMPARE(responseTimer.timerType(), Qt::PreciseTimer);
}

void TestTimers::runningIdsInOrder()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    QCOMPARE(responseTimer.strList(), QStringLiteral("()"));
    // Started in descending order to show that the list is sorted by number: sorted by start or as
    // text, 10 would come before 3.
    responseTimer.start(10, c_longInterval);
    responseTimer.start(3, c_longInterval);
    QCOMPARE(responseTimer.strList(), QStringLiteral("(3, 10)"));
    QCOMPARE(responseTimer.findChildren<DTimer *>().size(), 2);
}

void TestTimers::timeoutOncePerStart()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    QSignalSpy timedOut(&responseTimer, &DResponseTimer::timeout);

    // No default interval set: the time-out comes on the next pass of the event loop.
    responseTimer.start(5);
    QVERIFY(timedOut.wait(StationTest::c_eventuallyMs));
    QCOMPARE(timedOut.count(), 1);
    QCOMPARE(timedOut.first().first().toULongLong(), 5ull);
    QCOMPARE(responseTimer.strList(), QStringLiteral("()"));
    const QList<DTimer *> timers = responseTimer.findChildren<DTimer *>();
    // The timer object outlives its time-out as an idle child, ready for another id.
    QCOMPARE(timers.size(), 1);
    QVERIFY(!timers.first()->isActive());
}

void TestTimers::stopEmitsNoTimeout()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    QSignalSpy timedOut(&responseTimer, &DResponseTimer::timeout);
    responseTimer.start(3, c_longInterval);
    responseTimer.start(4, c_longInterval);

    responseTimer.stop(3);
    QCOMPARE(responseTimer.strList(), QStringLiteral("(4)"));
    int active = 0;
    for (DTimer *timer : responseTimer.findChildren<DTimer *>())
        active += timer->isActive() ? 1 : 0;
    QCOMPARE(active, 1);
    QCOMPARE(timedOut.count(), 0);

    // The freed slot serves the next id.
    responseTimer.start(6, c_longInterval);
    // Still two children: id 6 took over the timer that id 3 gave back, so no third one was made.
    QCOMPARE(responseTimer.findChildren<DTimer *>().size(), 2);
}

void TestTimers::freedSlotIsReusedLastInFirstOut()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    QSignalSpy timedOut(&responseTimer, &DResponseTimer::timeout);
    responseTimer.start(1, 0);
    responseTimer.start(2, 0);
    // Both look-ups are done before the event loop runs, so neither zero interval can have expired
    // yet.
    DTimer *timerOf1 = responseTimer.getTimer(1, c_lookUp);
    DTimer *timerOf2 = responseTimer.getTimer(2, c_lookUp);
    QVERIFY(timerOf1 && timerOf2 && timerOf1 != timerOf2);

    // Polls for both time-outs, since waiting on the spy would return after the first.
    QTRY_COMPARE_WITH_TIMEOUT(timedOut.count(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(responseTimer.strList(), QStringLiteral("()"));
    // The test does not rely on which id ends first. If 2 ends last, its timer was freed last and
    // id 3 must get timerOf2.
    const quint64 lastId = timedOut.last().first().toULongLong();

    responseTimer.start(3, c_longInterval);
    QCOMPARE(responseTimer.getTimer(3, c_lookUp), lastId == 1 ? timerOf1 : timerOf2);
    QCOMPARE(responseTimer.findChildren<DTimer *>().size(), 2);
}

void TestTimers::strayStopAssignsNoTimer()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    responseTimer.stop(42);
    QCOMPARE(responseTimer.getTimer(42, DResponseTimer::CeTaStop), static_cast<DTimer *>(nullptr));
    // A value outside the known actions must not create a timer either.
    QCOMPARE(
        responseTimer.getTimer(42, static_cast<DResponseTimer::EnTimerAction>(-1)), static_cast<DTimer *>(nullptr));
    QCOMPARE(responseTimer.strList(), QStringLiteral("()"));
    QVERIFY(responseTimer.findChildren<DTimer *>().isEmpty());

    // The id is still free to be timed.
    QSignalSpy timedOut(&responseTimer, &DResponseTimer::timeout);
    responseTimer.start(42, 0);
    QVERIFY(timedOut.wait(StationTest::c_eventuallyMs));
    QCOMPARE(timedOut.first().first().toULongLong(), 42ull);
}

void TestTimers::releaseOfUnmanagedIdWarns()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    // Created after the DResponseTimer, so that only output from the release is counted.
    LogCapture capture;
    responseTimer.sltReleaseTimer(77);

    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line line = capture.lines().first();
    // The message is logged at critical level although its text says WARNING.
    QCOMPARE(line.type, QtCriticalMsg);
    QCOMPARE(line.message(), QStringLiteral("WARNING: Releasing a timer for the unmanaged ID 77"));
    QVERIFY(line.items().value(2).startsWith(QLatin1String("This = DResponseTimer(")));
    QCOMPARE(responseTimer.strList(), QStringLiteral("()"));
}

void TestTimers::lostTimerIsReported()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    responseTimer.start(1, c_longInterval);
    // Deletes the child while id 1 is still managed. The request below must then return null and
    // log an error, not hand out the dead pointer or a replacement.
    delete responseTimer.getTimer(1, c_lookUp);

    LogCapture capture;
    QCOMPARE(responseTimer.getTimer(1, DResponseTimer::CeTaStart), static_cast<DTimer *>(nullptr));
    QCOMPARE(capture.count(QStringLiteral("ERROR: Failure to get a timer for ID 1")), 1);
    QCOMPARE(responseTimer.strList(), QStringLiteral("(1)"));
}

void TestTimers::startAndStopFromAnotherThread()
{
    DResponseTimer responseTimer(QStringLiteral("R"));
    QSignalSpy timedOut(&responseTimer, &DResponseTimer::timeout);
    std::atomic<QThread *> timedOutIn { nullptr };
    // A direct connection runs the lambda in the emitting thread, so it records where the signal
    // was really emitted. An automatic one would run in the receiver's thread and hide a wrong
    // emitter.
    connect(
        &responseTimer, &DResponseTimer::timeout, this, [&] { timedOutIn = QThread::currentThread(); },
        Qt::DirectConnection);

    QScopedPointer<QThread> starter(QThread::create([&] {
        responseTimer.start(11, 0);
        responseTimer.start(12, c_longInterval);
    }));
    starter->start();
    // This blocks the test thread without running its event loop, so start() has to return without
    // waiting for that thread.
    QVERIFY(starter->wait(StationTest::c_eventuallyMs));

    QVERIFY(timedOut.wait(StationTest::c_eventuallyMs));
    QCOMPARE(timedOut.count(), 1);
    QCOMPARE(timedOut.first().first().toULongLong(), 11ull);
    QCOMPARE(timedOutIn.load(), responseTimer.thread());
    // The children must live in the DResponseTimer's thread, not in the one that called start(),
    // because QObject parent and child have to share a thread.
    for (DTimer *timer : responseTimer.findChildren<DTimer *>())
        QCOMPARE(timer->thread(), responseTimer.thread());
    QCOMPARE(responseTimer.strList(), QStringLiteral("(12)"));

    QScopedPointer<QThread> stopper(QThread::create([&] { responseTimer.stop(12); }));
    stopper->start();
    QVERIFY(stopper->wait(StationTest::c_eventuallyMs));
    // The stop may take effect only once this thread handles events, hence the polling instead of
    // a single check.
    QTRY_COMPARE_WITH_TIMEOUT(responseTimer.strList(), QStringLiteral("()"), StationTest::c_eventuallyMs);
    QCOMPARE(timedOut.count(), 1);
}

// Provides a core application without a GUI, which is enough for the event loop that timers and
// spies need.
QTEST_GUILESS_MAIN(TestTimers)
#include "tst_d_timer.moc"
