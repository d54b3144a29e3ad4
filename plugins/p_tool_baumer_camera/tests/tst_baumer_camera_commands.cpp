/*
 * Plays command exchanges against the loaded tool and checks the instructions sent, the results,
 * the lock and the log. Most tests share the tool added by initTestCase(); init() joins the bus
 * for it and clears the recorded instructions, so positions in sent() start at 0, and cleanup()
 * waits until its orders are closed. The lock belongs to the tool and not to a test, so the tests
 * that release the shared tool leave it locked again.
 */
#include <camera_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/open_orders.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace CameraToolTest;
using StationTest::LogCapture;

namespace {

// Must equal the identifier in PToolBaumerCamera::pluginIdentity, as the identity test compares
// the two.
const QUuid c_pluginId(QStringLiteral("{400dd08f-bea1-4e62-8f39-5e3add3e5b45}"));
// The start of the line logged by DCmdSetProgram::takes(); the two texts have to be changed
// together.
const QString c_mismatch = QStringLiteral("[Verisens camera] ERROR: cannot select program: ");
// The start of the line logged by DCmdGetProgram::programOf(), tied to it in the same way.
const QString c_getProgramFailed = QStringLiteral("ERROR: Baumer camera 'getProgram' failed: ");

} // namespace

/*
 * The Baumer camera tool loaded from its built file by the real plug-in
 * manager, above a scripted device on the real bus: the test plays the
 * tightening step and, frame by frame, the VeriSens sensor behind the TCP
 * driver.
 */
class TestBaumerCameraCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theToolHasItsIdentityAndCommands();
    // Qt Test calls the slot ending in "_data" first and then runs the test once for each row,
    // with init() and cleanup() around each run.
    void setProgramSendsTheJobInHexadecimal_data();
    void setProgramSendsTheJobInHexadecimal();
    void setProgramIsConfirmedByTheActiveTask_data();
    void setProgramIsConfirmedByTheActiveTask();
    void getProgramReadsTheActiveTask_data();
    void getProgramReadsTheActiveTask();
    void aLastReplyIsNoAnswer();

    void initInstallsTheKeepAliveThenStartsTheSensor();
    void aRefusedModeEndsTheInit();
    void initKeepsAnExistingLock();
    void theLockCycle();

    void judgementsWhileReleased();
    void stoppingTheListeningStopsThePolling();
    void withoutDeviceNothingWaits();

private:
    //! Runs "init" to its end on the tool the bench addresses, each exchange answered.
    QVariantMap initialise(const QString &modeAnswer = QStringLiteral("OK"));

    // One bench serves the whole run, so tools added to it stay for later tests.
    Bench m_bench { QStringLiteral("plgn_tool_baumer_camera"), c_pluginId };
    // A test that needs a tool without a lock, or without a device, adds its own instead of using
    // this one.
    QUuid m_tool;
};

// When a check fails here, Qt Test runs none of the test functions, so they can rely on a valid
// m_tool.
void TestBaumerCameraCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "VeriSens 1" } });
    QVERIFY(!m_tool.isNull());
}

void TestBaumerCameraCommands::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    // Without this, sent().first() could be an instruction left over from the test before.
    m_bench.clearSent();
}

// An order still open could send frames or receive replies during the next test, so the tool has
// to be idle first.
void TestBaumerCameraCommands::cleanup()
{
    QVERIFY(StationTest::waitUntil([&] { return StationTest::openOrders(m_bench.instance(m_tool)).isEmpty(); }));
}

// Answers the instructions of "init" in the order they must come. A null modeAnswer plays the
// driver refusing "SMMR", after which no "SMDP" is expected. An instruction that is missing or out
// of order ends the helper with an empty map, which holds no "doneOk".
QVariantMap TestBaumerCameraCommands::initialise(const QString &modeAnswer)
{
    // Positions are counted from what is already recorded: with 2 instructions before, the
    // keep-alive is at 2, "SMMR" at 3 and "SMDP" at 4.
    const int before = m_bench.sent().size();
    const auto exchange = m_bench.send(QStringLiteral("init"), {});
    if (!m_bench.waitForSent(before + 1))
        return {};
    m_bench.answer(m_bench.sent().at(before), driverAnswer(QStringLiteral("RS00850001")));
    if (!m_bench.nextIsFrame(before + 1, QStringLiteral("SMMR")))
        return {};
    // The refusal is the driver's "doneOk" false, since the command does not read the sensor's
    // text and no wording of it would count as a refusal.
    if (modeAnswer.isNull())
        m_bench.answer(m_bench.sent().at(before + 1), { { "results", QVariantMap { { "doneOk", false } } } });
    else
        m_bench.answerFrame(before + 1, modeAnswer);
    if (!modeAnswer.isNull()) {
        if (!m_bench.nextIsFrame(before + 2, QStringLiteral("SMDP")))
            return {};
        m_bench.answerFrame(before + 2, QStringLiteral("OK"));
    }
    return Bench::resultOf(exchange);
}

