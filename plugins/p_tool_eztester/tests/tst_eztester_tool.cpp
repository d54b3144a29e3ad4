/*
 * Drives the EzTester tool plugin through a test bench that stands in for the device. A test sends
 * a command, looks at the instruction the plugin passes on, answers it, and checks the result
 * together with the tool's properties. One bench and one tool, set up in initTestCase, serve the
 * whole run, so the virtual preset and the lock carry over from test to test, while the record of
 * sent instructions is emptied before each one.
 */
#include <wrench_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/open_orders.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace WrenchToolTest;
using StationTest::LogCapture;

namespace {

const QUuid c_pluginId(QStringLiteral("{95a076e0-ab9b-44ef-96eb-5c12ceee25fa}"));

// Builds the expected map from one flag, so fastening and loosening always agree with the status
// text: true gives "locked", true, true.
QVariantMap lockingData(bool locked)
{
    return { { "lockStatus", locked ? "locked" : "unlocked" }, { "fasteningLocked", locked },
        { "looseningLocked", locked } };
}

} // namespace

/*
 * The EzTester tool as the station loads it: identity and commands, the
 * answers it gives by itself ("init", "getDirection", "stopTightening"),
 * the virtual preset and lock of "startTightening", and "getPresetInfo".
 */
class TestEzTesterTool : public QObject
{
    Q_OBJECT

private:
    Bench m_bench { QStringLiteral("plgn_tool_eztester"), c_pluginId };
    // Null until initTestCase has added the tool; property() and noOrderLeft() rely on it.
    QUuid m_tool;

    QVariant property(const QString &name) { return m_bench.property(m_tool, name); }
    // Polls instead of looking once, because an order may still close shortly after its result was
    // read. Gives false if one is still open after c_eventuallyMs.
    bool noOrderLeft()
    {
        return StationTest::waitUntil(
            [&] { return StationTest::openOrders(m_bench.instance(m_tool)).isEmpty(); }, StationTest::c_eventuallyMs);
    }
    //! Sends "startTightening" and answers its preset request with \a answer.
    QVariantMap startWith(const QVariantMap &parameters, const QVariantMap &answer);

private slots:
    void initTestCase();
    void init();

    void theToolHasItsIdentityAndSixCommands();
    void elementCommandsAreUnknown_data();
    void elementCommandsAreUnknown();
    void initAndDirectionAnswerWithoutTheDevice();

    void startKeepsThePresetAndTheLock();
    void theLockFollowsTheLockingAsked_data();
    void theLockFollowsTheLockingAsked();
    void thePresetTextShowsWhatTheDeviceGave_data();
    void thePresetTextShowsWhatTheDeviceGave();
    void aPresetTheDeviceLacksClearsTheVirtualPreset();
    void aSilentDeviceEndsTheStartAndKeepsThePreset();
    void stopLocksTheToolWithoutTheDevice();

    void presetInfoShowsTheLimitsInUnits_data();
    void presetInfoShowsTheLimitsInUnits();
    void aMalformedPresetReplyIsNoResult_data();
    void aMalformedPresetReplyIsNoResult();
    void aPresetRequestTheDeviceRefusesIsNoResult();
};

QVariantMap TestEzTesterTool::startWith(const QVariantMap &parameters, const QVariantMap &answer)
{
    // The count is taken before sending, so the helper also works when earlier instructions are
    // still recorded: with one already there it waits for two and answers index 1.
    const int before = m_bench.sent().size();
    const auto exchange = m_bench.send("startTightening", parameters);
    // QVERIFY cannot be used here, as it returns without a value. An empty map makes a caller that
    // compares the result fail on the missing keys.
    if (!m_bench.waitForSent(before + 1))
        return {};
    m_bench.answer(m_bench.sent().at(before), answer);
    return Bench::resultOf(exchange);
}

// Qt Test runs this once before the tests, and a failure here keeps them from running. The order
// matters: the tool is added to a started bench, and joining the bus needs the id that adding
// returns.
void TestEzTesterTool::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "EZ-1" } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_bench.joinBus(m_tool));
}

// Runs before every test and every data row, which lets them wait for one instruction and read
// index 0. It does not reset the tool's properties.
void TestEzTesterTool::init()
{
    m_bench.clearSent();
}

