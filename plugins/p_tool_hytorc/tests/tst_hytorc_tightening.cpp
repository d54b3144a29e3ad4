/*
 * Runs the start, stop and preset commands of one tool against a bench that records each
 * instruction sent to the device and lets the test play the device's part. A test sends a command,
 * answers the recorded instructions by their index and then reads the last reply the step was
 * given. The next instruction of a run goes out only after the one before is answered, so answers
 * must be given in index order. Bench and tools are shared by all tests; the record of
 * instructions and the busy flags are therefore reset around each one.
 */
#include "hytorc_bench.h"

#include <wrench_tool/d_locking_timing.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace HytorcTest;
using WrenchTool::DLockingTiming;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

// These texts are compared with whole log lines, so a change of wording in the command must be
// made here too. The 10 is the number of checks that `DLockingTiming::busyCheckAttempts` declares.
const QString c_busyWarning = QStringLiteral("[HYTORC-START] Tool still busy after 10 attempts. Aborting start.");
const QString c_programWarning = QStringLiteral("[HYTORC-START] Failed to set program");
const QString c_unlockWarning = QStringLiteral("[HYTORC-START] Failed to unlock tool");
const QString c_presetLine = QStringLiteral("[HYTORC-TOOL] Failed to get preset info from device");

// A start hands this map on untouched: the torque stays 10000 and the angle stays the text "0".
// Only "getPresetInfo" scales and renames the values.
const QVariantMap c_preset { { "torque", 10000 }, { "targetAngle", "0" }, { "name", "Flange" }, { "unit", "N.m" } };
const QVariantMap c_programSet { { "cmd_success", true }, { "presetData", c_preset } };
// An answer to "setLock" needs both keys: "doneOk" without "cmd_success" does not count as locked,
// as stopLocksTheTool() shows.
const QVariantMap c_done { { "cmd_success", true }, { "doneOk", true } };
const QVariantMap c_refused { { "cmd_success", false }, { "doneOk", false } };

// Builds the report a successful start gives; the text and the two flags go together, so one
// argument sets all three.
QVariantMap lockingData(bool locked)
{
    return { { "lockStatus", locked ? "locked" : "unlocked" }, { "fasteningLocked", locked },
        { "looseningLocked", locked } };
}

} // namespace

/*
 * The HYTORC tool's "startTightening", "stopTightening" and
 * "getPresetInfo": what goes to the device and what the step is told, the
 * busy guard that keeps the program and lock exchanges of one tool apart,
 * and the preset as the actions editor shows it.
 */
class TestHytorcTightening : public QObject
{
    Q_OBJECT

private:
    //! Sends \a command and waits until the device has \a instructions instructions in all.
    QSharedPointer<Exchange> start(const QString &command, const QVariantMap &parameters, int instructions = 1);
    //! Answers the device's instruction \a index (counted from 0) with \a answer.
    void answer(int index, const QVariantMap &answer);
    // Waits for the exchange to end and gives its last reply, or an empty map when there was none.
    // Tests that check for a missing key therefore also compare "doneOk" or the log, where the
    // command gives one.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange);
    //! The lines that carry \a text, each as it was written.
    static QStringList linesWith(const LogCapture &log, const QString &text);

    // One bench serves every test, so a run left unanswered would go on into the next one. Tests
    // that look only at the first instruction of a start refuse it and wait for the end.
    Bench m_bench;
    QUuid m_tool;
    QUuid m_otherTool;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startSelectsTheProgramThenUnlocks();
    void theLockingReportFollowsTheLockingAsked_data();
    void theLockingReportFollowsTheLockingAsked();
    void aProgramWithoutPresetGivesAnEmptyPreset();
    void aRefusedProgramLeavesTheToolLocked_data();
    void aRefusedProgramLeavesTheToolLocked();
    void aRefusedUnlockIsNoStart();
    void anExchangeLostOnTheBusReleasesTheTool_data();
    void anExchangeLostOnTheBusReleasesTheTool();

    void stopLocksTheTool_data();
    void stopLocksTheTool();
    void aStopLostOnTheBusReleasesTheTool();

    void theWaitDefaultsToTenChecksHalfASecondApart();
    void aStartWaitsForTheStopBeforeIt();
    void aRunGivesUpOnAToolThatStaysBusy_data();
    void aRunGivesUpOnAToolThatStaysBusy();
    void toolsNeverWaitForEachOther();

