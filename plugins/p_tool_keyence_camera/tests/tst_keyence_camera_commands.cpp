/*
 * Checks the camera tool from both ends: a test sends a command as the tightening step would,
 * compares the frame that the tool sends out, plays the sensor's answer and then looks at the
 * result and at the tool's lock. The listening tests first answer the "PR" frame, then play result
 * lines as replies to the polling order and count the events that come out. One bench and one tool
 * serve the whole run, so the lock of that tool lasts from test to test; tests that need a tool
 * without a lock add a new one.
 */
#include <camera_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/open_orders.h>

#include <QtTest>

using namespace CameraToolTest;
using StationTest::LogCapture;

namespace {

// The same id as in PToolKeyenceCamera::pluginIdentity; the two must change together.
const QUuid c_pluginId(QStringLiteral("{082ce443-065d-4305-b43a-46083f5e8e20}"));
// The logged text up to the sensor's answer, which differs from row to row.
const QString c_getProgramFailed = QStringLiteral("ERROR: Keyence camera 'getProgram' failed: ");

} // namespace

/*
 * The Keyence camera tool loaded from its built file by the real plug-in
 * manager, above a scripted device on the real bus: the test plays the
 * tightening step and, frame by frame, the sensor behind the TCP driver.
 */
class TestKeyenceCameraCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theToolHasItsIdentityAndCommands();
    void setProgramSendsThePwFrame_data();
    void setProgramSendsThePwFrame();
    void getProgramReadsThePrAnswer_data();
    void getProgramReadsThePrAnswer();
    void getProgramFailuresNameTheirSource();
    void aSilentSensorEndsAFrameUndone();

    void theLockFollowsInitStartAndStop();
    void aRefusedProgramLocksTheTool_data();
    void aRefusedProgramLocksTheTool();
    void startWithoutProgramSelectsProgramZero();
    void initKeepsAnExistingLock();

    void aLockedToolReportsNothing();
    void resultLinesBecomeEvents();
    void undecidedLinesAreNotReported();
    void errorLinesAreReportedAsNok();
    void stoppingTheListeningStopsThePolling();
    void noProgramAnswerNoPolling();

private:
    //! Starts a tightening on \a program, answered "PW", and checks the tool is released.
    bool release(int program);

    // Lives as long as the test object, so the loaded plug-in and its tools are shared by the test
    // functions.
    Bench m_bench { QStringLiteral("plgn_tool_keyence_camera"), c_pluginId };
    QUuid m_tool;
};

void TestKeyenceCameraCommands::initTestCase()
{
    // When this function fails, Qt Test skips the test functions, so none of them runs without a
    // tool.
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "Camera 1" }, { "serialNumber", "KC-7" } });
    QVERIFY(!m_tool.isNull());
}

void TestKeyenceCameraCommands::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    // Cleared for each data row too, so that index 0 of sent() is the first frame of the current
    // run.
    m_bench.clearSent();
}

void TestKeyenceCameraCommands::cleanup()
{
    // The framework keeps a recurrent order that ended undone in its table
    // after its stop; every other run leaves no order behind.
    if (QByteArray(QTest::currentTestFunction()) == "noProgramAnswerNoPolling")
        return;
    // Makes the run that left an order open fail, instead of letting that order disturb the next
    // one.
    QVERIFY(StationTest::waitUntil([&] { return StationTest::openOrders(m_bench.instance(m_tool)).isEmpty(); }));
}

bool TestKeyenceCameraCommands::release(int program)
{
    // Returns a bool because QVERIFY leaves its function with a plain return, which does not
    // compile here; the callers put the call in their own QVERIFY.
    const QVariantMap started = m_bench.exchangeFrame(QStringLiteral("startTightening"),
        { { "program", program }, { "locking", 2 } }, QStringLiteral("PW,%1").arg(program), QStringLiteral("PW"));
    // The answer and the tool's own properties must agree: for program 3 the lock has to read 0
    // and 3.
    return started.value("lockingData").toMap() == c_unlocked && m_bench.lockOf(m_tool) == qMakePair(QVariant(0), QVariant(program));
}

