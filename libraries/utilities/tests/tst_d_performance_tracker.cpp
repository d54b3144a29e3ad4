/*
 * Checks the tracker that measures, per numeric id, how long pieces of work last and, for
 * recurrent work, how long the pauses between them are. An item is added with a recurrence, where
 * -1 marks one-shot work; start() and track() then enclose one execution, and the limits are read
 * from the item. Real time cannot be foreseen, so the cases take their own clock readings around
 * the calls and compare against those bounds. Ids without an item are passed over, and the tracker
 * owns the items it made.
 */
#include <utilities/profiling/d_performance_tracker.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// Lets the wall clock move on by at least \a ms, so that measured pauses and
// executions cannot be zero.
void letTimePass(qint64 ms)
{
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + ms;
    // The macro handles events between its looks at the clock and gives up after the shared time
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() >= until, StationTest::c_eventuallyMs);
}

} // namespace

class TestPerformanceTracker : public QObject
{
    Q_OBJECT

private slots:
    void addKeepsAnExistingItem();
    void oneShotWorkKeepsDurationsOnly();
    void recurrentWorkKeepsThePauseBeforeItsStart();
    void trackWithoutStartMeasuresNothing_data();
    void trackWithoutStartMeasuresNothing();
    void unknownIdsAndEmptyTrackerAreIgnored();
    void removeAndClearDeleteItems();
};

void TestPerformanceTracker::addKeepsAnExistingItem()
{
    DPerformanceTracker tracker(QStringLiteral("Worker"));
    tracker.add(5, QStringLiteral("connect"), -1);
    tracker.start(5);
    tracker.track(5, QStringLiteral("OK"));
    const qint64 duration = tracker.item(5)->maxDurationMs();
    QVERIFY(duration >= 0);

    // A known id keeps its item: the new label and recurrence are dropped, and so nothing measured
    // is lost.
    tracker.add(5, QStringLiteral("other"), 100);
    const DPerformanceItem *item = tracker.item(5);
    QCOMPARE(item->label(), QStringLiteral("connect"));
    QCOMPARE(item->recurrenceMs(), -1);
    QCOMPARE(item->maxDurationMs(), duration);
    QCOMPARE(item->trackerName(), QStringLiteral("Worker"));
    QCOMPARE(tracker.size(), 1);
}

void TestPerformanceTracker::oneShotWorkKeepsDurationsOnly()
{
    DPerformanceTracker tracker(QStringLiteral("Worker"));
    tracker.add(1, QStringLiteral("init"), -1);
    const DPerformanceItem *item = tracker.item(1);

    tracker.start(1);
    letTimePass(3);
    tracker.track(1, QStringLiteral("OK"));
    QVERIFY(item->minDurationMs() >= 3);
    // After one execution both limits hold the same value.
    QCOMPARE(item->maxDurationMs(), item->minDurationMs());
    const qint64 longest = item->maxDurationMs();

    // The second execution lasts no longer than the time around it, which a
    // busy machine may stretch past the first one.
    QElapsedTimer around;
    // Started before start() and read after track(), so it spans at least what the tracker
    // measures.
    around.start();
    tracker.start(1);
    tracker.track(1, QStringLiteral("OK"));
    const qint64 second = around.elapsed();
    // With a first run of 4 ms and 1 ms around the second, the minimum is at most 1 and the
    // maximum 4. With 7 ms around the second, the minimum is at most 4 and the maximum between 4
    // and 7.
    QVERIFY(item->minDurationMs() <= qMin(longest, second));
    QVERIFY(item->maxDurationMs() >= longest);
    QVERIFY(item->maxDurationMs() <= qMax(longest, second));
    // Whichever run was longer, the first one must survive as one of the limits.
    QVERIFY(item->minDurationMs() == longest || item->maxDurationMs() == longest);

    // One-shot executions are not counted, and a period of -1 means that none was measured.
    QCOMPARE(item->count(), 0);
    QCOMPARE(item->minPeriodMs(), -1);
    QCOMPARE(item->maxPeriodMs(), -1);
}