    void presetInfoShowsWholeUnits_data();
    void presetInfoShowsWholeUnits();
    void aPresetTheDeviceCannotGiveIsNoResult_data();
    void aPresetTheDeviceCannotGiveIsNoResult();
    void presetInfoWithoutProgramAsksForNone();
};

QSharedPointer<Exchange> TestHytorcTightening::start(
    const QString &command, const QVariantMap &parameters, int instructions)
{
    // waitForSent() takes a total, not an increase. With one instruction already recorded, a
    // command expected to send one more has to wait for 1 + 1 = 2.
    const int before = m_bench.sent().size();
    const auto exchange = m_bench.send(command, parameters);
    // With 0 the caller expects nothing to go out yet, because the tool is busy, and gets the
    // exchange back at once.
    if (instructions > 0)
        m_bench.waitForSent(before + instructions);
    return exchange;
}

void TestHytorcTightening::answer(int index, const QVariantMap &answer)
{
    // The instruction may not be out yet: the unlock, index 1, is sent only after the answer to
    // index 0 has been handled. Waiting for index + 1 instructions makes the access below valid.
    QVERIFY(m_bench.waitForSent(index + 1));
    m_bench.answer(m_bench.sent().at(index), answer);
}

QVariantMap TestHytorcTightening::resultOf(const QSharedPointer<Exchange> &exchange)
{
    StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs);
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

// Comparing the returned list checks number, order and full text of the lines in one go; an empty
// list means that nothing was logged.
QStringList TestHytorcTightening::linesWith(const LogCapture &log, const QString &text)
{
    QStringList lines;
    for (const LogCapture::Line &line : log.linesContaining(text))
        lines.append(line.text);
    return lines;
}

void TestHytorcTightening::initTestCase()
{
    // Read before any test shortens it.
    QCOMPARE(DLockingTiming::busyCheckInterval.ms(), 500);
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "HT-1" } });
    QVERIFY(!m_tool.isNull());
    m_otherTool = m_bench.addTool({ { "name", "HT-2" } });
    QVERIFY(!m_otherTool.isNull());
    // Only the first tool joins the bus. The second is there for its busy flag alone and is never
    // sent a command.
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestHytorcTightening::init()
{
    // Instructions recorded by an earlier test would shift the indexes that answer() and the
    // checks count from 0.
    m_bench.clearSent();
}

void TestHytorcTightening::cleanup()
{
    // A test may raise a flag that no run will lower, and a check that fails half way can leave
    // one up. The next start would then spend its checks waiting and give up.
    m_bench.setLockingBusy(m_tool, false);
    m_bench.setLockingBusy(m_otherTool, false);
}

void TestHytorcTightening::startSelectsTheProgramThenUnlocks()
{
    const auto exchange = start("startTightening", { { "program", 5 }, { "locking", 2 } });
    // The program is still unanswered here, so 50 ms of silence show that the unlock is held back
    // until the device has taken the program.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 1);
    const Sent program = m_bench.sent().at(0);
    // The tool's own command: the program goes by "progId", with no spindle.
    QCOMPARE(program.name, QStringLiteral("setProgram"));
    QCOMPARE(program.parameters, (QVariantMap { { "progId", 5 } }));
    // This is the limit when the step gives no "replyTimeout";
    // anExchangeLostOnTheBusReleasesTheTool() covers the other case.
    QCOMPARE(program.replyTimeout, 3000);
    QVERIFY(m_bench.lockingBusy(m_tool));

    answer(0, c_programSet);
    QVERIFY(m_bench.waitForSent(2));
    const Sent unlock = m_bench.sent().at(1);
    QCOMPARE(unlock.name, QStringLiteral("setLock"));
    QCOMPARE(unlock.parameters, (QVariantMap { { "lock", false } }));
    // QVariant compares numbers and booleans by value, so the map comparison above would also
    // accept 0 for false. The type is checked by itself to make sure that a real boolean goes to
    // the device.
    QCOMPARE(unlock.parameters.value("lock").userType(), int(QMetaType::Bool));
    QCOMPARE(unlock.replyTimeout, 3000);
    QVERIFY(exchange->replies.isEmpty());
    // The exchange with the wrench is not over before the unlock is answered.
    QVERIFY(m_bench.lockingBusy(m_tool));

    answer(1, c_done);
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(exchange->replies.size(), 1);
    QCOMPARE(result.value("presetData").toMap(), c_preset);
    QCOMPARE(result.value("lockingData").toMap(), lockingData(false));
    QCOMPARE(result.value("doneOk"), QVariant(true));
    QVERIFY(!m_bench.lockingBusy(m_tool));
    QVERIFY(m_bench.nothingMoreWithin(50));
}

