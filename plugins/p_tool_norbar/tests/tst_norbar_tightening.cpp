/*
 * Runs starts and stops against a bench that plays the device, and checks the instruction sent,
 * the result and the tool's "lockingBusy" flag. start() returns once the command's instruction is
 * out; the test then answers, refuses or loses it and reads the end through resultOf. For the busy
 * wait, tests raise the flag by hand, follow or lower it from a check observer and change the
 * interval with a scoped override. All tests share one tool and its flag, so cleanup removes the
 * observer and lowers the flag.
 */
#include <wrench_tool_bench.h>

#include <wrench_tool/d_locking_timing.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>

using namespace WrenchToolTest;
using StationTest::LogCapture;
using WrenchTool::DLockingTiming;

namespace {

const QUuid c_pluginId(QStringLiteral("{0b4346b0-40e8-4b15-bf9a-52189d73900e}"));
// Stops before the number of attempts, so it finds the line whatever the count was.
const QString c_freeLine = QStringLiteral("[TOOL NORBAR] Tool free after");
// Mixes a number for the torque with a text for the angle: the preset has to come back to the step
// as the device gave it.
const QVariantMap c_preset { { "unit", "N.m" }, { "torque", 2500 }, { "targetAngle", "30" }, { "progId", 5 } };

// The locking report expected from a start. One flag fills all three entries, as the wrench locks
// in both directions or in none: true gives "locked", true, true.
QVariantMap lockingData(bool locked)
{
    return { { "lockStatus", locked ? "locked" : "unlocked" }, { "fasteningLocked", locked },
        { "looseningLocked", locked } };
}

} // namespace

/*
 * The Norbar tool's "startTightening" and "stopTightening": what goes to
 * the Haitor device and what the step is told, and the busy wait that
 * keeps the program and lock exchanges of one tool apart.
 */
class TestNorbarTightening : public QObject
{
    Q_OBJECT

private:
    //! Sends \a command and waits until the device has received one instruction more.
    QSharedPointer<Exchange> start(const QString &command, const QVariantMap &parameters = {});
    bool busy() { return m_bench.property(m_tool, QStringLiteral("lockingBusy")).toBool(); }
    // Stands in for another run that holds the tool.
    void setBusy(bool busy) { m_bench.setProperty(m_tool, QStringLiteral("lockingBusy"), busy); }
    //! Lowers the tool's flag at its check \a attempt, on the tool's thread.
    static void freeAtCheck(int attempt);
    QStringList freeLines(const LogCapture &log) const;

    Bench m_bench { QStringLiteral("plgn_tool_norbar"), c_pluginId };
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startSelectsTheProgram();
    void theLockingReportFollowsTheLockingAsked_data();
    void theLockingReportFollowsTheLockingAsked();
    void aProgramWithoutPresetGivesAnEmptyPreset();
    void aRefusedExchangeIsAFailure_data();
    void aRefusedExchangeIsAFailure();
    void anExchangeLostOnTheBusReleasesTheTool_data();
    void anExchangeLostOnTheBusReleasesTheTool();
    void stopLocksTheWrench();

    void theWaitDefaultsToTenChecksHalfASecondApart();
    void aBusyToolIsWaitedFor();
    void aToolFreeAtTheLastCheckIsStillUsed();
    void aRunGivesUpOnAToolThatStaysBusy_data();
    void aRunGivesUpOnAToolThatStaysBusy();
    void aStopWaitsForTheStartBeforeIt();
};

// Counts from what was already sent, so it also serves for a second command in the same test.
// Tests whose command has to wait for a busy tool, or is expected to send nothing, call
// m_bench.send directly instead.
QSharedPointer<Exchange> TestNorbarTightening::start(const QString &command, const QVariantMap &parameters)
{
    const int before = m_bench.sent().size();
    const auto exchange = m_bench.send(command, parameters);
    m_bench.waitForSent(before + 1);
    return exchange;
}

void TestNorbarTightening::freeAtCheck(int attempt)
{
    // The observer outlives this call, so it holds the attempt by value.
    DLockingTiming::setCheckObserver([attempt](DAbstractPlugin *tool, int check) {
        // The flag is lowered in time for the very check that is being observed: freeAtCheck(3)
        // leads to "Tool free after 3 attempts".
        if (check == attempt)
            tool->setProperty(QStringLiteral("lockingBusy"), false, true);
    });
}

QStringList TestNorbarTightening::freeLines(const LogCapture &log) const
{
    QStringList lines;
    for (const LogCapture::Line &line : log.linesContaining(c_freeLine))
        lines.append(line.text);
    return lines;
}