void TestKeyenceCameraCommands::theToolHasItsIdentityAndCommands()
{
    const QVariantMap identity = m_bench.identity(m_tool);
    QCOMPARE(identity.value("pluginUuid").toUuid(), c_pluginId);
    QCOMPARE(identity.value("pluginName"), QVariant("Plugin Tool Keyence Camera"));
    QCOMPARE(identity.value("pluginType").toInt(), int(IPlugin::Tool));
    QCOMPARE(identity.value("pluginVersion").toULongLong(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(identity.value("subType"), QVariant("positioning"));
    QCOMPARE(identity.value("toolType"), QVariant(7));
    QCOMPARE(identity.value("typeName"), QVariant("positioning"));
    // The announced order is of no interest here, so the names are sorted to match the
    // alphabetical list below.
    QStringList commands = identity.value("commands").toStringList();
    commands.sort();
    QCOMPARE(commands,
        (QStringList { "getDirection", "getProgram", "init", "setProgram", "startListening", "startTightening",
            "stopTightening" }));
    // Not sorted first, so the instance itself has to give its names in alphabetical order.
    QCOMPARE(m_bench.instance(m_tool)->commandNames(), commands);
    // Neither name is among the seven commands above, so the tool has to refuse both.
    QVERIFY(m_bench.refusesAsUnknown(m_tool, QStringLiteral("getPresetInfo")));
    QVERIFY(m_bench.refusesAsUnknown(m_tool, QStringLiteral("connect")));
}

void TestKeyenceCameraCommands::setProgramSendsThePwFrame_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("doneOk");

    QTest::newRow("PW") << 12 << "PW,12" << "PW" << true;
    // Only the beginning of the answer counts; the echoed number after "PW" changes nothing.
    QTest::newRow("PW with more") << 5 << "PW,5" << "PW,5" << true;
    QTest::newRow("three digits") << 120 << "PW,120" << "PW" << true;
    // Contains "PW", but not at its start: a search through the whole text would take this error
    // for a success.
    QTest::newRow("error answer") << 12 << "PW,12" << "ER,PW,22" << false;
    QTest::newRow("lower case") << 12 << "PW,12" << "pw" << false;
    QTest::newRow("empty answer") << 12 << "PW,12" << "" << false;
}

void TestKeyenceCameraCommands::setProgramSendsThePwFrame()
{
    QFETCH(int, program);
    QFETCH(QString, frame);
    QFETCH(QString, answer);
    QFETCH(bool, doneOk);
    const QVariantMap result
        = m_bench.exchangeFrame(QStringLiteral("setProgram"), { { "program", program } }, frame, answer);
    QCOMPARE(result.value("doneOk"), QVariant(doneOk));
    // The time-out of a frame asked for directly. The frame that "startTightening" causes gets
    // 3600 ms instead.
    QCOMPARE(m_bench.sent().first().replyTimeout, 4000);
}

void TestKeyenceCameraCommands::getProgramReadsThePrAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("prog");

    QTest::newRow("PR,7") << "PR,7" << 7;
    QTest::newRow("leading zeros") << "PR,007" << 7;
    // Two fields starting with "PR" are enough for an answer; a second field that is no number
    // gives 0, not -1.
    QTest::newRow("empty field") << "PR," << 0;
    QTest::newRow("no number") << "PR,x" << 0;
    // None of the answers from here on has exactly two fields: "PR" has one, "ER,PR,22" has three.
    // They give -1.
    QTest::newRow("PR alone") << "PR" << -1;
    QTest::newRow("three fields") << "PR,1,2" << -1;
    QTest::newRow("error answer") << "ER,PR,22" << -1;
    QTest::newRow("nothing") << "" << -1;
}

void TestKeyenceCameraCommands::getProgramReadsThePrAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, prog);
    // The helper returns a text that is empty when all agrees, so a failed comparison prints the
    // difference.
    QCOMPARE(m_bench.differsFromProgram(QStringLiteral("PR"), answer, prog, c_getProgramFailed), QString());
}