void TestBaumerCameraCommands::theToolHasItsIdentityAndCommands()
{
    const QVariantMap identity = m_bench.identity(m_tool);
    QCOMPARE(identity.value("pluginUuid").toUuid(), c_pluginId);
    QCOMPARE(identity.value("pluginName"), QVariant("Plugin Tool Baumer Camera"));
    QCOMPARE(identity.value("pluginType").toInt(), int(IPlugin::Tool));
    QCOMPARE(identity.value("pluginVersion").toULongLong(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(identity.value("subType"), QVariant("positioning"));
    QCOMPARE(identity.value("toolType"), QVariant(7));
    QCOMPARE(identity.value("typeName"), QVariant("positioning"));
    // Listed in alphabetical order, because commandNames() is compared as it comes.
    // "stopListening" is absent: it is the stop of "startListening" and no command of its own.
    const QStringList commands { "getDirection", "getProgram", "init", "setProgram", "startListening",
        "startTightening", "stopTightening" };
    QCOMPARE(m_bench.instance(m_tool)->commandNames(), commands);
    QStringList published = identity.value("commands").toStringList();
    // The published list is sorted first, so the check does not depend on the order in which it is
    // published.
    published.sort();
    QCOMPARE(published, commands);
    QVERIFY(m_bench.refusesAsUnknown(m_tool, QStringLiteral("getPresetInfo")));
}

void TestBaumerCameraCommands::setProgramSendsTheJobInHexadecimal_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("frame");

    // 300 is 1 × 256 + 2 × 16 + 12, hence "012C". The rows 0 and 65535 are the two ends of what
    // four digits can hold.
    QTest::newRow("10") << 10 << "SJ000A";
    QTest::newRow("300") << 300 << "SJ012C";
    QTest::newRow("0") << 0 << "SJ0000";
    QTest::newRow("65535") << 65535 << "SJFFFF";
}

void TestBaumerCameraCommands::setProgramSendsTheJobInHexadecimal()
{
    QFETCH(int, program);
    QFETCH(QString, frame);
    // The digits after "SJ" are reused as the active task, so the sensor confirms the very job
    // asked for: "SJ012C" is answered with "RS0085012C".
    const QString task = frame.mid(2);
    const QVariantMap result = m_bench.exchangeFrame(
        QStringLiteral("setProgram"), { { "program", program } }, frame, QStringLiteral("RS0085") + task);
    QCOMPARE(result.value("doneOk"), QVariant(true));
    QCOMPARE(m_bench.sent().first().replyTimeout, 4000);
}

void TestBaumerCameraCommands::setProgramIsConfirmedByTheActiveTask_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("doneOk");
    // The task that the mismatch line must name, or -1 when no such line may be logged.
    QTest::addColumn<int>("current");

    QTest::newRow("task 3 for 3") << 3 << "RS00850003" << true << -1;
    QTest::newRow("task 3 for 4") << 4 << "RS00850003" << false << 3;
    QTest::newRow("no status, for 4") << 4 << "OK" << false << 0;
    // The unreadable answer counts as task 0, which equals the job asked for, so nothing is
    // logged. Only the error in the status keeps "doneOk" false here.
    QTest::newRow("no status, for 0") << 0 << "OK" << false << -1;
    // This answer has the right prefix and length, so it gets past the first check of the reader
    // and fails on the task digits.
    QTest::newRow("unreadable task") << 7 << "RS0085ZZZZ" << false << 0;
}

