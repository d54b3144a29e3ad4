/*
 * Checks the profiler's three kinds of records: finished calls, running asynchronous operations
 * with their milestones, and the text report made from both. Records are kept per name and calling
 * thread, so several cases repeat a name on a second thread and expect separate entries. An
 * operation that ends leaves the running ones and becomes a call record under a key of its own.
 * Most cases use a local profiler and read its report back from a temporary station; the scoped
 * timer writes to the process-wide instance, so its case clears that before and after.
 */
#include "d_performance_profiler.h"
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <limits>

using StationTest::TemporaryStation;

namespace {

// What follows the title line in each report. The heading for synchronous calls is written even
// when there are none, so a report ending in this text lists no call and no operation.
const QString c_header = QStringLiteral("============================================\n\n"
                                        "=== Synchronous Operations ===\n\n");

// Runs \a work on a thread of its own and waits for it.
template<typename Work>
void onOtherThread(Work work)
{
    // QThread::create() returns a thread that is not started and belongs to the caller.
    QScopedPointer<QThread> thread(QThread::create(work));
    thread->start();
    // Once the wait succeeds, what the work wrote can be read here without a lock, so callers may
    // capture their locals by reference.
    QVERIFY(thread->wait(StationTest::c_eventuallyMs));
}

// Saves the report into the station's directory and returns its text. The name saved and the name
// read must stay the same; a second call replaces the first report.
QString reportOf(const DPerformanceProfiler &profiler, const TemporaryStation &station)
{
    const QString path = station.filePath(QStringLiteral("report.txt"));
    profiler.saveReport(path);
    return QString::fromUtf8(station.readFile(QStringLiteral("report.txt")));
}

} // namespace

class TestPerformanceProfiler : public QObject
{
    Q_OBJECT

private slots:
    void oneProcessWideInstance();
    void keyNamesTheCallingThread();
    void unknownNameHasInitialStats();
    void recordCallKeepsLimitsAndTotals();
    void sameNameOnAnotherThreadIsSeparate();
    void scopedTimerRecordsOnDestruction();
    void secondStartLeavesTheRunningOperation();
    void endRecordsTheAsyncDuration();
    void milestoneAndEndWithoutOperationDoNothing();
    void emptyReport();
    void reportShowsCallsAndRunningOperations();
    void milestoneNamesAreWrittenAsTheyStand();
    void unwritableReportIsSilent();
};

void TestPerformanceProfiler::oneProcessWideInstance()
{
    DPerformanceProfiler *instance = DPerformanceProfiler::getInstance();
    QVERIFY(instance);
    DPerformanceProfiler *fromThread = nullptr;
    onOtherThread([&fromThread] { fromThread = DPerformanceProfiler::getInstance(); });
    QCOMPARE(fromThread, instance);
}

void TestPerformanceProfiler::keyNamesTheCallingThread()
{
    const QString key = DPerformanceProfiler::profilerKey(QStringLiteral("load"));
    // The key ends in the address of the current QThread in hexadecimal, without a leading "0x".
    // Two threads thus get two keys for one name, and a key built on one thread does not find the
    // records of another.
    const QString address = QString::number(reinterpret_cast<quintptr>(QThread::currentThread()), 16);
    QCOMPARE(key, QStringLiteral("load_[Thread:") + address + QStringLiteral("]"));
    QVERIFY(QRegularExpression(QStringLiteral("^load_\\[Thread:[0-9a-f]+\\]$")).match(key).hasMatch());
}

void TestPerformanceProfiler::unknownNameHasInitialStats()
{
    const DPerformanceProfiler profiler;
    const DPerformanceProfiler::CallStats stats = profiler.getCallStats(QStringLiteral("never"));
    QCOMPARE(stats.count, 0);
    QCOMPARE(stats.totalMs, qint64(0));
    QCOMPARE(stats.maxMs, qint64(0));
    // Starting from the largest value lets a plain minimum take in the first time: a call of 5 ms
    // is smaller and replaces it.
    QCOMPARE(stats.minMs, std::numeric_limits<qint64>::max());
    QCOMPARE(stats.thread, nullptr);
}

void TestPerformanceProfiler::recordCallKeepsLimitsAndTotals()
{
    DPerformanceProfiler profiler;
    // The smallest time stands in the middle, so neither the first nor the last value passes for
    // the minimum. It goes 5, 2, 2, the maximum 5, 5, 9, and the total is 16.
    for (const qint64 elapsed : { 5, 2, 9 })
        profiler.recordCall(QStringLiteral("save"), elapsed);

    const DPerformanceProfiler::CallStats stats = profiler.getCallStats(QStringLiteral("save"));
    QCOMPARE(stats.count, 3);
    QCOMPARE(stats.totalMs, qint64(16));
    QCOMPARE(stats.minMs, qint64(2));
    QCOMPARE(stats.maxMs, qint64(9));
    QCOMPARE(stats.thread, QThread::currentThread());

    // Clearing drops the entry itself; asking for the name again gives initial values.
    profiler.clear();
    QCOMPARE(profiler.getCallStats(QStringLiteral("save")).count, 0);
}