void TestNorbarTightening::initTestCase()
{
    // Read before any test shortens it.
    QCOMPARE(DLockingTiming::busyCheckInterval.ms(), 500);
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "NB-1" } });
    QVERIFY(!m_tool.isNull());
    // Joined once for all tests, since they use this one tool.
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestNorbarTightening::init()
{
    m_bench.clearSent();
}

void TestNorbarTightening::cleanup()
{
    // The observer is set on the class, not on the bench or the tool, and would stay in place for
    // the next test.
    DLockingTiming::setCheckObserver({});
    // A test may end with the flag still up, as the one for a tool that stays busy does; the next
    // start or stop would then wait.
    setBusy(false);
}

void TestNorbarTightening::startSelectsTheProgram()
{
    // Captures from before the start, so that a wait line written at any moment of the run would
    // be seen.
    LogCapture log;
    const auto exchange = start("startTightening", { { "program", 5 }, { "locking", 0 } });
    const Sent program = m_bench.sent().at(0);
    QCOMPARE(program.name, QStringLiteral("setProgram"));
    QCOMPARE(program.parameters, (QVariantMap { { "progId", 5 } }));
    QCOMPARE(program.replyTimeout, 3000);
    // The flag must be up as long as the device has not answered.
    QVERIFY(busy());

    m_bench.answer(program, { { "cmd_success", true }, { "presetData", c_preset } });
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("presetData").toMap(), c_preset);
    QCOMPARE(result.value("lockingData").toMap(), lockingData(false));
    QCOMPARE(result.value("doneOk"), QVariant(true));
    // Can be read straight after the result, because the command lowers the flag before it
    // reports.
    QVERIFY(!busy());
    // No lock instruction: what the device does to the wrench's lock is its own.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 1);
    // The tool was free from the beginning, and such a start writes no line about waiting.
    QVERIFY(!log.contains(c_freeLine));
}

void TestNorbarTightening::theLockingReportFollowsTheLockingAsked_data()
{
    QTest::addColumn<QVariant>("locking");
    QTest::addColumn<bool>("locked");
    QTest::newRow("0") << QVariant(0) << false;
    // Of the values tried, 1 alone is reported as locked; 2 and 3 give the same report as 0.
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("3") << QVariant(3) << false;
    // An invalid value leaves the parameter out altogether, so the command's declared default 0
    // applies.
    QTest::newRow("none") << QVariant() << false;
}

void TestNorbarTightening::theLockingReportFollowsTheLockingAsked()
{
    QFETCH(QVariant, locking);
    QFETCH(bool, locked);
    QVariantMap parameters { { "program", 2 } };
    if (locking.isValid())
        parameters.insert("locking", locking);
    const auto exchange = start("startTightening", parameters);
    m_bench.answer(m_bench.sent().at(0), { { "cmd_success", true }, { "presetData", c_preset } });
    QCOMPARE(Bench::resultOf(exchange).value("lockingData").toMap(), lockingData(locked));
}

void TestNorbarTightening::aProgramWithoutPresetGivesAnEmptyPreset()
{
    const auto exchange = start("startTightening", { { "program", 2 } });
    m_bench.answer(m_bench.sent().at(0), { { "cmd_success", true } });
    const QVariantMap result = Bench::resultOf(exchange);
    // Checked apart, because value() on a missing key would give an empty map too and the next
    // comparison would pass.
    QVERIFY(result.contains("presetData"));
    QCOMPARE(result.value("presetData").toMap(), QVariantMap());
    QCOMPARE(result.value("lockingData").toMap(), lockingData(false));
}

void TestNorbarTightening::aRefusedExchangeIsAFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("answer");
    QTest::newRow("program refused") << "startTightening" << QVariantMap { { "cmd_success", false } };
    // A preset without "cmd_success" is no confirmation: the missing entry reads as false.
    QTest::newRow("program without success") << "startTightening" << QVariantMap { { "presetData", c_preset } };
    QTest::newRow("lock refused") << "stopTightening" << QVariantMap { { "cmd_success", false } };
}