void TestKeyenceCameraCommands::getProgramFailuresNameTheirSource()
{
    // Has to exist before the exchange, or the line logged during it would be missed.
    LogCapture log;
    QCOMPARE(m_bench.exchangeFrame(QStringLiteral("getProgram"), {}, QStringLiteral("PR"), QStringLiteral("PR")).value("prog"),
        QVariant(-1));
    const QList<LogCapture::Line> lines = log.linesContaining(c_getProgramFailed);
    QCOMPARE(lines.size(), 1);
    // The logged line has to name the Keyence command's own source, so that a maintainer can tell
    // it from the shared camera code.
    QVERIFY(lines.first().text.contains(QStringLiteral("p_tool_keyence_camera/source/d_cmd_getProgram")));
}

void TestKeyenceCameraCommands::aSilentSensorEndsAFrameUndone()
{
    // The device acknowledges and never answers: the frame's own time-out ends the command.
    const auto exchange = m_bench.send(QStringLiteral("setProgram"), { { "program", 4 } });
    // Waits for the frame to go out; sent().first() below needs it to be there.
    QVERIFY(m_bench.nextIsFrame(0, QStringLiteral("PW,4")));
    m_bench.accept(m_bench.sent().first());
    QElapsedTimer clock;
    clock.start();
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    // Shows that the command waited for an answer and did not end on the acknowledgement. The
    // bound lies below the frame's 4000 ms, so a timer that fires a little early does not fail the
    // test.
    QVERIFY(clock.elapsed() >= 3000);
}

void TestKeyenceCameraCommands::theLockFollowsInitStartAndStop()
{
    // Fresh tool: no lock yet, the direction reads 0.
    const QUuid fresh = m_bench.addTool({ { "name", "Camera 2" } });
    QVERIFY(!fresh.isNull());
    // init() joined the bus for m_tool, and ask() takes no tool, so the bus has to be joined again
    // for the commands below to reach the new one.
    QVERIFY(m_bench.joinBus(fresh));
    // Invalid values, meaning that the properties do not exist yet; an existing "locking" 0 would
    // mean a released tool.
    QCOMPARE(m_bench.lockOf(fresh), qMakePair(QVariant(), QVariant()));
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 0);
    const QVariantMap initialised = m_bench.ask("init", {});
    QCOMPARE(initialised.value("doneOk"), QVariant(true));
    // Gives a late frame 50 ms to appear; looking at sent() at once could pass too early.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(m_bench.sent().isEmpty());
    QCOMPARE(m_bench.lockOf(fresh).first, QVariant(1));
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);

    // Started on program 3: the frame "PW,3"; the lock request changes nothing.
    const QVariantMap started = m_bench.exchangeFrame(QStringLiteral("startTightening"),
        { { "program", 3 }, { "locking", 3 } }, QStringLiteral("PW,3"), QStringLiteral("PW"));
    // The same answer as release() gets with "locking" 2.
    QCOMPARE(started.value("lockingData").toMap(), c_unlocked);
    QCOMPARE(started.value("presetData").toMap(), QVariantMap());
    QCOMPARE(m_bench.lockOf(fresh), qMakePair(QVariant(0), QVariant(3)));
    // Its own setProgram went out with 4000 ms, its frame with 3600 ms (0.9 of that).
    QCOMPARE(m_bench.sent().first().replyTimeout, 3600);
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 0);

    const QVariantMap stopped = m_bench.ask("stopTightening", {});
    QCOMPARE(stopped.value("lockStatus"), QVariant("locked"));
    // A stop sets the preset back to 0, whereas a refused start leaves -1.
    QCOMPARE(m_bench.lockOf(fresh), qMakePair(QVariant(1), QVariant(0)));
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
    // cleanup() looks at the orders of m_tool only, so those of this tool are awaited here.
    QVERIFY(StationTest::waitUntil([&] { return StationTest::openOrders(m_bench.instance(fresh)).isEmpty(); }));
}

void TestKeyenceCameraCommands::aRefusedProgramLocksTheTool_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("silent");

    QTest::newRow("error answer") << "ER,PW,22" << false;
    // With "silent" true the answer column is not played: the frame is acknowledged and then left
    // to its time-out.
    QTest::newRow("no answer") << "" << true;
}