void TestEzTesterTool::theToolHasItsIdentityAndSixCommands()
{
    const QVariantMap expected { { "pluginUuid", c_pluginId }, { "pluginName", "Plugin Tool EzTester" },
        { "pluginType", 0x546F6F6C }, { "pluginVersion", Q_UINT64_C(0x0001000000000000) },
        { "subType", "tightening" }, { "toolType", 0 }, { "typeName", "tightening" },
        { "commands", QStringList { "getDirection", "getPresetInfo", "init", "startListening", "startTightening", "stopTightening" } } };
    // The whole map is compared, so an additional key fails as well as a missing one, and the
    // commands must come in exactly this order.
    QCOMPARE(m_bench.identity(m_tool), expected);
}

void TestEzTesterTool::elementCommandsAreUnknown_data()
{
    // Qt Test calls the test of the same name without "_data" once for each row added here.
    QTest::addColumn<QString>("command");
    for (const char *command : { "connect", "disconnect", "setProgram" })
        QTest::newRow(command) << command;
}

void TestEzTesterTool::elementCommandsAreUnknown()
{
    QFETCH(QString, command);
    QVERIFY(m_bench.refusesAsUnknown(m_tool, command));
}

void TestEzTesterTool::initAndDirectionAnswerWithoutTheDevice()
{
    // The second round shows that the answers stay the same when the commands are repeated.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(m_bench.ask("init", {}).value("doneOk"), QVariant(true));
        const QVariantMap direction = m_bench.ask("getDirection", {});
        QCOMPARE(direction.value("direction"), QVariant(1));
        // QVariant compares numbers of different types by value, so the line above would also
        // accept 1.0; the type needs its own check.
        QCOMPARE(direction.value("direction").userType(), int(QMetaType::Int));
    }
    // The count comes last on purpose: a late instruction could still appear after the answers, so
    // the test first lets the orders close and then waits out a quiet period.
    QVERIFY(noOrderLeft());
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestEzTesterTool::startKeepsThePresetAndTheLock()
{
    const QVariantMap preset { { "torqueMin", 12 }, { "torqueMax", 13 } };
    // Sent without startWith, because the request itself has to be examined before it is answered.
    const auto exchange = m_bench.send("startTightening", { { "program", 3 }, { "locking", 0 } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent request = m_bench.sent().at(0);
    QCOMPARE(request.name, QStringLiteral("getPresetData"));
    QCOMPARE(request.parameters, (QVariantMap { { "pset_id", 3 } }));
    // The time-out used when the start gives no replyTimeout of its own.
    QCOMPARE(request.replyTimeout, 3000);
    m_bench.answer(request, { { "cmd_success", true }, { "presetData", preset } });

    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(exchange->replies.size(), 1);
    QCOMPARE(result.value("presetData").toMap(), (QVariantMap { { "torque_str", "12 - 13" } }));
    QCOMPARE(result.value("lockingData").toMap(), lockingData(false));
    QCOMPARE(property("virtualPresetNo"), QVariant(3u));
    // The property keeps the device's map as it came, while the result carries only the text made
    // from it.
    QCOMPARE(property("virtualPreset").toMap(), preset);
    QCOMPARE(property("lock"), QVariant(false));
    QVERIFY(noOrderLeft());
    // The tester itself is never told: one instruction in all.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 1);
}

void TestEzTesterTool::theLockFollowsTheLockingAsked_data()
{
    // A QVariant column lets the rows hold a number, a text or no value at all.
    QTest::addColumn<QVariant>("locking");
    QTest::addColumn<bool>("locked");
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("3") << QVariant(3) << false;
    QTest::newRow("1 as text") << QVariant("1") << true;
    // This row follows one that locks, so in a full run it also shows that a start without
    // "locking" releases the lock instead of keeping the previous state.
    QTest::newRow("none") << QVariant() << false;
}

void TestEzTesterTool::theLockFollowsTheLockingAsked()
{
    QFETCH(QVariant, locking);
    QFETCH(bool, locked);
    QVariantMap parameters { { "program", 2 } };
    // An invalid value means the key is left out entirely, not sent empty.
    if (locking.isValid())
        parameters.insert("locking", locking);
    const QVariantMap result
        = startWith(parameters, { { "cmd_success", true }, { "presetData", QVariantMap { { "torqueMin", 1 } } } });
    QCOMPARE(result.value("lockingData").toMap(), lockingData(locked));
    QCOMPARE(property("lock"), QVariant(locked));
}

void TestEzTesterTool::thePresetTextShowsWhatTheDeviceGave_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QString>("text");
    QTest::newRow("both limits") << QVariantMap { { "torqueMin", 12 }, { "torqueMax", 13 } } << "12 - 13";
    // One limit is a number and the other a text; both must appear in the result with their
    // decimals unchanged.
    QTest::newRow("decimal limits") << QVariantMap { { "torqueMin", 12.5 }, { "torqueMax", "13.75" } }
                                    << "12.5 - 13.75";
    // The separator stays when the maximum is missing, giving "12 - ", whereas a preset with
    // neither limit gives an empty text without a dash.
    QTest::newRow("minimum only") << QVariantMap { { "torqueMin", 12 } } << "12 - ";
    QTest::newRow("empty preset") << QVariantMap() << "";
}

void TestEzTesterTool::thePresetTextShowsWhatTheDeviceGave()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QString, text);
    const QVariantMap result = startWith({ { "program", 4 } }, { { "cmd_success", true }, { "presetData", preset } });
    QCOMPARE(result.value("presetData").toMap(), (QVariantMap { { "torque_str", text } }));
    QCOMPARE(property("virtualPresetNo"), QVariant(4u));
    QCOMPARE(property("virtualPreset").toMap(), preset);
}

