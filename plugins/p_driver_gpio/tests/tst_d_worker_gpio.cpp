/*
 * Sends orders to a GPIO worker through its local destination and checks the replies, the end of
 * each order and what lands in the pin files. start() begins an order and collects its reports in
 * a Run, while run() also waits for the end. Ticks and reports need the event loop, so the tests
 * wait with polling macros or timed waits and do not block. To see whether the worker still
 * writes, several tests put a text in the file that is neither level and look whether it survives.
 */
#include "d_worker_gpio.h"
#include "gpio_tree.h"

#include <plugins_management/workers/d_local_destination.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace GpioDriver;
using GpioTest::GpioTree;
using StationTest::LogCapture;

namespace {

// The key "value" in an order's input and the file name "value" are separate constants that happen
// to hold the same text.
const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_interval = QStringLiteral("interval");
const QString c_fileName = QStringLiteral("value");

//! One local order and what the worker reported for it.
struct Run
{
    // Stays 0 until startOrder() has returned; the handlers compare it with the id of each report
    // to pick out their own order.
    qulonglong id = 0;
    QList<QVariantMap> answers;
    bool finished = false;
    bool doneOk = false;
};

} // namespace

/*
 * The worker on the test's thread behind its local destination, as the
 * plug-in's commands reach it, over a fake GPIO tree.
 */
class TestDWorkerGpio : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectionChangedBecomesTheStatus_data();
    void connectionChangedBecomesTheStatus();
    void connectionChangedWithoutStateFails();
    void setValueLeavesExactlyTheLevel_data();
    void setValueLeavesExactlyTheLevel();
    void setValueIntoAFileThatCannotBeOpenedFails();
    void setValueWithoutPathIsLogged();
    void aBlinkHoldsEachLevelHalfAnInterval();
    void aRetimedBlinkKeepsItsPhase();
    void setValueEndsTheBlinkAndTheLevelStays();
    void stoppingEndsTheBlinksAndLeavesTheLevels_data();
    void stoppingEndsTheBlinksAndLeavesTheLevels();
    void aBlinkWithoutIntervalDoesNotStart();
    void aBlinkWithoutPositiveIntervalChangesOnEveryTick_data();
    void aBlinkWithoutPositiveIntervalChangesOnEveryTick();
    void stoppingABlinkThatDoesNotRunChangesNothing();

private:
    //! Starts \a function with \a input as the commands do; the run fills in as the worker reports.
    std::shared_ptr<Run> start(const QString &function, const QVariantMap &input);
    //! Runs \a function and waits for its end.
    std::shared_ptr<Run> run(const QString &function, const QVariantMap &input);

    // The tree must outlive the owner, because the worker writes into its files. The two raw
    // pointers are borrowed and are valid between init() and cleanup().
    std::unique_ptr<GpioTree> m_tree;
    std::unique_ptr<QObject> m_owner;
    DWorkerGpio *m_worker = nullptr;
    DLocalDestination *m_destination = nullptr;
};

// Runs before every test function and every data row, so no blink, level or status carries over
// from one to the next. The worker is parented to the owner, which deletes it in cleanup().
void TestDWorkerGpio::init()
{
    m_tree = std::make_unique<GpioTree>();
    QVERIFY(m_tree->isValid());
    m_owner = std::make_unique<QObject>();
    m_worker = new DWorkerGpio(QStringLiteral("gpioWorker"));
    m_worker->setParent(m_owner.get());
    m_destination = DLocalDestination::create(m_worker, m_owner.get());
    QVERIFY(m_destination);
}

// The owner goes first: a blink still running ends with its worker before the folder it writes to
// is removed.
void TestDWorkerGpio::cleanup()
{
    m_owner.reset();
    m_worker = nullptr;
    m_destination = nullptr;
    m_tree.reset();
}

// The handlers are connected before the order starts, so its end cannot slip by. They hold the run
// weakly because the connections last as long as the owner: a test may drop the returned run, and
// later reports then find nothing to fill in. Reports of other orders on the same destination are
// sorted out by id.
std::shared_ptr<Run> TestDWorkerGpio::start(const QString &function, const QVariantMap &input)
{
    auto run = std::make_shared<Run>();
    std::weak_ptr<Run> weak = run;
    connect(m_destination, &DLocalDestination::sigReceiveAnOrderReply, m_owner.get(),
        [weak](qulonglong id, const QVariantMap &answer) {
            if (const auto run = weak.lock(); run && run->id == id)
                run->answers.append(answer);
        });
    connect(m_destination, &DLocalDestination::sigOrderFinished, m_owner.get(), [weak](qulonglong id, bool doneOk) {
        if (const auto run = weak.lock(); run && run->id == id) {
            run->finished = true;
            run->doneOk = doneOk;
        }
    });
    run->id = m_destination->startOrder(function, input, 2000);
    return run;
}