void TestKeyenceCameraCommands::aRefusedProgramLocksTheTool()
{
    QFETCH(QString, answer);
    QFETCH(bool, silent);
    // Starts from a released tool on program 2, so that the values 1 and -1 at the end can only
    // come from the refused start.
    QVERIFY(release(2));
    // release() has sent a frame of its own; without this, index 0 would still be "PW,2".
    m_bench.clearSent();
    const auto exchange = m_bench.send(QStringLiteral("startTightening"), { { "program", 6 }, { "locking", 2 } });
    QVERIFY(m_bench.nextIsFrame(0, QStringLiteral("PW,6")));
    if (silent)
        m_bench.accept(m_bench.sent().first());
    else
        m_bench.answerFrame(0, answer);
    const QVariantMap result = Bench::resultOf(exchange);
    // No results, and the caller is told it failed.
    QVERIFY2(!result.contains("lockingData") && !result.contains("presetData"), qPrintable(QVariant(result).toString()));
    QCOMPARE(result.value("doneOk"), QVariant(false));
    // The tool has to be locked again and the earlier preset 2 must not remain.
    QCOMPARE(m_bench.lockOf(m_tool), qMakePair(QVariant(1), QVariant(-1)));
}

void TestKeyenceCameraCommands::startWithoutProgramSelectsProgramZero()
{
    // The parameters are empty, so the lock request is absent as well, and the tool is released
    // all the same.
    const QVariantMap started
        = m_bench.exchangeFrame(QStringLiteral("startTightening"), {}, QStringLiteral("PW,0"), QStringLiteral("PW"));
    QCOMPARE(started.value("lockingData").toMap(), c_unlocked);
    QCOMPARE(m_bench.lockOf(m_tool), qMakePair(QVariant(0), QVariant(0)));
    // Leaves the shared tool locked for the tests that follow.
    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
}

void TestKeyenceCameraCommands::initKeepsAnExistingLock()
{
    QVERIFY(release(4));
    QCOMPARE(m_bench.ask("init", {}).value("doneOk"), QVariant(true));
    // Still released on program 4: an "init" in the middle of a tightening must not lock the tool
    // and so silence its judgements.
    QCOMPARE(m_bench.lockOf(m_tool), qMakePair(QVariant(0), QVariant(4)));
    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
}

void TestKeyenceCameraCommands::aLockedToolReportsNothing()
{
    // Absent lock first, then "locking" 1: the sensor is polled, its lines count for nobody.
    const QUuid fresh = m_bench.addTool({ { "name", "Camera 3" } });
    // m_tool will not do here: a lock stays once it is created, and the first line has to arrive
    // while there is none.
    QVERIFY(m_bench.joinBus(fresh));
    // Takes a copy of the polling order, so that its name, parameters and time-out can be
    // compared.
    Sent polling;
    const auto listening = m_bench.listenCamera(fresh, QStringLiteral("PR"), QStringLiteral("PR,7"), &polling);
    QCOMPARE(polling.name, QStringLiteral("listenEventsData"));
    QCOMPARE(polling.parameters, (QVariantMap { { "frame", "T2" }, { "recurrentInterval", 500 } }));
    QCOMPARE(polling.replyTimeout, 4000);
    m_bench.poll(QStringLiteral("RT,1,OK"));
    QCOMPARE(m_bench.ask("init", {}).value("doneOk"), QVariant(true));
    m_bench.poll(QStringLiteral("RT,2,OK"));
    // A probe after both: the tool has handled them once it answers the direction.
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
    QVERIFY(Bench::events(*listening).isEmpty());
    m_bench.endListening(listening);
}