void TestPerformanceTracker::recurrentWorkKeepsThePauseBeforeItsStart()
{
    DPerformanceTracker tracker(QStringLiteral("Worker"));
    tracker.add(2, QStringLiteral("poll"), 50);
    const DPerformanceItem *item = tracker.item(2);

    tracker.start(2);
    // Read before track() notes the end, so the span from here to the second start is never
    // shorter than the pause measured.
    const qint64 beforeFirstEnd = QDateTime::currentMSecsSinceEpoch();
    tracker.track(2, QStringLiteral("OK"));
    QCOMPARE(item->count(), 1);
    QCOMPARE(item->minPeriodMs(), -1);
    QCOMPARE(item->maxPeriodMs(), -1);

    // The period runs from the end of one execution to the start of the
    // next; the time spent in the execution itself is not part of it.
    letTimePass(5);
    tracker.start(2);
    const qint64 secondStart = QDateTime::currentMSecsSinceEpoch();
    // Makes a wrong period visible: with a pause of about 5 ms, one that took in this execution
    // would come to about 35 and break the upper bound.
    letTimePass(30);
    tracker.track(2, QStringLiteral("OK"));

    QCOMPARE(item->count(), 2);
    // Two executions have one pause between them, so it is minimum and maximum at once.
    QCOMPARE(item->minPeriodMs(), item->maxPeriodMs());
    QVERIFY(item->minPeriodMs() >= 5);
    QVERIFY2(item->minPeriodMs() <= secondStart - beforeFirstEnd, qPrintable(QString::number(item->minPeriodMs())));
    QVERIFY(item->maxDurationMs() >= 30);
}

void TestPerformanceTracker::trackWithoutStartMeasuresNothing_data()
{
    QTest::addColumn<int>("recurrenceMs");
    QTest::addColumn<qint64>("count");
    QTest::newRow("one-shot") << -1 << qint64(0);
    // A recurrent item counts each track(), even one without a start; only the duration stays
    // unmeasured.
    QTest::newRow("recurrent") << 100 << qint64(1);
}

void TestPerformanceTracker::trackWithoutStartMeasuresNothing()
{
    QFETCH(int, recurrenceMs);
    QFETCH(qint64, count);
    DPerformanceTracker tracker(QStringLiteral("Worker"));
    tracker.add(3, QStringLiteral("never started"), recurrenceMs);
    tracker.track(3, QStringLiteral("KO"));

    const DPerformanceItem *item = tracker.item(3);
    QCOMPARE(item->minDurationMs(), -1);
    QCOMPARE(item->maxDurationMs(), -1);
    QCOMPARE(item->count(), count);
}

void TestPerformanceTracker::unknownIdsAndEmptyTrackerAreIgnored()
{
    DPerformanceTracker tracker(QStringLiteral("Worker"));
    // Nothing has been added yet, so each call meets an id without an item, and none of them may
    // create one.
    tracker.remove(9);
    tracker.clear();
    tracker.start(9);
    tracker.track(9, QStringLiteral("OK"));
    QCOMPARE(tracker.size(), 0);
    QCOMPARE(tracker.item(9), nullptr);
}

void TestPerformanceTracker::removeAndClearDeleteItems()
{
    DPerformanceTracker tracker(QStringLiteral("Worker"));
    tracker.add(1, QStringLiteral("a"), -1);
    tracker.add(2, QStringLiteral("b"), -1);
    tracker.add(3, QStringLiteral("c"), -1);
    // QPointer turns null when its object is deleted, so this tells deletion from mere removal. No
    // event loop runs in between, so the deletion must be immediate.
    QPointer<const DPerformanceItem> first(tracker.item(1));

    tracker.remove(1);
    QVERIFY(first.isNull());
    QCOMPARE(tracker.size(), 2);

    QPointer<const DPerformanceItem> second(tracker.item(2));
    tracker.clear();
    QVERIFY(second.isNull());
    QCOMPARE(tracker.size(), 0);
}

QTEST_GUILESS_MAIN(TestPerformanceTracker)
#include "tst_d_performance_tracker.moc"