void TestPerformanceProfiler::sameNameOnAnotherThreadIsSeparate()
{
    DPerformanceProfiler profiler;
    profiler.recordCall(QStringLiteral("save"), 4);
    profiler.startAsyncOperation(QStringLiteral("load"), __FILE__, __LINE__);

    // Each result starts at a value the checks below refuse, so a worker that never ran cannot
    // pass.
    int workerCount = -1;
    bool workerSawMainOperation = true;
    bool workerStarted = false;
    // The worker only collects; the comparisons are made after it has ended, on the test's own
    // thread.
    onOtherThread([&] {
        profiler.recordCall(QStringLiteral("save"), 1);
        workerCount = profiler.getCallStats(QStringLiteral("save")).count;
        workerSawMainOperation = profiler.isAsyncOperationRunning(QStringLiteral("load"));
        profiler.startAsyncOperation(QStringLiteral("load"), __FILE__, __LINE__);
        workerStarted = profiler.isAsyncOperationRunning(QStringLiteral("load"));
    });

    QCOMPARE(workerCount, 1);
    QVERIFY(!workerSawMainOperation);
    QVERIFY(workerStarted);
    // An entry shared by both threads would show two calls and 5 ms here instead of one call and 4
    // ms.
    QCOMPARE(profiler.getCallStats(QStringLiteral("save")).count, 1);
    QCOMPARE(profiler.getCallStats(QStringLiteral("save")).totalMs, qint64(4));

    // The main thread's operation ends alone; the worker's keeps running.
    const TemporaryStation station;
    profiler.endAsyncOperation(QStringLiteral("load"), __FILE__, __LINE__);
    QVERIFY(!profiler.isAsyncOperationRunning(QStringLiteral("load")));
    // The operation left over is the worker's: the record outlives the thread that started it and
    // still appears in the report.
    QCOMPARE(reportOf(profiler, station).count(QStringLiteral("Operation: load_[Thread:")), 1);
}

void TestPerformanceProfiler::scopedTimerRecordsOnDestruction()
{
    // ScopedTimer is given no profiler and records in the process-wide one, which keeps its
    // entries from case to case.
    DPerformanceProfiler *profiler = DPerformanceProfiler::getInstance();
    profiler->clear();
    {
        // The inner block decides when the timer is destroyed; up to then nothing may be recorded.
        ScopedTimer timer(QStringLiteral("scope"), __FILE__, __LINE__);
        QCOMPARE(profiler->getCallStats(QStringLiteral("scope")).count, 0);
    }
    QCOMPARE(profiler->getCallStats(QStringLiteral("scope")).count, 1);
    profiler->clear();
}

void TestPerformanceProfiler::secondStartLeavesTheRunningOperation()
{
    DPerformanceProfiler profiler;
    const TemporaryStation station;
    profiler.startAsyncOperation(QStringLiteral("sync"), __FILE__, __LINE__);
    profiler.addMilestone(QStringLiteral("sync"), QStringLiteral("listed"), __FILE__, __LINE__);
    // Starting a name that is already running must change nothing. A restart would lose "listed",
    // and a second entry would show START twice.
    profiler.startAsyncOperation(QStringLiteral("sync"), __FILE__, __LINE__);

    const QString report = reportOf(profiler, station);
    QCOMPARE(report.count(QStringLiteral("    START: ")), 1);
    QCOMPARE(report.count(QStringLiteral("    listed: ")), 1);
}

void TestPerformanceProfiler::endRecordsTheAsyncDuration()
{
    DPerformanceProfiler profiler;
    const TemporaryStation station;
    profiler.startAsyncOperation(QStringLiteral("copy"), __FILE__, __LINE__);
    QVERIFY(profiler.isAsyncOperationRunning(QStringLiteral("copy")));
    profiler.endAsyncOperation(QStringLiteral("copy"), __FILE__, __LINE__);
    QVERIFY(!profiler.isAsyncOperationRunning(QStringLiteral("copy")));

    // The result is kept under the operation's key, not under the plain name.
    QCOMPARE(profiler.getCallStats(QStringLiteral("copy")).count, 0);
    const QString report = reportOf(profiler, station);
    // The suffix follows the thread part, as in "copy_[Thread:...]_ASYNC". getCallStats() builds
    // its key from the plain name, so it cannot meet this entry, and the report has to serve as
    // proof.
    const QString key = DPerformanceProfiler::profilerKey(QStringLiteral("copy")) + QStringLiteral("_ASYNC");
    QVERIFY(report.contains(QStringLiteral("Function: ") + key + QStringLiteral("\n  Call Count: 1\n")));
    QCOMPARE(report.count(QStringLiteral("Function: ")), 1);
    // The heading for running operations is left out altogether when none is running.
    QVERIFY(!report.contains(QStringLiteral("Asynchronous")));
}