void TestEzTesterTool::aPresetTheDeviceLacksClearsTheVirtualPreset()
{
    // Stores preset 3 first, so that the refused start below has something to clear.
    startWith({ { "program", 3 } }, { { "cmd_success", true }, { "presetData", QVariantMap { { "torqueMin", 1 } } } });
    // The device answers, but reports failure. The start still gives a result, and the lock still
    // follows "locking".
    const QVariantMap result = startWith({ { "program", 9 }, { "locking", 1 } },
        { { "cmd_success", false }, { "presetData", QVariantMap() } });
    QCOMPARE(result.value("presetData").toMap(), (QVariantMap { { "torque_str", "" } }));
    QCOMPARE(result.value("lockingData").toMap(), lockingData(true));
    QCOMPARE(property("virtualPresetNo"), QVariant(0));
    // Checked with isValid() because toMap() would return an empty map for a missing value too.
    QVERIFY(!property("virtualPreset").isValid());
    QCOMPARE(property("lock"), QVariant(true));
}

void TestEzTesterTool::aSilentDeviceEndsTheStartAndKeepsThePreset()
{
    const QVariantMap preset { { "torqueMin", 20 }, { "torqueMax", 25 } };
    // Leaves preset 5 stored; the record is then cleared so that the next request is again at
    // index 0.
    startWith({ { "program", 5 } }, { { "cmd_success", true }, { "presetData", preset } });
    m_bench.clearSent();
    // The run's own reply time-out bounds the device's to 0.9 of it.
    const auto exchange = m_bench.send("startTightening", { { "program", 6 }, { "replyTimeout", 1000 } });
    QVERIFY(m_bench.waitForSent(1));
    // 0.9 of 1000 is 900, which is below the 3000 used when the caller gives no time-out.
    QCOMPARE(m_bench.sent().at(0).replyTimeout, 900);
    // The instruction is accepted but no preset data follows, so the start can only end by its
    // time-out.
    m_bench.accept(m_bench.sent().at(0));
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("doneOk"), QVariant(false));
    // Unlike a refused preset, silence yields no locking data.
    QVERIFY(!result.contains("lockingData"));
    // Still 5, neither the requested 6 nor 0: an answer of failure clears the virtual preset, a
    // missing answer leaves it alone.
    QCOMPARE(property("virtualPresetNo"), QVariant(5u));
    QCOMPARE(property("virtualPreset").toMap(), preset);
}