// When the wait gives up, the run comes back with finished and doneOk still false, so a test that
// checks just doneOk also fails for an order that never ended.
std::shared_ptr<Run> TestDWorkerGpio::run(const QString &function, const QVariantMap &input)
{
    const auto run = start(function, input);
    StationTest::waitUntil([&] { return run->finished; });
    return run;
}

// The statuses are stored as int, the form in which the test reads them back from the recorded
// signals.
void TestDWorkerGpio::connectionChangedBecomesTheStatus_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("status");
    QTest::newRow("connected") << true << int(ILocalWorker::CePsConnected);
    QTest::newRow("disconnected") << false << int(ILocalWorker::CePsDisconnected);
}

void TestDWorkerGpio::connectionChangedBecomesTheStatus()
{
    QFETCH(bool, connected);
    QFETCH(int, status);
    // Must exist before the order starts, since a spy records nothing that was emitted earlier.
    QSignalSpy statuses(m_worker, &DAbstractWorker::sigStatusChanged);

    const auto answer = run(QStringLiteral("gpio_connectionChanged"), { { QStringLiteral("connected"), connected } });

    QVERIFY(answer->finished);
    QVERIFY(answer->doneOk);
    QCOMPARE(answer->answers.value(0),
        (QVariantMap { { QStringLiteral("connected"), connected }, { QStringLiteral("doneOk"), true } }));
    // One matching emission is enough; the test does not fix how many other statuses are sent or
    // in which order.
    bool reported = false;
    for (const QList<QVariant> &emission : qAsConst(statuses))
        reported = reported || emission.value(0).toInt() == status;
    QVERIFY(reported);
    QCOMPARE(m_destination->isConnected(), connected);
}

// Without the "connected" key the order itself must fail, and the worker must not take the missing
// state for a connection.
void TestDWorkerGpio::connectionChangedWithoutStateFails()
{
    const auto answer = run(QStringLiteral("gpio_connectionChanged"), {});
    QVERIFY(answer->finished);
    QVERIFY(!answer->doneOk);
    QVERIFY(m_worker->getStatus() != ILocalWorker::CePsConnected);
}

// Two rows start from a level with a line break and expect a single character after it. Writing
// "1" over "0\n" without cutting the file would leave "1\n" and fail the row.
void TestDWorkerGpio::setValueLeavesExactlyTheLevel_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QVariant>("level");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("high over low") << QByteArray("0\n") << QVariant(true) << QByteArray("1");
    QTest::newRow("low over high") << QByteArray("1\n") << QVariant(false) << QByteArray("0");
    QTest::newRow("no level is low") << QByteArray("1") << QVariant() << QByteArray("0");
}