// Only 1, as number or as text, is reported as locked; 0, 2 and 3 are not. An invalid QVariant
// stands for a step without the parameter.
void TestHytorcTightening::theLockingReportFollowsTheLockingAsked_data()
{
    QTest::addColumn<QVariant>("locking");
    QTest::addColumn<bool>("locked");
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("3") << QVariant(3) << false;
    QTest::newRow("1 as text") << QVariant("1") << true;
    QTest::newRow("none: the declared 0") << QVariant() << false;
}

void TestHytorcTightening::theLockingReportFollowsTheLockingAsked()
{
    QFETCH(QVariant, locking);
    QFETCH(bool, locked);
    QVariantMap parameters { { "program", 2 } };
    // The key is left out rather than inserted with an invalid value, so that the command falls
    // back on its declared default.
    if (locking.isValid())
        parameters.insert("locking", locking);
    const auto exchange = start("startTightening", parameters);
    answer(0, c_programSet);
    answer(1, c_done);
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("lockingData").toMap(), lockingData(locked));
    // The wrench is freed whatever is reported.
    QCOMPARE(m_bench.sent().at(1).parameters, (QVariantMap { { "lock", false } }));
}

void TestHytorcTightening::aProgramWithoutPresetGivesAnEmptyPreset()
{
    const auto exchange = start("startTightening", { { "program", 2 } });
    answer(0, { { "cmd_success", true } });
    answer(1, c_done);
    const QVariantMap result = resultOf(exchange);
    // A missing key would also read as an empty map, so the comparison below cannot tell the two
    // apart without this check.
    QVERIFY(result.contains("presetData"));
    QCOMPARE(result.value("presetData").toMap(), QVariantMap());
    QCOMPARE(result.value("doneOk"), QVariant(true));
}

// In both rows the instruction does go out and it is the device that refuses. A missing program is
// sent as empty text, not dropped and not turned into 0.
void TestHytorcTightening::aRefusedProgramLeavesTheToolLocked_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariant>("progId");
    QTest::newRow("outside the program list") << QVariantMap { { "program", 42 } } << QVariant(42);
    QTest::newRow("no program: the declared empty text") << QVariantMap() << QVariant(QString(""));
}

void TestHytorcTightening::aRefusedProgramLeavesTheToolLocked()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariant, progId);
    LogCapture log;
    const auto exchange = start("startTightening", parameters);
    QCOMPARE(m_bench.sent().at(0).parameters, (QVariantMap { { "progId", progId } }));
    // The refusal carries a preset on purpose: "cmd_success" decides, and a preset that comes with
    // a failure must not reach the step.
    answer(0, { { "cmd_success", false }, { "presetData", c_preset } });
    const QVariantMap result = resultOf(exchange);
    // The step must not take the wrench as free.
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QVERIFY(!result.contains("lockingData"));
    QVERIFY(!result.contains("presetData"));
    QCOMPARE(linesWith(log, "[HYTORC-START]"), QStringList { c_programWarning });
    // An unlock would follow the program's answer, so the silence is checked after the result has
    // arrived. A wrench unlocked here could be run with the wrong program.
    QVERIFY(m_bench.nothingMoreWithin(100));
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(!m_bench.lockingBusy(m_tool));
}

// The program was accepted and its preset received, yet the result carries neither preset nor
// locking report: a start counts only as a whole, and the one warning names the unlock as the part
// that failed.
void TestHytorcTightening::aRefusedUnlockIsNoStart()
{
    LogCapture log;
    const auto exchange = start("startTightening", { { "program", 2 } });
    answer(0, c_programSet);
    answer(1, c_refused);
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QVERIFY(!result.contains("lockingData"));
    QVERIFY(!result.contains("presetData"));
    QCOMPARE(linesWith(log, "[HYTORC-START]"), QStringList { c_unlockWarning });
    QVERIFY(!m_bench.lockingBusy(m_tool));
}