void TestKeyenceCameraCommands::resultLinesBecomeEvents()
{
    const auto listening = m_bench.listenCamera(m_tool, QStringLiteral("PR"), QStringLiteral("PR,007"));
    // The lines below are played as replies to this order, so it has to exist first; 0 stands for
    // none.
    QVERIFY(m_bench.pollOrder() != 0);
    // Selects program 3 while the listening has read 7, so that the check of "presetNo" can tell
    // the two apart.
    QVERIFY(release(3));
    // Field 3, "01", has two characters, so the line is standard: 01, OK, 0950 and 02, NG, 0321
    // make two tools.
    m_bench.poll(QStringLiteral("RT,5,OK,01,OK,0950,02,NG,0321"));
    const QList<QVariantMap> events = m_bench.eventsOnce(*listening, 1);
    QCOMPARE(events.size(), 1);
    const QVariantMap event = events.first();
    // Follows the line's third field, the global "OK", although the second tool is "NG".
    QCOMPARE(event.value("status"), QVariant(1));
    QCOMPARE(event.value("eventCountNo"), QVariant(5));
    // The program read when the listening started, not the one selected since.
    QCOMPARE(event.value("presetNo"), QVariant(7));
    QCOMPARE(event.value("tool_count"), QVariant(2));
    QCOMPARE(event.value("results_list").toStringList(), (QStringList { "OK", "NG" }));
    // The key counts places from 0, the value carries the sensor's tool number: the first tool is
    // number 01.
    QCOMPARE(event.value("tool_0_type"), QVariant("tool_1"));
    QCOMPARE(event.value("tool_1_result"), QVariant("NG"));
    QCOMPARE(event.value("abstract"), QVariant("Status: OK ,OK, NG"));
    QCOMPARE(event.value("doneOk"), QVariant(true));
    QCOMPARE(event.value("replyData"), QVariant("RT,5,OK,01,OK,0950,02,NG,0321"));
    QCOMPARE(event.value("toolName"), QVariant("Camera 1"));
    QCOMPARE(event.value("serialNumber"), QVariant("KC-7"));
    QCOMPARE(event.value("validityDate"), QVariant(""));

    // A lower-case status is no OK; a line without tools ends its abstract on the comma.
    m_bench.poll(QStringLiteral("RT,00012,OK"));
    m_bench.poll(QStringLiteral("RT,13,ok"));
    // Counts from the start of the listening: the one event above and two new ones, so the new
    // ones are at 1 and 2.
    const QList<QVariantMap> more = m_bench.eventsOnce(*listening, 3);
    QCOMPARE(more.size(), 3);
    // "00012" is read as a decimal number, so its leading zeros vanish.
    QCOMPARE(more.at(1).value("eventCountNo"), QVariant(12));
    QCOMPARE(more.at(1).value("format_type"), QVariant("standard"));
    QCOMPARE(more.at(1).value("abstract"), QVariant("Status: OK ,"));
    QCOMPARE(more.at(1).value("status"), QVariant(1));
    QCOMPARE(more.at(2).value("status"), QVariant(2));

    // Locked again: nothing passes.
    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    m_bench.poll(QStringLiteral("RT,14,OK"));
    // Asked after the line was played, so once the direction is there the line has been handled
    // and the count below is final.
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction").toInt(), 1);
    QCOMPARE(Bench::events(*listening).size(), 3);
    m_bench.endListening(listening);
}

void TestKeyenceCameraCommands::undecidedLinesAreNotReported()
{
    const auto listening = m_bench.listenCamera(m_tool, QStringLiteral("PR"), QStringLiteral("PR,1"));
    QVERIFY(release(1));
    // The widths 4, 5 and 3 of LOGC, 00010 and 001 make this line detailed. "02xx" holds neither
    // "OK" nor "NG", and this one undecided tool keeps the whole line back in spite of its status
    // "OK".
    m_bench.poll(QStringLiteral("RT,20,OK,LOGC,00010,001,01OK,02xx"));
    // The standard layout passes the sensor's "--" on as received, which is undecided as well.
    m_bench.poll(QStringLiteral("RT,21,OK,01,--,0100"));
    m_bench.poll(QStringLiteral("RT,22,NG,01,NG,0100"));
    // The decided line was played last: once its event is there, the two lines before it have had
    // their turn, and a count of one shows that they were dropped.
    const QList<QVariantMap> events = m_bench.eventsOnce(*listening, 1);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().value("eventCountNo"), QVariant(22));
    QCOMPARE(events.first().value("status"), QVariant(2));
    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    m_bench.endListening(listening);
}