void TestPerformanceProfiler::milestoneAndEndWithoutOperationDoNothing()
{
    DPerformanceProfiler profiler;
    const TemporaryStation station;
    // Neither call may create what it fails to find: an operation would add a section behind the
    // header, a recorded duration a "Function:" entry.
    profiler.addMilestone(QStringLiteral("none"), QStringLiteral("step"), __FILE__, __LINE__);
    profiler.endAsyncOperation(QStringLiteral("none"), __FILE__, __LINE__);
    QVERIFY(!profiler.isAsyncOperationRunning(QStringLiteral("none")));
    QVERIFY(reportOf(profiler, station).endsWith(c_header));
}

void TestPerformanceProfiler::emptyReport()
{
    const DPerformanceProfiler profiler;
    const TemporaryStation station;
    // Longer than an empty report, so text left from the old file would show behind the header if
    // saving did not cut the file first.
    station.writeFile(QStringLiteral("report.txt"), QByteArray(1000, 'x'));
    const QString report = reportOf(profiler, station);

    const QString title = QStringLiteral("Performance Report - ");
    QVERIFY(report.startsWith(title));
    const int titleEnd = report.indexOf(QLatin1Char('\n'));
    const QString stamp = report.mid(title.size(), titleEnd - title.size());
    // The time stamp differs from run to run, so it is only required to parse as a Qt text date.
    QVERIFY2(QDateTime::fromString(stamp, Qt::TextDate).isValid(), qPrintable(stamp));
    QCOMPARE(report.mid(titleEnd + 1), c_header);
}

void TestPerformanceProfiler::reportShowsCallsAndRunningOperations()
{
    DPerformanceProfiler profiler;
    const TemporaryStation station;
    // Two fixed times make this part comparable word for word: 1 + 2 = 3 ms in total, and 3 / 2 is
    // printed as 1.50.
    profiler.recordCall(QStringLiteral("save"), 1);
    profiler.recordCall(QStringLiteral("save"), 2);
    profiler.startAsyncOperation(QStringLiteral("sync"), __FILE__, __LINE__);
    profiler.addMilestone(QStringLiteral("sync"), QStringLiteral("listed"), __FILE__, __LINE__);

    const QString report = reportOf(profiler, station);
    // One literal spans both sections, so their order and the blank lines between them are checked
    // too. It stops before the current duration, which cannot be foreseen.
    const QString callSection = QStringLiteral("=== Synchronous Operations ===\n\n"
                                               "Function: %1\n"
                                               "  Call Count: 2\n"
                                               "  Average Time: 1.50 ms\n"
                                               "  Min Time: 1 ms\n"
                                               "  Max Time: 2 ms\n"
                                               "  Total Time: 3 ms\n\n"
                                               "=== Active Asynchronous Operations ===\n\n"
                                               "Operation: %2\n"
                                               "  Status: RUNNING\n"
                                               "  Current Duration: ")
                                    .arg(DPerformanceProfiler::profilerKey(QStringLiteral("save")),
                                        DPerformanceProfiler::profilerKey(QStringLiteral("sync")));
    QVERIFY2(report.contains(callSection), qPrintable(report));

    // Each milestone shows the time since the start and, in brackets, the distance from the
    // milestone before, for example "START: 0ms (+0ms)" and "listed: 4ms (+4ms)". The end anchor
    // allows nothing after the last one.
    const QRegularExpression milestones(QStringLiteral(" ms\n  Milestones:\n"
                                                       "    START: (\\d+)ms \\(\\+(\\d+)ms\\)\n"
                                                       "    listed: (\\d+)ms \\(\\+(\\d+)ms\\)\n\n$"));
    const QRegularExpressionMatch match = milestones.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    const qint64 start = match.captured(1).toLongLong();
    // START has no predecessor, so its distance is its own time.
    QCOMPARE(match.captured(2).toLongLong(), start);
    QCOMPARE(match.captured(4).toLongLong(), match.captured(3).toLongLong() - start);
}

void TestPerformanceProfiler::milestoneNamesAreWrittenAsTheyStand()
{
    DPerformanceProfiler profiler;
    const TemporaryStation station;
    profiler.startAsyncOperation(QStringLiteral("sync"), __FILE__, __LINE__);
    // "%1" and "%2" are place markers for QString::arg(). A name filled in too early would have
    // them replaced by the times.
    profiler.addMilestone(QStringLiteral("sync"), QStringLiteral("file %1 of %2"), __FILE__, __LINE__);

    const QString report = reportOf(profiler, station);
    const QRegularExpression line(QStringLiteral("\n    file %1 of %2: \\d+ms \\(\\+\\d+ms\\)\n"));
    QVERIFY2(line.match(report).hasMatch(), qPrintable(report));
}

void TestPerformanceProfiler::unwritableReportIsSilent()
{
    DPerformanceProfiler profiler;
    const TemporaryStation station;
    station.writeFile(QStringLiteral("file"), "keep");
    profiler.recordCall(QStringLiteral("save"), 1);
    // "file" is a plain file, so no path below it can be opened. Saving returns without an error,
    // and the file must keep its content.
    profiler.saveReport(station.filePath(QStringLiteral("file/report.txt")));
    QCOMPARE(station.readFile(QStringLiteral("file")), QByteArray("keep"));
}

QTEST_GUILESS_MAIN(TestPerformanceProfiler)
#include "tst_d_performance_profiler.moc"