// "failing" is the index of the lost instruction and also the number of instructions answered
// before it: 0 loses the program, 1 answers the program and loses the unlock.
void TestHytorcTightening::anExchangeLostOnTheBusReleasesTheTool_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("silent");
    QTest::newRow("program, silence") << 0 << true;
    QTest::newRow("program, bus error") << 0 << false;
    QTest::newRow("unlock, silence") << 1 << true;
    QTest::newRow("unlock, bus error") << 1 << false;
}

void TestHytorcTightening::anExchangeLostOnTheBusReleasesTheTool()
{
    QFETCH(int, failing);
    QFETCH(bool, silent);
    // The run's own reply time-out bounds each exchange to 0.9 of it.
    const auto exchange = start("startTightening", { { "program", 2 }, { "replyTimeout", 1000 } });
    if (failing == 1)
        answer(0, c_programSet);
    QVERIFY(m_bench.waitForSent(failing + 1));
    const Sent lost = m_bench.sent().at(failing);
    // 0.9 of 1000 is 900. The unlock gets the full 900 as well, not what the program exchange left
    // over, since both rows of "failing" pass through this check.
    QCOMPARE(lost.replyTimeout, 900);
    // In the silent case no answer follows, so only the 900 ms limit can end the exchange; the bus
    // error ends it through an error reply to the same message id.
    if (silent)
        m_bench.accept(lost);
    else
        m_bench.device().error(m_tool, lost.message.id, int(IMessenger::CeUnknownCommand));
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QVERIFY(!result.contains("lockingData"));
    QVERIFY(!m_bench.lockingBusy(m_tool));

    // The next start is not kept waiting.
    m_bench.clearSent();
    const auto next = start("startTightening", { { "program", 3 } });
    QCOMPARE(m_bench.sent().size(), 1);
    QCOMPARE(m_bench.sent().at(0).name, QStringLiteral("setProgram"));
    answer(0, c_programSet);
    answer(1, c_done);
    QCOMPARE(resultOf(next).value("doneOk"), QVariant(true));
}

// The last row has "doneOk" but no "cmd_success" and must count as not locked: a missing success
// is a failure.
void TestHytorcTightening::stopLocksTheTool_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << c_done << true;
    QTest::newRow("refused") << c_refused << false;
    QTest::newRow("done without success") << QVariantMap { { "doneOk", true } } << false;
}

void TestHytorcTightening::stopLocksTheTool()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, locked);
    LogCapture log;
    const auto exchange = start("stopTightening", {});
    const Sent lock = m_bench.sent().at(0);
    QCOMPARE(lock.name, QStringLiteral("setLock"));
    QCOMPARE(lock.parameters, (QVariantMap { { "lock", true } }));
    QCOMPARE(lock.replyTimeout, 3000);
    QVERIFY(m_bench.lockingBusy(m_tool));
    // The fetched variable hides the method of the same name, hence the explicit `this`.
    this->answer(0, answer);
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(locked));
    // The step is told "locked" only for a wrench that is.
    QCOMPARE(result.value("lockStatus"), locked ? QVariant("locked") : QVariant());
    // A refused stop shows only in its result. Unlike a start, it writes no line to the log, in
    // any of the three rows.
    QCOMPARE(log.count("HYTORC"), 0);
    QVERIFY(!m_bench.lockingBusy(m_tool));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 1);
}

void TestHytorcTightening::aStopLostOnTheBusReleasesTheTool()
{
    const auto exchange = start("stopTightening", { { "replyTimeout", 1000 } });
    m_bench.accept(m_bench.sent().at(0));
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    QVERIFY(!result.contains("lockStatus"));
    QVERIFY(!m_bench.lockingBusy(m_tool));
    const auto next = start("startTightening", { { "program", 3 } });
    // The record was not cleared after the stop, so its "setLock" is still index 0 and the new
    // start begins at index 1.
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("setProgram"));
    answer(1, c_refused);
    resultOf(next);
}