void TestBaumerCameraCommands::setProgramIsConfirmedByTheActiveTask()
{
    QFETCH(int, program);
    QFETCH(QString, answer);
    QFETCH(bool, doneOk);
    QFETCH(int, current);
    // Created before the exchange, so that it is already listening when takes() logs.
    LogCapture log;
    // The expected frame is built here without the command's own code: job 4 gives "SJ0004".
    const QVariantMap result = m_bench.exchangeFrame(QStringLiteral("setProgram"), { { "program", program } },
        QStringLiteral("SJ%1").arg(program, 4, 16, QLatin1Char('0')).toUpper(), answer);
    QCOMPARE(result.value("doneOk"), QVariant(doneOk));
    const QList<LogCapture::Line> lines = log.linesContaining(c_mismatch);
    QCOMPARE(lines.size(), current < 0 ? 0 : 1);
    if (current >= 0) {
        QCOMPARE(lines.first().type, QtInfoMsg);
        // Just the end of the line is compared, so anything the log puts in front of the message
        // does not matter.
        QVERIFY2(lines.first().text.endsWith(
                     c_mismatch + QString::number(program) + QStringLiteral(", current program: ") + QString::number(current)),
            qPrintable(lines.first().text));
    }
}

void TestBaumerCameraCommands::getProgramReadsTheActiveTask_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("prog");

    // The mode code differs between this row and the next, and has no part in the number: "000A"
    // alone gives 10.
    QTest::newRow("task 10") << "RS0089000A" << 10;
    QTest::newRow("task 0") << "RS00850000" << 0;
    QTest::newRow("unreadable task") << "RS0089ZZZZ" << -1;
    QTest::newRow("no status") << "OK" << -1;
    QTest::newRow("nothing") << "" << -1;
}

void TestBaumerCameraCommands::getProgramReadsTheActiveTask()
{
    QFETCH(QString, answer);
    QFETCH(int, prog);
    // Job 0 is a real job: an unreadable answer is -1, and said so.
    QCOMPARE(m_bench.differsFromProgram(QStringLiteral("GS"), answer, prog, c_getProgramFailed), QString());
}

void TestBaumerCameraCommands::aLastReplyIsNoAnswer()
{
    // A reply marked as an order's last one brings no answer of the sensor's: nothing is stored from it.
    for (const QString command : { QStringLiteral("getProgram"), QStringLiteral("setProgram") }) {
        // init() cleared the list just once for this test, so the second command needs its own
        // clearing before sent().first() is its instruction.
        m_bench.clearSent();
        const auto exchange = m_bench.send(command, { { "program", 10 } });
        QVERIFY(m_bench.waitForSent(1));
        const qulonglong order = m_bench.accept(m_bench.sent().first());
        // The answer would be a good one for both commands, as its task 10 is also the job asked
        // for. The mark "orderFinished" is what must keep it from being read.
        QVariantMap last = driverAnswer(QStringLiteral("RS0085000A"));
        last.insert("orderFinished", order);
        m_bench.reply(m_tool, order, last);
        const QVariantMap result = Bench::resultOf(exchange);
        // Had the answer been read, "getProgram" would hold "prog" and "setProgram" would have
        // "doneOk" true.
        QVERIFY2(!result.contains("prog") && result.value("doneOk") != QVariant(true),
            qPrintable(command + QVariant(result).toString()));
    }
}

void TestBaumerCameraCommands::initInstallsTheKeepAliveThenStartsTheSensor()
{
    // A new tool is needed because the creation of the lock can be seen only on a tool that has
    // none.
    const QUuid fresh = m_bench.addTool({ { "name", "VeriSens 2" } });
    QVERIFY(m_bench.joinBus(fresh));
    // With no lock yet the direction is 0; once "init" has created it locked, the same question
    // gives 1 at the end of the test.
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 0);
    m_bench.clearSent();
    QElapsedTimer clock;
    clock.start();
    const auto exchange = m_bench.send(QStringLiteral("init"), {});
    // Locked at once; the keep-alive comes a second later.
    QVERIFY(StationTest::waitUntil([&] { return m_bench.lockOf(fresh).first == QVariant(1); }));
    QVERIFY(m_bench.waitForSent(1));
    // The limit lies below the 1000 ms of the delay because a QTimer is coarse by default and may
    // fire up to five percent early, at about 950 ms.
    QVERIFY(clock.elapsed() >= 900);
    const Sent keepAlive = m_bench.sent().first();
    QCOMPARE(keepAlive.name, QStringLiteral("setKeepAliveFonction"));
    QCOMPARE(keepAlive.parameters, (QVariantMap { { "frame", "GS" } }));
    QCOMPARE(keepAlive.replyTimeout, 4000);
    // Each frame goes out only once the one before is answered.
    QVERIFY(m_bench.nothingMoreWithin(100));
    m_bench.answer(keepAlive, driverAnswer(QStringLiteral("RS00850001")));
    QVERIFY(m_bench.nextIsFrame(1, QStringLiteral("SMMR")));
    QVERIFY(m_bench.nothingMoreWithin(100));
    m_bench.answerFrame(1, QStringLiteral("whatever"));
    QVERIFY(m_bench.nextIsFrame(2, QStringLiteral("SMDP")));
    // With "SMDP" still unanswered the command must not have replied, which shows that the result
    // waits for the last frame.
    QVERIFY(exchange->replies.isEmpty());
    m_bench.answerFrame(2, QStringLiteral("whatever"));
    QCOMPARE(Bench::resultOf(exchange).value("doneOk"), QVariant(true));
    QCOMPARE(m_bench.sent().size(), 3);
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
    // cleanup() looks at m_tool alone, so this test waits for the orders of its own tool.
    QVERIFY(StationTest::waitUntil([&] { return StationTest::openOrders(m_bench.instance(fresh)).isEmpty(); }));
}