void TestNorbarTightening::aRefusedExchangeIsAFailure()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, answer);
    const auto exchange = start(command, { { "program", 9 } });
    // The same body serves both commands, so the checks below look for the success entries of
    // either one.
    m_bench.answer(m_bench.sent().at(0), answer);
    // The step sees a failure, never a program set or a wrench locked.
    const QVariantMap result = Bench::resultOf(exchange);
    // A failure is told once, with no second reply after it.
    QCOMPARE(exchange->replies.size(), 1);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QVERIFY(!result.contains("lockingData"));
    QVERIFY(!result.contains("lockStatus"));
    QVERIFY(!busy());
    // The flag is down: the next run does not wait.
    const auto next = start("stopTightening");
    // The next stop reaches the device without anyone lowering the flag by hand, which shows that
    // the refused run let the tool go.
    QCOMPARE(m_bench.sent().size(), 2);
    m_bench.answer(m_bench.sent().at(1), { { "cmd_success", true } });
    QCOMPARE(Bench::resultOf(next).value("lockStatus"), QVariant("locked"));
}

void TestNorbarTightening::anExchangeLostOnTheBusReleasesTheTool_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("silent");
    // "silent" true means the device takes the instruction and then says nothing; false means the
    // bus returns an error for it.
    QTest::newRow("program, silence") << "startTightening" << true;
    QTest::newRow("program, bus error") << "startTightening" << false;
    QTest::newRow("lock, silence") << "stopTightening" << true;
}

void TestNorbarTightening::anExchangeLostOnTheBusReleasesTheTool()
{
    QFETCH(QString, command);
    QFETCH(bool, silent);
    const auto exchange = start(command, { { "program", 2 }, { "replyTimeout", 1000 } });
    const Sent lost = m_bench.sent().at(0);
    // The run's own limit of 1000 ms takes the place of the usual 3000 ms, less a margin of 100:
    // the instruction gets 900 and so expires before the run does.
    QCOMPARE(lost.replyTimeout, 900);
    // Accepting without answering leaves the timeout as the one thing that can end the exchange.
    if (silent)
        m_bench.accept(lost);
    else
        m_bench.device().error(m_tool, lost.message.id, int(IMessenger::CeUnknownCommand));
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(false));
    // Left raised, every later start and stop would give up.
    QVERIFY(!busy());
    // A complete second start shows that the tool can be used again, not merely that the flag
    // reads false.
    const auto next = start("startTightening", { { "program", 3 } });
    QCOMPARE(m_bench.sent().size(), 2);
    m_bench.answer(m_bench.sent().at(1), { { "cmd_success", true }, { "presetData", c_preset } });
    QCOMPARE(Bench::resultOf(next).value("doneOk"), QVariant(true));
}

void TestNorbarTightening::stopLocksTheWrench()
{
    const auto exchange = start("stopTightening");
    const Sent lock = m_bench.sent().at(0);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true } }));
    // QVariant can find a number equal to true, so the comparison above does not prove that the
    // device gets a real boolean.
    QCOMPARE(lock.parameters.value("lock").userType(), int(QMetaType::Bool));
    QCOMPARE(lock.replyTimeout, 3000);
    QVERIFY(busy());
    m_bench.answer(lock, { { "cmd_success", true } });
    const QVariantMap result = Bench::resultOf(exchange);
    // The stop reports a plain "locked" text, not the map of locking data a start gives.
    QCOMPARE(result.value("lockStatus"), QVariant("locked"));
    QCOMPARE(result.value("doneOk"), QVariant(true));
    QVERIFY(!busy());
}

void TestNorbarTightening::theWaitDefaultsToTenChecksHalfASecondApart()
{
    QCOMPARE(DLockingTiming::busyCheckInterval.ms(), 500);
    // Ten checks 500 ms apart let a run wait about 5 seconds before it gives up.
    QCOMPARE(DLockingTiming::busyCheckAttempts.count(), 10);
}

void TestNorbarTightening::aBusyToolIsWaitedFor()
{
    // The station's own interval: the checks are never closer than it.
    setBusy(true);
    // Two checks find the tool busy, the third finds it free.
    freeAtCheck(3);
    LogCapture log;
    QElapsedTimer clock;
    // Started before the command is sent, so the time measured cannot be shorter than the wait
    // itself.
    clock.start();
    const auto exchange = m_bench.send("startTightening", { { "program", 5 } });
    // Allows for the wait of 1500 ms on top of the usual margin.
    QVERIFY(m_bench.waitForSent(1, 1500 + StationTest::c_eventuallyMs));
    // The first check comes after one interval, not at once, so three checks take at least 3 x 500
    // = 1500 ms.
    QVERIFY(clock.elapsed() >= 1500);
    QCOMPARE(m_bench.sent().at(0).name, QStringLiteral("setProgram"));
    // A bare line, before the program goes out.
    QCOMPARE(freeLines(log), QStringList { QStringLiteral("[TOOL NORBAR] Tool free after 3 attempts") });
    m_bench.answer(m_bench.sent().at(0), { { "cmd_success", true }, { "presetData", c_preset } });
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(true));
}