void TestHytorcTightening::theWaitDefaultsToTenChecksHalfASecondApart()
{
    QCOMPARE(DLockingTiming::busyCheckInterval.ms(), 500);
    QCOMPARE(DLockingTiming::busyCheckAttempts.count(), 10);
    {
        // The override lasts as long as this object. The braces end it before the last check,
        // which shows that the default comes back and that a shortened wait cannot leak into later
        // tests.
        const StationTimings::Override shortChecks { { DLockingTiming::busyCheckInterval, 20 } };
        QCOMPARE(DLockingTiming::busyCheckInterval.ms(), 20);
    }
    QCOMPARE(DLockingTiming::busyCheckInterval.ms(), 500);
}

void TestHytorcTightening::aStartWaitsForTheStopBeforeIt()
{
    // Long enough that the start cannot give up while the test looks on.
    const StationTimings::Override longChecks { { DLockingTiming::busyCheckInterval, 1000 } };
    // start() returns only when the lock has gone out, so the stop already holds the tool when the
    // second command arrives. Sent together, the order would not be certain.
    const auto stop = start("stopTightening", {});
    const auto tightening = start("startTightening", { { "program", 4 } }, 0);
    // The start found the tool busy: nothing goes down while the lock is under way.
    QVERIFY(m_bench.nothingMoreWithin(150));
    QCOMPARE(m_bench.sent().size(), 1);

    answer(0, c_done);
    QCOMPARE(resultOf(stop).value("lockStatus"), QVariant("locked"));
    // The start notices the freed tool at its next check, which can be up to 1000 ms away, so its
    // program has to be waited for.
    QVERIFY(m_bench.waitForSent(2));
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("setProgram"));
    QCOMPARE(m_bench.sent().at(1).parameters, (QVariantMap { { "progId", 4 } }));
    answer(1, c_programSet);
    // Index 0 is the stop's lock, 1 the program and 2 the unlock, all in one record because the
    // two runs share the device.
    answer(2, c_done);
    QCOMPARE(resultOf(tightening).value("doneOk"), QVariant(true));
}

// Both commands give up on a busy tool, but only the start says so in the log; the stop is
// expected to stay silent.
void TestHytorcTightening::aRunGivesUpOnAToolThatStaysBusy_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("start") << "startTightening" << QStringList { c_busyWarning };
    QTest::newRow("stop") << "stopTightening" << QStringList();
}

void TestHytorcTightening::aRunGivesUpOnAToolThatStaysBusy()
{
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    // Ten checks of 30 ms take about 300 ms instead of the 5 seconds of the default interval. The
    // lower bound used below is 9 * 30 = 270 ms.
    constexpr int interval = 30;
    const StationTimings::Override shortChecks { { DLockingTiming::busyCheckInterval, interval } };
    // Raised by the test itself, so no run will ever lower it and the command must use up all its
    // checks.
    m_bench.setLockingBusy(m_tool, true);
    LogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto exchange = start(command, { { "program", 4 } }, 0);
    const QVariantMap result = resultOf(exchange);
    // Ten timed checks, whatever the machine's speed; timers may fire a little early.
    QVERIFY2(elapsed.elapsed() >= 9 * interval, qPrintable(QString::number(elapsed.elapsed())));
    // Nothing was sent, so the run says at once that the tool was never reached.
    QCOMPARE(result.value("doneOk"), QVariant(false));
    // Each command has its own report key, "lockingData" for the start and "lockStatus" for the
    // stop. Neither may appear, whichever row is running.
    QVERIFY(!result.contains("lockingData"));
    QVERIFY(!result.contains("lockStatus"));
    QCOMPARE(linesWith(log, "HYTORC"), lines);
    for (const LogCapture::Line &line : log.linesContaining("HYTORC"))
        QCOMPARE(line.type, QtWarningMsg);
    QCOMPARE(m_bench.sent().size(), 0);
    // The flag was not this run's to lower.
    QVERIFY(m_bench.lockingBusy(m_tool));
}

void TestHytorcTightening::toolsNeverWaitForEachOther()
{
    // The flag belongs to one tool: with the other one busy, this start must send its program at
    // once, and it must leave that flag as it was.
    m_bench.setLockingBusy(m_otherTool, true);
    const auto exchange = start("startTightening", { { "program", 2 } });
    QCOMPARE(m_bench.sent().size(), 1);
    QCOMPARE(m_bench.sent().at(0).name, QStringLiteral("setProgram"));
    QCOMPARE(m_bench.sent().at(0).message.src, m_tool);
    answer(0, c_refused);
    resultOf(exchange);
    QVERIFY(m_bench.lockingBusy(m_otherTool));
}