void TestBaumerCameraCommands::aRefusedModeEndsTheInit()
{
    // The null text selects the refusal in initialise().
    const QVariantMap result = initialise(QString());
    QCOMPARE(result.value("doneOk"), QVariant(false));
    // The wait gives a wrongly sent "SMDP" time to show up before the instructions are counted.
    QVERIFY(m_bench.nothingMoreWithin(100));
    // The two are the keep-alive and "SMMR".
    QCOMPARE(m_bench.sent().size(), 2);
}

void TestBaumerCameraCommands::initKeepsAnExistingLock()
{
    // The lock is set to released on purpose: a lock created anew would read 1, so finding 0
    // afterwards proves that "init" kept it.
    m_bench.setProperty(m_tool, QStringLiteral("locking"), 0);
    QCOMPARE(initialise().value("doneOk"), QVariant(true));
    QCOMPARE(m_bench.lockOf(m_tool).first, QVariant(0));
    // The shared tool is locked again for the tests that follow.
    m_bench.setProperty(m_tool, QStringLiteral("locking"), 1);
}

void TestBaumerCameraCommands::theLockCycle()
{
    const QVariantMap started = m_bench.exchangeFrame(QStringLiteral("startTightening"),
        { { "program", 10 }, { "locking", 2 } }, QStringLiteral("SJ000A"), QStringLiteral("RS0085000A"));
    QCOMPARE(started.value("lockingData").toMap(), c_unlocked);
    QCOMPARE(started.value("presetData").toMap(), QVariantMap());
    // The pair is "locking" and "presetNo": released, on job 10.
    QCOMPARE(m_bench.lockOf(m_tool), qMakePair(QVariant(0), QVariant(10)));
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 0);

    // A job the sensor does not take: no result, locked on -1.
    m_bench.clearSent();
    // Job 11 is asked for, but the sensor still reports task 000A, which is 10, so takes() refuses
    // it.
    const QVariantMap refused = m_bench.exchangeFrame(QStringLiteral("startTightening"),
        { { "program", 11 }, { "locking", 2 } }, QStringLiteral("SJ000B"), QStringLiteral("RS0085000A"));
    QVERIFY(!refused.contains("lockingData") && !refused.contains("presetData"));
    QCOMPARE(refused.value("doneOk"), QVariant(false));
    // The tool was released by the first part, so this also shows that a refused job takes the
    // release back.
    QCOMPARE(m_bench.lockOf(m_tool), qMakePair(QVariant(1), QVariant(-1)));

    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    // Stopping moves the preset from -1 to 0 and leaves the tool locked.
    QCOMPARE(m_bench.lockOf(m_tool), qMakePair(QVariant(1), QVariant(0)));
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
}