void TestDWorkerGpio::setValueLeavesExactlyTheLevel()
{
    QFETCH(QByteArray, before);
    QFETCH(QVariant, level);
    QFETCH(QByteArray, after);
    QVERIFY(m_tree->addPin(17, before));
    QVariantMap input { { c_channel, m_tree->pinFile(17, c_fileName) } };
    // An invalid variant in the table means that the key is left out of the order. In that row the
    // file goes from "1" to "0", so the missing level was really written as low.
    if (level.isValid())
        input.insert(c_value, level);

    const auto answer = run(QStringLiteral("gpio_set_value"), input);

    QVERIFY(answer->finished);
    QVERIFY(answer->doneOk);
    QCOMPARE(answer->answers.value(0).value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(m_tree->read(17, c_fileName), after);
}

// The failure has to show in three places: the end of the order, the "doneOk" of its first reply,
// and the log.
void TestDWorkerGpio::setValueIntoAFileThatCannotBeOpenedFails()
{
    QVERIFY(m_tree->addPin(18));
    QVERIFY(m_tree->makeUnopenable(18, c_fileName));
    // Capturing has to begin before the order, or the worker's message would be missed.
    LogCapture log;

    const auto answer = run(QStringLiteral("gpio_set_value"), { { c_channel, m_tree->pinFile(18, c_fileName) }, { c_value, true } });

    QVERIFY(answer->finished);
    QVERIFY(!answer->doneOk);
    QVERIFY(!answer->answers.isEmpty());
    QCOMPARE(answer->answers.first().value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(log.contains(QStringLiteral("[WORKER GPIO] ERROR: Cannot write the level")));
}

// A missing path is no failed order: it ends well, and the single log line is the one trace it
// leaves.
void TestDWorkerGpio::setValueWithoutPathIsLogged()
{
    LogCapture log;
    const auto answer = run(QStringLiteral("gpio_set_value"), { { c_value, true } });
    QVERIFY(answer->finished);
    QVERIFY(answer->doneOk);
    QCOMPARE(log.count(QStringLiteral("[WORKER GPIO] ERROR: Channel name is empty")), 1);
}

// With an interval of 1000 the level changes at 500, 1000 and 1500 ms at the earliest. The clock
// starts before the order is sent, so a delay in sending can only raise the measured time and
// cannot break the lower bounds. There is no tight upper bound, which keeps the test steady under
// load. The duty cycle of 0 is passed along, and the halves stay equal all the same.
void TestDWorkerGpio::aBlinkHoldsEachLevelHalfAnInterval()
{
    QVERIFY(m_tree->addPin(18, "0"));
    QElapsedTimer clock;
    clock.start();
    const auto blink = start(QStringLiteral("gpio_start_blink"),
        { { c_channel, m_tree->pinFile(18, c_fileName) }, { c_interval, 1000 }, { QStringLiteral("dutyCycle"), 0 } });

    // The first change, to high, comes half an interval after the start at the
    // earliest; the next, to low, half an interval later. Ticks may come late
    // on a loaded machine, never early.
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), QByteArray("1"), StationTest::c_eventuallyMs);
    // The bound is 499: half of 1000, less one millisecond of slack.
    QVERIFY2(clock.elapsed() >= 500 - 1, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), QByteArray("0"), StationTest::c_eventuallyMs);
    QVERIFY2(clock.elapsed() >= 1000 - 1, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), QByteArray("1"), StationTest::c_eventuallyMs);
    QVERIFY2(clock.elapsed() >= 1500 - 1, qPrintable(QString::number(clock.elapsed())));
    // The order ends once the blink is set up; the blink itself goes on after it.
    QVERIFY(blink->finished);
    QVERIFY(blink->doneOk);
}

// Follows one blink through three intervals, 400, 20000 and 100, to show that a second start on
// the same channel changes the pace without starting over.
void TestDWorkerGpio::aRetimedBlinkKeepsItsPhase()
{
    QVERIFY(m_tree->addPin(18, "0"));
    const QString path = m_tree->pinFile(18, c_fileName);
    start(QStringLiteral("gpio_start_blink"), { { c_channel, path }, { c_interval, 400 } });
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), QByteArray("1"), StationTest::c_eventuallyMs);

    // Retimed to a long period, the blink holds still while the test reads
    // the level written last and marks the file.
    QVERIFY(run(QStringLiteral("gpio_start_blink"), { { c_channel, path }, { c_interval, 20000 } })->doneOk);
    // Half of 20000 is ten seconds, time enough for the next steps. The level is read again and
    // not taken as "1", because the blink may have changed once more before it was retimed.
    const QByteArray last = m_tree->read(18, c_fileName);
    QVERIFY(m_tree->write(18, c_fileName, "mark"));

    // Retimed again to a short one, it goes on with the other level, where
    // a blink started anew would begin high.
    QVERIFY(run(QStringLiteral("gpio_start_blink"), { { c_channel, path }, { c_interval, 100 } })->doneOk);
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->read(18, c_fileName) != "mark", StationTest::c_eventuallyMs);
    // If the last level was "1", the next one written has to be "0", and the other way round. A
    // blink that began anew would write "1" in both cases, which the first case catches.
    QCOMPARE(m_tree->read(18, c_fileName), last == "1" ? QByteArray("0") : QByteArray("1"));
}

// The blink is first seen to write, so that the silence afterwards proves it was ended and not
// that it never ran.
void TestDWorkerGpio::setValueEndsTheBlinkAndTheLevelStays()
{
    QVERIFY(m_tree->addPin(18, "0"));
    const QString path = m_tree->pinFile(18, c_fileName);
    start(QStringLiteral("gpio_start_blink"), { { c_channel, path }, { c_interval, 100 } });
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), QByteArray("1"), StationTest::c_eventuallyMs);

    QVERIFY(run(QStringLiteral("gpio_set_value"), { { c_channel, path }, { c_value, true } })->doneOk);
    // The text is neither level, so any write shows, even one that repeats the level just set.
    QVERIFY(m_tree->write(18, c_fileName, "untouched"));

    // A blink left running would write again within a tick or two.
    QTest::qWait(4 * DWorkerGpio::c_tickMs);
    QCOMPARE(m_tree->read(18, c_fileName), QByteArray("untouched"));
}