void TestEzTesterTool::stopLocksTheToolWithoutTheDevice()
{
    // Starts unlocked, so the first round shows the lock being set and the second that stopping an
    // already locked tool gives the same answer.
    startWith({ { "program", 3 }, { "locking", 0 } }, { { "cmd_success", true }, { "presetData", QVariantMap() } });
    m_bench.clearSent();
    for (int round = 0; round < 2; ++round) {
        const QVariantMap result = m_bench.ask("stopTightening", {});
        QCOMPARE(result.value("lockStatus"), QVariant("locked"));
        QCOMPARE(property("lock"), QVariant(true));
    }
    QVERIFY(noOrderLeft());
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 0);
}

void TestEzTesterTool::presetInfoShowsTheLimitsInUnits_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariantMap>("shown");
    // The limits as the judgement reads them: in the tester's unit.
    QTest::newRow("both") << QVariantMap { { "torqueMin", 12.5 }, { "torqueMax", 15 } }
                          << QVariantMap { { "GetPresetInfo_Torque_min", 12.5 }, { "GetPresetInfo_Torque_max", 15.0 } };
    // A missing maximum is shown as 0.0 as long as the other limit is present.
    QTest::newRow("minimum only") << QVariantMap { { "torqueMin", 12.5 } }
                                  << QVariantMap { { "GetPresetInfo_Torque_min", 12.5 },
                                         { "GetPresetInfo_Torque_max", 0.0 } };
    // With neither limit present the result is an empty map, not two zeros.
    QTest::newRow("empty") << QVariantMap() << QVariantMap();
}

void TestEzTesterTool::presetInfoShowsTheLimitsInUnits()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QVariantMap, shown);
    // The preset number is called "prog" here and "program" in "startTightening"; both reach the
    // device as "pset_id".
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 3 } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent request = m_bench.sent().at(0);
    QCOMPARE(request.name, QStringLiteral("getPresetData"));
    QCOMPARE(request.parameters, (QVariantMap { { "pset_id", 3 } }));
    QCOMPARE(request.replyTimeout, 4000);
    // Whatever the device says of its success, the map is what is shown.
    m_bench.answer(request, { { "cmd_success", false }, { "presetData", preset } });
    const QVariantMap result = Bench::resultOf(exchange);
    QCOMPARE(result.value("presetData").toMap(), shown);
    // The integer 15 equals 15.0 in the comparison above, so the conversion to double is checked
    // separately. For the empty row the loop has no turns.
    for (const QVariant &value : result.value("presetData").toMap())
        QCOMPARE(value.userType(), int(QMetaType::Double));
    QVERIFY(noOrderLeft());
}

void TestEzTesterTool::aMalformedPresetReplyIsNoResult_data()
{
    // Two ways to be malformed, each with its own log line: the key is absent, or it holds a list
    // where a map is expected.
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("no preset") << QVariantMap { { "cmd_success", true } } << "ERROR: Invalid reply format";
    QTest::newRow("a list") << QVariantMap { { "cmd_success", true }, { "presetData", QVariantList { 1250, 1500 } } }
                            << "ERROR: Reply data format not managed";
}

void TestEzTesterTool::aMalformedPresetReplyIsNoResult()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);
    // Must exist before the command is sent, so that the line logged while handling the reply is
    // captured.
    LogCapture log;
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 3 } });
    QVERIFY(m_bench.waitForSent(1));
    m_bench.answer(m_bench.sent().at(0), reply);
    const QVariantMap result = Bench::resultOf(exchange);
    QVERIFY(!result.value("presetData").isValid());
    const QList<LogCapture::Line> lines = log.linesContaining(line);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // The search matches parts of a line, so the full text is compared as well.
    QCOMPARE(lines.first().message(), line);
    QVERIFY(noOrderLeft());
}

void TestEzTesterTool::aPresetRequestTheDeviceRefusesIsNoResult()
{
    const auto exchange = m_bench.send("getPresetInfo", { { "prog", 3 } });
    QVERIFY(m_bench.waitForSent(1));
    // Replies with an error tied to the id of the request, not with a data map, so there is no
    // preset to read.
    m_bench.device().error(m_tool, m_bench.sent().at(0).message.id, int(IMessenger::CeUnknownCommand));
    const QVariantMap result = Bench::resultOf(exchange);
    QVERIFY(!result.contains("presetData"));
    QVERIFY(noOrderLeft());
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEzTesterTool)
#include "tst_eztester_tool.moc"