void TestBaumerCameraCommands::judgementsWhileReleased()
{
    // Receives the polling instruction from listenCamera(), so that its frame, interval and
    // time-out can be checked.
    Sent polling;
    const auto listening
        = m_bench.listenCamera(m_tool, QStringLiteral("GS"), QStringLiteral("RS0085000A"), &polling);
    QCOMPARE(polling.name, QStringLiteral("listenEventsData"));
    QCOMPARE(polling.parameters, (QVariantMap { { "frame", "GD" }, { "recurrentInterval", 500 } }));
    QCOMPARE(polling.replyTimeout, 4000);
    // Locked: read by nobody.
    m_bench.poll(QStringLiteral("RD0002P5"));
    // Apart from checking the lock, this puts a full exchange with the tool between the poll and
    // the look at the events.
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
    QVERIFY(Bench::events(*listening).isEmpty());

    // Releases the tool on job 10, which is the "presetNo" expected in the event below.
    const QVariantMap started = m_bench.exchangeFrame(QStringLiteral("startTightening"),
        { { "program", 10 }, { "locking", 2 } }, QStringLiteral("SJ000A"), QStringLiteral("RS0085000A"));
    QCOMPARE(started.value("lockingData").toMap(), c_unlocked);
    // The length 0002 covers "P5": the judgement comes first, so the counter is the text after it,
    // 5.
    m_bench.poll(QStringLiteral("RD0002P5"));
    // None of these is a judgement, and the polling goes on.
    for (const char *unreadable : { "RS00850003", "RD0004ABCD", "RD00G1P1", "rd0002P5", "RD00", "RD0000" })
        m_bench.poll(QString::fromLatin1(unreadable));
    // The length 0003 covers "12F": here the counter 12 stands before the judgement.
    m_bench.poll(QStringLiteral("RD000312F"));
    const QList<QVariantMap> events = m_bench.eventsOnce(*listening, 2);
    // Three judgements have been polled by now, but the first came while the tool was locked, so
    // two events remain.
    QCOMPARE(events.size(), 2);
    // The whole map is compared, so a key added to the event or dropped from it fails the test.
    // "toolName" is the name given in initTestCase().
    QCOMPARE(events.at(0),
        (QVariantMap { { "doneOk", true }, { "replyData", "RD0002P5" }, { "presetNo", 10 }, { "status", 1 },
            { "eventCountNo", 5 }, { "serialNumber", "" }, { "validityDate", "" }, { "toolName", "VeriSens 1" },
            { "abstract", "Status: OK" } }));
    QCOMPARE(events.at(1).value("status"), QVariant(2));
    QCOMPARE(events.at(1).value("eventCountNo"), QVariant(12));
    QCOMPARE(events.at(1).value("abstract"), QVariant("Status: NOK"));

    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    // The tool is locked again, so this judgement must not become a third event.
    m_bench.poll(QStringLiteral("RD0002P6"));
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
    QCOMPARE(Bench::events(*listening).size(), 2);
    // Listening stays open until it is stopped, and cleanup() waits for the tool's orders to
    // close.
    m_bench.endListening(listening);
}

void TestBaumerCameraCommands::stoppingTheListeningStopsThePolling()
{
    const auto listening = m_bench.listenCamera(m_tool, QStringLiteral("GS"), QStringLiteral("RS0085000A"));
    // The order must not be 0, because a missing "orderId" also reads as 0 and the comparison
    // below would then prove nothing.
    QVERIFY(m_bench.pollOrder() != 0);
    const int before = m_bench.sent().size();
    m_bench.stop(*listening);
    QVERIFY(m_bench.waitForSent(before + 1));
    const Sent stop = m_bench.sent().at(before);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The stop has to name the order of the polling, as that is how the driver is told what to
    // end.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), m_bench.pollOrder());
    QVERIFY(StationTest::waitUntil([&] { return Bench::ended(*listening); }));
    QVERIFY(listening->replies.last().contains("orderFinished"));
}

void TestBaumerCameraCommands::withoutDeviceNothingWaits()
{
    // A tool whose lower element is no device has nobody to send its frames to: it says so at once.
    const QUuid lonely = m_bench.addTool({ { "name", "VeriSens 9" } }, QStringLiteral("driver"));
    QVERIFY(!lonely.isNull());
    QVERIFY(m_bench.joinBus(lonely));
    const auto initialised = m_bench.send(QStringLiteral("init"), {});
    // This false result comes from failToStart(), reached when the keep-alive cannot be sent after
    // the start delay.
    QCOMPARE(Bench::resultOf(initialised).value("doneOk"), QVariant(false));
    QCOMPARE(m_bench.ask("getProgram", {}).value("doneOk"), QVariant(false));
    const auto listening = m_bench.send(QStringLiteral("startListening"), {}, true, 60000);
    QVERIFY(StationTest::waitUntil([&] { return !listening->replies.isEmpty(); }));
    QCOMPARE(listening->replies.last().value("doneOk"), QVariant(false));
    // None of the three commands may have reached the scripted device.
    QVERIFY(m_bench.sent().isEmpty());
    // The listening has reported its failure but is still to be stopped before its end is awaited.
    m_bench.stop(*listening);
    QVERIFY(StationTest::waitUntil([&] { return Bench::ended(*listening); }));
}

// The guiless main creates a QCoreApplication, which gives timers and queued calls an event loop
// without needing a display. The include after it brings in the moc code, needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBaumerCameraCommands)
#include "tst_baumer_camera_commands.moc"