// The row names are the functions that the test calls for each value of the flag.
void TestDWorkerGpio::stoppingEndsTheBlinksAndLeavesTheLevels_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("gpio_stop_blink") << false;
    QTest::newRow("gpio_stop_all") << true;
}

// Two blinks run side by side. Stopping by channel must end the first and spare the second, while
// stopping all must end both. Both outputs are seen high beforehand, so both blinks are known to
// run.
void TestDWorkerGpio::stoppingEndsTheBlinksAndLeavesTheLevels()
{
    QFETCH(bool, all);
    QVERIFY(m_tree->addPin(18, "0"));
    QVERIFY(m_tree->addPin(19, "0"));
    const QString first = m_tree->pinFile(18, c_fileName);
    const QString second = m_tree->pinFile(19, c_fileName);
    start(QStringLiteral("gpio_start_blink"), { { c_channel, first }, { c_interval, 100 } });
    start(QStringLiteral("gpio_start_blink"), { { c_channel, second }, { c_interval, 100 } });
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), QByteArray("1"), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(19, c_fileName), QByteArray("1"), StationTest::c_eventuallyMs);

    // Waiting for the end of the stop order matters: the marks written next would otherwise be
    // overwritten by a blink not yet stopped.
    const auto stop = all ? run(QStringLiteral("gpio_stop_all"), {})
                          : run(QStringLiteral("gpio_stop_blink"), { { c_channel, first } });
    QVERIFY(stop->doneOk);
    QVERIFY(m_tree->write(18, c_fileName, "kept"));
    QVERIFY(m_tree->write(19, c_fileName, "kept"));

    if (!all) {
        // The other output blinks on.
        QTRY_VERIFY_WITH_TIMEOUT(m_tree->read(19, c_fileName) != "kept", StationTest::c_eventuallyMs);
    } else {
        QTest::qWait(4 * DWorkerGpio::c_tickMs);
        QCOMPARE(m_tree->read(19, c_fileName), QByteArray("kept"));
    }
    // Checked last on purpose: after a stop by channel, pin 19 has changed by now, so the worker
    // has ticked since the marks were written and pin 18 was still left alone.
    QCOMPARE(m_tree->read(18, c_fileName), QByteArray("kept"));
}

// A missing interval differs from an interval of 0: here the order succeeds and nothing is
// written, while 0 starts a blink that changes on every tick.
void TestDWorkerGpio::aBlinkWithoutIntervalDoesNotStart()
{
    QVERIFY(m_tree->addPin(18, "kept"));
    const auto blink = run(QStringLiteral("gpio_start_blink"), { { c_channel, m_tree->pinFile(18, c_fileName) } });
    QVERIFY(blink->doneOk);
    QTest::qWait(4 * DWorkerGpio::c_tickMs);
    QCOMPARE(m_tree->read(18, c_fileName), QByteArray("kept"));
}

// Zero, a negative number and the smallest positive one must behave alike.
void TestDWorkerGpio::aBlinkWithoutPositiveIntervalChangesOnEveryTick_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("0") << 0;
    QTest::newRow("-100") << -100;
    QTest::newRow("1") << 1;
}

// The file starts at "0", so the first awaited "1" is already a change made by the blink. Four
// levels in turn show that it keeps alternating and does not stop after one write.
void TestDWorkerGpio::aBlinkWithoutPositiveIntervalChangesOnEveryTick()
{
    QFETCH(int, interval);
    QVERIFY(m_tree->addPin(18, "0"));
    start(QStringLiteral("gpio_start_blink"), { { c_channel, m_tree->pinFile(18, c_fileName) }, { c_interval, interval } });
    // Each tick flips the level: high, low, high…
    for (const QByteArray &level : { QByteArray("1"), QByteArray("0"), QByteArray("1"), QByteArray("0") })
        QTRY_COMPARE_WITH_TIMEOUT(m_tree->read(18, c_fileName), level, StationTest::c_eventuallyMs);
}

// Stopping is harmless when no blink runs, with a channel or without one: both orders end well,
// and the text in the file, which is no level, stays as it was.
void TestDWorkerGpio::stoppingABlinkThatDoesNotRunChangesNothing()
{
    QVERIFY(m_tree->addPin(18, "kept"));
    QVERIFY(run(QStringLiteral("gpio_stop_blink"), { { c_channel, m_tree->pinFile(18, c_fileName) } })->doneOk);
    QVERIFY(run(QStringLiteral("gpio_stop_blink"), {})->doneOk);
    QCOMPARE(m_tree->read(18, c_fileName), QByteArray("kept"));
}

// The ticks and the reports are delivered by an event loop, so an application object is needed.
QTEST_MAIN(TestDWorkerGpio)
#include "tst_d_worker_gpio.moc"