void TestNorbarTightening::aToolFreeAtTheLastCheckIsStillUsed()
{
    // With 10 ms between checks the ten of them take about 100 ms instead of 5 seconds. The
    // override lasts until the end of the test.
    const StationTimings::Override shortChecks { { DLockingTiming::busyCheckInterval, 10 } };
    setBusy(true);
    // The limit case: the tenth check is the last one allowed, and a tool it finds free must still
    // be used, not given up.
    freeAtCheck(10);
    LogCapture log;
    const auto exchange = start("stopTightening");
    QCOMPARE(m_bench.sent().at(0).name, QStringLiteral("setLock"));
    QCOMPARE(freeLines(log), QStringList { QStringLiteral("[TOOL NORBAR] Tool free after 10 attempts") });
    m_bench.answer(m_bench.sent().at(0), { { "cmd_success", true } });
    QCOMPARE(Bench::resultOf(exchange).value("lockStatus"), QVariant("locked"));
}

void TestNorbarTightening::aRunGivesUpOnAToolThatStaysBusy_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("start") << "startTightening";
    QTest::newRow("stop") << "stopTightening";
}

void TestNorbarTightening::aRunGivesUpOnAToolThatStaysBusy()
{
    QFETCH(QString, command);
    const StationTimings::Override shortChecks { { DLockingTiming::busyCheckInterval, 10 } };
    // Atomic because the observer writes it on the tool's thread while the test reads it on its
    // own.
    std::atomic<int> checks { 0 };
    DLockingTiming::setCheckObserver([&checks](DAbstractPlugin *, int check) { checks = check; });
    setBusy(true);
    LogCapture log;
    // Sent without start(), which would wait for an instruction that is not going to come.
    const auto exchange = m_bench.send(command, { { "program", 5 } });
    // It ends at once after its tenth check, telling the step it failed.
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    // The observer stores the number of the latest check, so 10 shows that the run neither stopped
    // early nor went on.
    QCOMPARE(checks.load(), 10);
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
    // The line tells of a tool found free, so a run that gives up must not write it.
    QVERIFY(!log.contains(c_freeLine));
    // The flag another run holds is not its to lower.
    QVERIFY(busy());
}

void TestNorbarTightening::aStopWaitsForTheStartBeforeIt()
{
    // Nine intervals for the start's reply to be handled before the stop would give up.
    const StationTimings::Override longChecks { { DLockingTiming::busyCheckInterval, 1000 } };
    std::atomic<int> checks { 0 };
    DLockingTiming::setCheckObserver([&checks](DAbstractPlugin *, int check) { checks = check; });
    LogCapture log;
    // Here the flag is raised by a real start, not by setBusy. start() returns once "setProgram"
    // is out, and the flag goes up before that, so the stop is sure to find the tool busy.
    const auto starting = start("startTightening", { { "program", 5 } });
    const auto stopping = m_bench.send("stopTightening", {});
    // The stop waits while the start's exchange is open.
    QTRY_VERIFY_WITH_TIMEOUT(checks.load() >= 1, StationTest::c_eventuallyMs);
    // The stop has been checking by now, but the program selection is still the one instruction
    // sent.
    QCOMPARE(m_bench.sent().size(), 1);
    // This answer makes the start lower the flag, which the stop sees at its next check.
    m_bench.answer(m_bench.sent().at(0), { { "cmd_success", true }, { "presetData", c_preset } });
    QCOMPARE(Bench::resultOf(starting).value("doneOk"), QVariant(true));
    QVERIFY(m_bench.waitForSent(2));
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("setLock"));
    const QStringList lines = freeLines(log);
    // The one line is the stop's: the start found the tool free and wrote none.
    QCOMPARE(lines.size(), 1);
    // The number of attempts depends on when the answer is handled between two checks, so it is
    // not compared.
    QVERIFY(lines.first().startsWith(c_freeLine + QLatin1Char(' ')));
    m_bench.answer(m_bench.sent().at(1), { { "cmd_success", true } });
    QCOMPARE(Bench::resultOf(stopping).value("lockStatus"), QVariant("locked"));
}

QTEST_GUILESS_MAIN(TestNorbarTightening)
#include "tst_norbar_tightening.moc"