// The torque is divided by 100 and cut toward zero: 1250 and 1299 both give 12, and -1250 gives
// -12 where rounding down would give -13. A preset without torque shows 0, one without angle shows
// no angle, and an empty preset stays empty rather than showing a torque of 0. The name is not
// shown.
void TestHytorcTightening::presetInfoShowsWholeUnits_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariantMap>("shown");
    QTest::newRow("torque and angle")
        << QVariantMap { { "torque", 1250 }, { "targetAngle", 30 }, { "name", "P3" } }
        << QVariantMap { { "GetPresetInfo_Target_torque", 12 }, { "GetPresetInfo_Target_Angle", 30 } };
    QTest::newRow("torque truncated") << QVariantMap { { "torque", 1299 } }
                                      << QVariantMap { { "GetPresetInfo_Target_torque", 12 } };
    QTest::newRow("negative torque toward zero")
        << QVariantMap { { "torque", -1250 } } << QVariantMap { { "GetPresetInfo_Target_torque", -12 } };
    QTest::newRow("no torque") << QVariantMap { { "targetAngle", 45 } }
                               << QVariantMap { { "GetPresetInfo_Target_torque", 0 }, { "GetPresetInfo_Target_Angle", 45 } };
    QTest::newRow("empty preset") << QVariantMap() << QVariantMap();
}

void TestHytorcTightening::presetInfoShowsWholeUnits()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QVariantMap, shown);
    // The step's parameter is "prog", not "program" as for a start, but the device gets it as
    // "progId" all the same. The reply limit is 4000 here, against 3000 for program and lock.
    const auto exchange = start("getPresetInfo", { { "prog", 3 } });
    const Sent request = m_bench.sent().at(0);
    QCOMPARE(request.name, QStringLiteral("getPresetData"));
    QCOMPARE(request.parameters, (QVariantMap { { "progId", 3 } }));
    QCOMPARE(request.replyTimeout, 4000);
    answer(0, { { "cmd_success", true }, { "presetData", preset } });
    const QVariantMap result = resultOf(exchange);
    QVERIFY(result.contains("presetData"));
    QCOMPARE(result.value("presetData").toMap(), shown);
    // The command ends as soon as the preset is shown.
    QVERIFY(m_bench.nothingMoreWithin(50));
}

// A success without "presetData" is a failure here, whereas a start takes the same answer and
// reports an empty preset.
void TestHytorcTightening::aPresetTheDeviceCannotGiveIsNoResult_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::newRow("no success") << QVariantMap { { "cmd_success", false }, { "presetData", QVariantMap() } };
    QTest::newRow("success without preset") << QVariantMap { { "cmd_success", true } };
}

void TestHytorcTightening::aPresetTheDeviceCannotGiveIsNoResult()
{
    QFETCH(QVariantMap, answer);
    LogCapture log;
    const auto exchange = start("getPresetInfo", { { "prog", 9 } });
    this->answer(0, answer);
    const QVariantMap result = resultOf(exchange);
    QVERIFY(!result.contains("presetData"));
    const QList<LogCapture::Line> lines = log.linesContaining(c_presetLine);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // The captured text holds more than the message, among other things the source file, so the
    // exact comparison uses message() and the file name is looked for in the text.
    QCOMPARE(lines.first().message(), c_presetLine);
    QVERIFY(lines.first().text.contains(QLatin1String("d_cmd_getPresetInfo.cpp")));
}

void TestHytorcTightening::presetInfoWithoutProgramAsksForNone()
{
    const auto exchange = start("getPresetInfo", {});
    // As with a start, a missing program does not stop the command: empty text goes to the device,
    // whose refusal ends the run without a preset.
    QCOMPARE(m_bench.sent().at(0).parameters, (QVariantMap { { "progId", QString("") } }));
    answer(0, { { "cmd_success", false }, { "presetData", QVariantMap() } });
    QVERIFY(!resultOf(exchange).contains("presetData"));
}

// Timers and replies need an event loop but no window, so the test runs on a QCoreApplication. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHytorcTightening)
#include "tst_hytorc_tightening.moc"