void TestKeyenceCameraCommands::errorLinesAreReportedAsNok()
{
    const auto listening = m_bench.listenCamera(m_tool, QStringLiteral("PR"), QStringLiteral("PR,1"));
    QVERIFY(release(1));
    // The driver's reply as its polling starts has no sensor text: no event.
    m_bench.reply(m_tool, m_bench.pollOrder(), { { "results", QVariantMap { { "doneOk", true } } } });
    // Four lines for four cases: a known error code, an unknown one, a line of neither kind and a
    // result line whose number cannot be read.
    m_bench.poll(QStringLiteral("ER,T2,03"));
    m_bench.poll(QStringLiteral("ER,T2,99"));
    m_bench.poll(QStringLiteral("garbage"));
    m_bench.poll(QStringLiteral("RT,x,OK"));
    const QList<QVariantMap> events = m_bench.eventsOnce(*listening, 4);
    // Four and not five: the driver's reply without text must not add an event.
    QCOMPARE(events.size(), 4);
    QCOMPARE(events.at(0).value("error_description"),
        QVariant("Command cannot be executed under current conditions/settings (Auto transmission may be enabled)."));
    QCOMPARE(events.at(0).value("status"), QVariant(2));
    // An error line has no result number at all, which gives 0; a number that is present but
    // unreadable gives -1 below.
    QCOMPARE(events.at(0).value("eventCountNo"), QVariant(0));
    QCOMPARE(events.at(0).value("abstract"), QVariant("Status: NG ,"));
    QCOMPARE(events.at(1).value("error_description"), QVariant("Unknown error code: 99"));
    QCOMPARE(events.at(2).value("error"), QVariant("Incorrect response format (not RT or ER)."));
    // A line that cannot be read counts as not OK and still reaches the step, with its reason
    // under "error".
    QCOMPARE(events.at(2).value("status"), QVariant(2));
    QCOMPARE(events.at(2).value("eventCountNo"), QVariant(0));
    // An unreadable result number is -1, which the step ignores.
    QCOMPARE(events.at(3).value("eventCountNo"), QVariant(-1));
    QCOMPARE(events.at(3).value("result_number_raw"), QVariant("x"));
    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    m_bench.endListening(listening);
}

void TestKeyenceCameraCommands::stoppingTheListeningStopsThePolling()
{
    // No tightening is started in this test: the polling does not depend on the tool being
    // released.
    const auto listening = m_bench.listenCamera(m_tool, QStringLiteral("PR"), QStringLiteral("PR,1"));
    QVERIFY(m_bench.pollOrder() != 0);
    // The number of orders so far is also the index of the next one, which has to be the stop.
    const int before = m_bench.sent().size();
    m_bench.stop(*listening);
    QVERIFY(m_bench.waitForSent(before + 1));
    const Sent stop = m_bench.sent().at(before);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The stop names the polling order by its id, so the driver can tell which order to end.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), m_bench.pollOrder());
    QVERIFY(StationTest::waitUntil([&] { return Bench::ended(*listening); }));
}

void TestKeyenceCameraCommands::noProgramAnswerNoPolling()
{
    // The sensor never answers the program's frame: no polling, and the listening ends undone.
    const auto listening = m_bench.send(QStringLiteral("startListening"), {}, true, 60000);
    // The program is asked for before any polling; this frame is acknowledged below but gets no
    // answer.
    QVERIFY(m_bench.nextIsFrame(0, QStringLiteral("PR")));
    m_bench.accept(m_bench.sent().first());
    // The caller hears that it failed, and ends the order with its stop, as for any recurrent order.
    QVERIFY(StationTest::waitUntil([&] { return !listening->replies.isEmpty(); }));
    QCOMPARE(listening->replies.last().value("doneOk"), QVariant(false));
    QVERIFY(!listening->replies.last().contains("eventData"));
    // The "PR" frame is still the only one: no polling order followed it.
    QCOMPARE(m_bench.sent().size(), 1);
    m_bench.stop(*listening);
    QVERIFY(StationTest::waitUntil([&] { return Bench::ended(*listening); }));
    // With no polling begun there is none to stop, so the caller's stop sends nothing to the
    // device.
    QCOMPARE(m_bench.sent().size(), 1);
}

// Runs on a QCoreApplication, so the test needs no display. The moc file is included below because
// the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestKeyenceCameraCommands)
#include "tst_keyence_camera_commands.moc"
