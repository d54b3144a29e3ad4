/*
 * Checks the ART tool's commands from both ends: what the scripted element received and what the
 * caller got back. initTestCase() builds one chain of tool, device and element, which the tests
 * share except for the one that needs a named tool. init() clears the scripted answers, the
 * records and the relayed messages before each run, so a test scripts its own answer before it
 * sends. recorded() then fetches the instruction seen by the element, and replyOf() the reply seen
 * by the caller.
 */
#include "art_bench.h"

#include <bus_relay.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using ArtTest::ArtBench;
using StationTest::ScriptedDriver;
using Exchange = StationTest::DeviceBench::Exchange;

namespace {

// What the tool sends as "toolName" when it was made without a "name" parameter, as initTestCase()
// makes it.
const QString c_toolName = QStringLiteral("art_tool_1");

} // namespace

/*
 * The ART tool's commands on the real bus: the tool, loaded from its file,
 * above the real ART device above the scripted ART controller element.
 * The test plays the tightening step, the action editor and any bus
 * client; the element tells exactly what reached it through the device.
 */
class TestArtCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these two by their names: the first runs once ahead of all tests, the second
    // ahead of each test function and each data row.
    void initTestCase();
    void init();

    void identityAndDeclarations();
    // A slot ending in "_data" is no test of its own: Qt Test calls it to fill the table for the
    // slot of the same name without the ending.
    void commandsOfTheArmAreUnknown_data();
    void commandsOfTheArmAreUnknown();

    void pollPointStateRelaysEachEvent();
    void pollPointStateMode_data();
    void pollPointStateMode();
    void pollPointStateSendsTheToolName();
    void setTargetTakesOnlyAConfirmation();
    void loadPointsRelaysTheAnswer_data();
    void loadPointsRelaysTheAnswer();

    void addPointAnswersWithTheNewPoint();
    void addPointWaitsForEveryValue_data();
    void addPointWaitsForEveryValue();
    void deletePointSendsTheLowBits_data();
    void deletePointSendsTheLowBits();
    void deletePointAndResetPointsRelayDoneOk();

    void editPointWritesTheCommandBlock_data();
    void editPointWritesTheCommandBlock();
    void editPointRefusesIdsOutOfRange_data();
    void editPointRefusesIdsOutOfRange();
    void editPointPassesNothingOfTheReply();

    void anErrorBelowEndsByTheTimeOut();

private:
    //! The last reply of \a exchange once it holds \a count.
    QVariantMap replyOf(const QSharedPointer<Exchange> &exchange, int count = 1)
    {
        // When the wait runs out, the empty map keeps at() from reading past the list, and the
        // caller's comparison fails instead. With more replies than asked for, the index still
        // picks the one meant: count 2 reads index 1.
        if (!m_art.bench().waitForReplies(exchange, count))
            return {};
        return exchange->replies.at(count - 1);
    }
    //! The one record of \a command at the element.
    ScriptedDriver::Record recorded(const QString &command)
    {
        // Without a record in time a default one is returned, so first() is not called on an empty
        // list. As the earliest record is the one read, a test that looks at the same command
        // twice clears the records in between.
        if (!m_art.element().waitForRecords(command, 1))
            return {};
        return m_art.element().records(command).first();
    }

    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    // Members are destroyed in reverse order, so the bench and its endpoints go while the relay
    // still exists.
    ArtBench m_art;
    QUuid m_tool;
};

void TestArtCommands::initTestCase()
{
    // A failure in this function keeps Qt Test from running the test functions at all, so none of
    // them has to check m_tool again.
    QVERIFY(m_art.start());
    m_tool = m_art.addTool();
    QVERIFY(!m_tool.isNull());
}

void TestArtCommands::init()
{
    // The chain itself stays from test to test, with the tool loaded once; only what was scripted
    // or recorded is dropped.
    m_art.element().clearAnswers();
    m_art.element().clearRecords();
    m_relay->clear();
}

void TestArtCommands::identityAndDeclarations()
{
    DAbstractPlugin *tool = m_art.bench().manager().instanceOf(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginType(), IPlugin::Tool);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool ART positioning"));
    QCOMPARE(tool->pluginUuid(), ArtTest::c_artToolPluginId);
    QCOMPARE(QString::fromLatin1(tool->pluginSubTypeName()), QStringLiteral("positioning"));
    // The major number of "1.0" is expected at bit 48, with zeros below it, which gives
    // 281474976710656. The 1 is widened to 64 bits before the shift, since shifting a 32-bit int
    // by 48 is undefined.
    QCOMPARE(tool->pluginVersion(), quint64(1) << 48);
    QCOMPARE(tool->getProperty(QStringLiteral("toolType")), QVariant(1));
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("positioning")));
    QStringList names = m_art.bench().manager().manager()->getElement(m_tool)->pluginCommandList();
    names.sort();
    // Sorting makes the check independent of the order of declaration, so a new command belongs at
    // its alphabetical place here. "stopPollPointState" is no entry of its own, although
    // pollPointState hands that name to its base class.
    QCOMPARE(names,
        (QStringList { "addPoint", "checkStatus", "deletePoint", "editPoint", "init", "loadPoints", "pollPointState",
            "resetPoints", "setTarget" }));
}

void TestArtCommands::commandsOfTheArmAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    // Each name serves as the row's name and as the command sent; none of them is among those that
    // initPluginCommands() declares.
    for (const char *name : { "startPointAuto", "stopPointAuto", "setValue", "setOffset", "savePoints", "getPointState", "connect" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestArtCommands::commandsOfTheArmAreUnknown()
{
    QFETCH(QString, command);
    const auto exchange = m_art.bench().send(m_tool, command, { { "mode", 1 }, { "pointId", 3 } }, 5000);
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended; }));
    QVERIFY(exchange->replies.isEmpty());
    QList<int> codes;
    // The refusal is looked for among the errors seen by the relay, and only those with the tool
    // as their source count.
    QVERIFY(StationTest::waitUntil([&] {
        codes.clear();
        for (const StationTest::BusMessage &error : m_relay->received(IMessenger::Error))
            if (error.src == m_tool)
                codes << error.body.value(QStringLiteral("errorCode")).toInt();
        return !codes.isEmpty();
    }));
    QCOMPARE(codes, QList<int> { IMessenger::CeUnknownCommand });
    // A later instruction is the first thing the element hears.
    m_art.bench().send(m_tool, QStringLiteral("resetPoints"), {});
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("resetPoints"), 1));
    // Without a name, records() covers every command, so a size of 1 leaves no room for the
    // unknown command beside "resetPoints".
    QCOMPARE(m_art.element().records().size(), 1);
}

// Follows a single polling order through its whole life: the start, two pushes to ignore, two
// events to relay and the stop.
void TestArtCommands::pollPointStateRelaysEachEvent()
{
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("pollPointState"), { { "mode", true } }, 5000);
    const ScriptedDriver::Record listen = recorded(QStringLiteral("listenEvents"));
    QCOMPARE(listen.parameters.keys(), QStringList { "parameters" });
    const QVariantMap sent = listen.parameters.value("parameters").toMap();
    QCOMPARE(sent.value("toolName"), QVariant(c_toolName));
    // The caller gave true, and the element is to see 1: the command converts the mode before
    // sending.
    QCOMPARE(sent.value("mode"), QVariant(1));
    QCOMPARE(sent.size(), 2);
    // This is the tool's own limit, not the 5000 ms the caller allowed.
    QCOMPARE(listen.replyTimeout, 4000);
    // A push needs an open order to go to, so the pushes below wait until the element holds
    // exactly one.
    QVERIFY(StationTest::waitUntil([&] { return m_art.element().openOrders(QStringLiteral("listenEvents")) == 1; }));

    // Events that are no point state are ignored; the listening goes on.
    QCOMPARE(m_art.element().push(QStringLiteral("listenEvents"), { { "results", "x" } }), 1);
    QCOMPARE(m_art.element().push(QStringLiteral("listenEvents"), { { "status", 1 } }), 1);
    QCOMPARE(m_art.element().push(QStringLiteral("listenEvents"),
                 { { "results", QVariantMap { { "pointId", 3 }, { "pointState", 2 }, { "message", "ok" }, { "proximity", "in" } } } }),
        1);
    // The first reply has to be the third push. Had one of the two before it been relayed, it
    // would stand here with no "pointId", which toInt() reads as 0 and not 3.
    const QVariantMap first = replyOf(exchange);
    QCOMPARE(first.value("pointId").toInt(), 3);
    QCOMPARE(first.value("pointState").toInt(), 2);
    QCOMPARE(first.value("message"), QVariant(QStringLiteral("ok")));
    QCOMPARE(first.value("proximity"), QVariant(QStringLiteral("in")));
    // An event is an update within a running order, so it must not carry the mark of a finished
    // one.
    QVERIFY(!first.contains("orderFinished"));

    QCOMPARE(m_art.element().push(QStringLiteral("listenEvents"),
                 { { "results", QVariantMap { { "pointId", 4 }, { "pointState", 1 }, { "message", "ok" }, { "proximity", "near" } } } }),
        1);
    const QVariantMap second = replyOf(exchange, 2);
    QCOMPARE(second.value("pointId").toInt(), 4);
    QCOMPARE(second.value("proximity"), QVariant(QStringLiteral("near")));

    // The stop ends the element's listening too.
    QVERIFY(m_art.bench().stopAndWait(exchange));
    // The element hears the stop under the name of its own instruction, "stopListenEvents", not
    // under the tool's "stopPollPointState".
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("stopListenEvents"), 1));
    QVERIFY(StationTest::waitUntil([&] { return m_art.element().openOrders(QStringLiteral("listenEvents")) == 0; }));
    // Two relayed events and the reply that closes the stopped order make 3; the two ignored
    // pushes add nothing.
    QCOMPARE(exchange->replies.size(), 3);
}

void TestArtCommands::pollPointStateMode_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("mode");
    QTest::newRow("true") << QVariantMap { { "mode", true } } << 1;
    QTest::newRow("one") << QVariantMap { { "mode", 1 } } << 1;
    QTest::newRow("false") << QVariantMap { { "mode", false } } << 0;
    // An absent mode has to end up like false, through the default 0 of the declaration.
    QTest::newRow("absent") << QVariantMap() << 0;
}

void TestArtCommands::pollPointStateMode()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, mode);
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("pollPointState"), parameters, 5000);
    const QVariantMap sent = recorded(QStringLiteral("listenEvents")).parameters.value("parameters").toMap();
    // The type is checked apart from the value, because toInt() would also read a bool true as 1
    // and hide that no number was sent.
    QCOMPARE(sent.value("mode").userType(), int(QMetaType::Int));
    QCOMPARE(sent.value("mode").toInt(), mode);
    // Polling does not end by itself, and the next row uses the same chain, so the order is closed
    // here.
    QVERIFY(m_art.bench().stopAndWait(exchange));
}

void TestArtCommands::pollPointStateSendsTheToolName()
{
    // The name is a parameter of the tool element, given when the chain is made, so this test
    // needs a chain of its own; m_art's tool has no name.
    ArtBench named;
    QVERIFY(named.start());
    const QUuid tool = named.addTool({ { "name", "wrist_2" } });
    QVERIFY(!tool.isNull());
    const auto exchange = named.bench().send(tool, QStringLiteral("pollPointState"), {}, 5000);
    QVERIFY(named.element().waitForRecords(QStringLiteral("listenEvents"), 1));
    QCOMPARE(named.element().records(QStringLiteral("listenEvents")).first().parameters.value("parameters").toMap().value("toolName"),
        QVariant(QStringLiteral("wrist_2")));
    QVERIFY(named.bench().stopAndWait(exchange));
}

void TestArtCommands::setTargetTakesOnlyAConfirmation()
{
    // Above 16 bits the id is cut to its low bits; the confirmation is the answer.
    m_art.element().setAnswer(QStringLiteral("setTarget"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    // 70000 is 65536 + 4464, so 4464 is what remains in 16 bits.
    auto exchange = m_art.bench().send(m_tool, QStringLiteral("setTarget"), { { "targetId", 70000 } }, 5000);
    const ScriptedDriver::Record target = recorded(QStringLiteral("setTarget"));
    QCOMPARE(target.parameters, (QVariantMap { { "parameters", QVariantMap { { "targetId", 4464 } } } }));
    QCOMPARE(target.replyTimeout, 4000);
    QCOMPARE(replyOf(exchange).value("doneOk"), QVariant(true));

    // A refusal is no confirmation: the caller never gets "doneOk" true.
    m_art.element().clearRecords();
    m_art.element().setAnswer(QStringLiteral("setTarget"), ScriptedDriver::replies({ { { "doneOk", false } } }));
    exchange = m_art.bench().send(m_tool, QStringLiteral("setTarget"), {}, 5000);
    // The caller sent no "targetId" this time, so the declared default 0 must arrive.
    QCOMPARE(recorded(QStringLiteral("setTarget")).parameters.value("parameters").toMap().value("targetId"), QVariant(0));
    // The order may end with or without a reply, so the wait accepts both. The loop below then
    // asks only that no reply confirms the target, and it also passes when there is none.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }));
    for (const QVariantMap &reply : exchange->replies)
        QVERIFY2(!reply.value("doneOk").toBool(), qPrintable(QVariant(reply).toString()));
}

void TestArtCommands::loadPointsRelaysTheAnswer_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantList>("sent");
    QTest::addColumn<bool>("doneOk");
    // The second point has no "tolerances" on purpose of the comparison below: the list must
    // arrive as it was, with nothing filled in and nothing dropped.
    const QVariantList points { QVariantMap { { "pointId", 7 }, { "coord", "1;2;3;0" }, { "tolerances", "5;5;5;5" } },
        QVariantMap { { "pointId", 9 }, { "coord", "4;5;6;0" } } };
    QTest::newRow("two points, done") << QVariantMap { { "points", points } } << points << true;
    QTest::newRow("refused") << QVariantMap { { "points", points } } << points << false;
    // The caller leaves out "points" altogether, and the element must still get the key, with an
    // empty list.
    QTest::newRow("no points") << QVariantMap() << QVariantList() << true;
}

void TestArtCommands::loadPointsRelaysTheAnswer()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantList, sent);
    QFETCH(bool, doneOk);
    // Scripted before the sending, since the element may answer as soon as the instruction reaches
    // it.
    m_art.element().setAnswer(QStringLiteral("loadPoints"), ScriptedDriver::replies({ { { "doneOk", doneOk } } }));
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("loadPoints"), parameters, 5000);
    const ScriptedDriver::Record load = recorded(QStringLiteral("loadPoints"));
    QCOMPARE(load.parameters, (QVariantMap { { "parameters", QVariantMap { { "points", sent } } } }));
    QCOMPARE(load.replyTimeout, 4000);
    // For the "refused" row this asks for an explicit false; a reply without "doneOk" would give
    // an invalid value and fail.
    QCOMPARE(replyOf(exchange).value("doneOk"), QVariant(doneOk));
}

void TestArtCommands::addPointAnswersWithTheNewPoint()
{
    const QVariantMap point { { "doneOk", true }, { "errorMessage", "" }, { "pointId", 3 }, { "location1", 120 },
        { "location2", -5 }, { "location3", 40 }, { "axis1", 0 }, { "axis2", 0 }, { "axis3", 1 } };
    // The element nests the point under "results", while the caller is to find the same values at
    // the top level of the reply.
    m_art.element().setAnswer(QStringLiteral("addPoint"), ScriptedDriver::replies({ { { "results", point } } }));
    // The editor teaches with an empty map: the element gets an empty "parameters".
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("addPoint"), {}, 5000);
    const ScriptedDriver::Record add = recorded(QStringLiteral("addPoint"));
    QCOMPARE(add.parameters.keys(), QStringList { "parameters" });
    // The key is present, as checked above, but carries no value; an invalid variant and a null
    // one both pass.
    QVERIFY(!add.parameters.value("parameters").isValid() || add.parameters.value("parameters").isNull());
    QCOMPARE(add.replyTimeout, 4000);
    QVariantMap answer = replyOf(exchange);
    // This entry belongs to the order and not to the point, so it is removed before the values are
    // counted.
    answer.remove(QStringLiteral("orderFinished"));
    QCOMPARE(answer.size(), 9);
    // With the size fixed at 9, finding each of the nine keys with its value also rules out extra
    // entries.
    for (auto it = point.cbegin(); it != point.cend(); ++it)
        QVERIFY2(answer.value(it.key()) == it.value(), qPrintable(it.key()));

    // A caller's own map goes on unchanged.
    m_art.element().clearRecords();
    const QVariantMap request { { "label", "P3" }, { "tolerance", 2 } };
    m_art.bench().send(m_tool, QStringLiteral("addPoint"), { { "parameters", request } }, 5000);
    // The records were cleared above; otherwise recorded() would return the first "addPoint", the
    // one with the empty request.
    QCOMPARE(recorded(QStringLiteral("addPoint")).parameters.value("parameters"), QVariant(request));
}

void TestArtCommands::addPointWaitsForEveryValue_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("logged");
    // Holds eight of the nine values. The missing "errorMessage" is the case of the first row; the
    // rows about unreadable values put that key back.
    const QVariantMap point { { "doneOk", true }, { "pointId", 3 }, { "location1", 120 }, { "location2", -5 },
        { "location3", 40 }, { "axis1", 0 }, { "axis2", 0 }, { "axis3", 1 } };
    QTest::newRow("no errorMessage") << QVariantMap { { "results", point } } << true;
    // The one row without "results", and the one that expects no log line: such a reply is not
    // judged as an incomplete point.
    QTest::newRow("doneOk at the top level") << QVariantMap { { "doneOk", true } } << false;
    QTest::newRow("refusal without the point")
        << QVariantMap { { "results", QVariantMap { { "doneOk", false }, { "errorMessage", "no marker" } } } } << true;
    // Every name is there, but a value that fits no result is no value.
    QVariantMap unreadable = point;
    unreadable.insert(QStringLiteral("errorMessage"), QVariantMap());
    QTest::newRow("an errorMessage that is no text") << QVariantMap { { "results", unreadable } } << true;
    // Starts again from the eight values, so that the map of the row before is gone and the list
    // in "pointId" is what does not fit.
    unreadable = point;
    unreadable.insert(QStringLiteral("errorMessage"), QString());
    unreadable.insert(QStringLiteral("pointId"), QVariantList { 3 });
    QTest::newRow("a pointId that is a list") << QVariantMap { { "results", unreadable } } << true;
    // The setter takes a map holding its own name for the whole answer: that is no point either.
    QTest::newRow("doneOk wrapped in a map of its name")
        << QVariantMap { { "results", QVariantMap { { "doneOk", QVariantMap { { "doneOk", true } } } } } } << true;
}

void TestArtCommands::addPointWaitsForEveryValue()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, logged);
    // Created before the sending, so that it is already listening when the reply is handled.
    StationTest::LogCapture log;
    m_art.element().setAnswer(QStringLiteral("addPoint"), ScriptedDriver::replies({ reply }));
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("addPoint"), {}, 5000);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("addPoint"), 1));
    // No answer from the part: once the element has ended its order, the caller learns it failed.
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }));
    for (const QVariantMap &answer : exchange->replies)
        QVERIFY(!answer.value("doneOk").toBool());
    // Compared in both directions: a row with logged false fails if the error does appear.
    QCOMPARE(log.contains(QStringLiteral("ERROR: the ART element's addPoint reply lacks some of")), logged);
}

void TestArtCommands::deletePointSendsTheLowBits_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("pointId");
    QTest::newRow("70000") << QVariantMap { { "pointId", 70000 } } << 4464;
    // Text is expected to arrive as a number here, whereas "editPoint" hands the caller's text on
    // as text.
    QTest::newRow("text 12") << QVariantMap { { "pointId", "12" } } << 12;
    QTest::newRow("absent") << QVariantMap() << 0;
}

void TestArtCommands::deletePointSendsTheLowBits()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, pointId);
    m_art.element().setAnswer(QStringLiteral("deletePoint"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("deletePoint"), parameters, 5000);
    const ScriptedDriver::Record removal = recorded(QStringLiteral("deletePoint"));
    QCOMPARE(removal.parameters, (QVariantMap { { "parameters", QVariantMap { { "pointId", pointId } } } }));
    QCOMPARE(removal.replyTimeout, 4000);
    QCOMPARE(replyOf(exchange).value("doneOk"), QVariant(true));
}

void TestArtCommands::deletePointAndResetPointsRelayDoneOk()
{
    m_art.element().setAnswer(QStringLiteral("deletePoint"), ScriptedDriver::replies({ { { "doneOk", false } } }));
    auto exchange = m_art.bench().send(m_tool, QStringLiteral("deletePoint"), { { "pointId", 2 } }, 5000);
    // A refusal has to reach the caller as false, unlike with "setTarget", where only true is
    // published.
    QCOMPARE(replyOf(exchange).value("doneOk"), QVariant(false));

    m_art.element().setAnswer(QStringLiteral("resetPoints"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    exchange = m_art.bench().send(m_tool, QStringLiteral("resetPoints"), { { "pointId", 2 } }, 5000);
    const ScriptedDriver::Record reset = recorded(QStringLiteral("resetPoints"));
    // The "pointId" sent above must not come through: the instruction arrives without parameters,
    // not even an empty wrapper.
    QVERIFY(reset.parameters.isEmpty());
    QCOMPARE(reset.replyTimeout, 4000);
    QCOMPARE(replyOf(exchange).value("doneOk"), QVariant(true));

    // An empty reply answers nothing: the caller only sees the order end undone.
    m_art.element().setAnswer(QStringLiteral("resetPoints"), ScriptedDriver::replies({ QVariantMap() }));
    exchange = m_art.bench().send(m_tool, QStringLiteral("resetPoints"), {}, 5000);
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }));
    for (const QVariantMap &answer : exchange->replies)
        QVERIFY(!answer.value("doneOk").toBool());
}

void TestArtCommands::editPointWritesTheCommandBlock_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("7") << QVariantMap { { "id", 7 } } << QVariantList { 7, 400, 400, 400, 400, 3 };
    // tolerance2 is the second of the four, so 35 stands at index 2, behind the id and tolerance1;
    // the three tolerances not given become 400.
    QTest::newRow("12, tolerance2 35") << QVariantMap { { "id", 12 }, { "tolerance2", 35 } }
                                       << QVariantList { 12, 400, 35, 400, 400, 3 };
    QTest::newRow("text 12") << QVariantMap { { "id", "12" } } << QVariantList { "12", 400, 400, 400, 400, 3 };
    // This row and the next are the two ends of the accepted range; their neighbours 0 and 250 are
    // in the table of refused ids.
    QTest::newRow("1") << QVariantMap { { "id", 1 } } << QVariantList { 1, 400, 400, 400, 400, 3 };
    QTest::newRow("249") << QVariantMap { { "id", 249 } } << QVariantList { 249, 400, 400, 400, 400, 3 };
}

void TestArtCommands::editPointWritesTheCommandBlock()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantList, values);
    m_art.element().setAnswer(QStringLiteral("setValues"), ScriptedDriver::replies({ { { "doneOk", true } } }));
    m_art.bench().send(m_tool, QStringLiteral("editPoint"), parameters, 5000);
    const ScriptedDriver::Record write = recorded(QStringLiteral("setValues"));
    QCOMPARE(write.parameters, (QVariantMap { { "channel", "cmdRegisters" }, { "values", values } }));
    // Comparing variants may convert between text and number, depending on the Qt version, so "12"
    // and 12 could pass as equal above. The type of the id is therefore compared on its own.
    QCOMPARE(write.parameters.value("values").toList().first().userType(), values.first().userType());
    QCOMPARE(write.replyTimeout, 4000);
}

void TestArtCommands::editPointRefusesIdsOutOfRange_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("0") << QVariantMap { { "id", 0 } };
    QTest::newRow("250") << QVariantMap { { "id", 250 } };
    // Without an "id" the command must refuse too, and not write to some default point.
    QTest::newRow("absent") << QVariantMap();
}

void TestArtCommands::editPointRefusesIdsOutOfRange()
{
    QFETCH(QVariantMap, parameters);
    StationTest::LogCapture log;
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("editPoint"), parameters, 5000);
    // The refusal is answered by the tool itself, with no answer scripted at the element.
    QCOMPARE(replyOf(exchange).value("doneOk"), QVariant(false));
    const auto lines = log.linesContaining(QStringLiteral("ERROR: invalid tessaro id, the id must be between 1 and 249"));
    // One refused order logs one line. A failed comparison leaves the function, so first() below
    // is not reached with an empty list.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // A later instruction is the first thing the element hears.
    m_art.bench().send(m_tool, QStringLiteral("resetPoints"), {});
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("resetPoints"), 1));
    QCOMPARE(m_art.element().records().size(), 1);
}

void TestArtCommands::editPointPassesNothingOfTheReply()
{
    // "detail" comes from nowhere but the element's reply, so finding it at the caller would show
    // that the reply was passed on.
    m_art.element().setAnswer(QStringLiteral("setValues"), ScriptedDriver::replies({ { { "doneOk", false }, { "detail", "x" } } }));
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("editPoint"), { { "id", 7 } }, 5000);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("setValues"), 1));
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }));
    for (const QVariantMap &answer : exchange->replies)
        QVERIFY(!answer.contains("detail"));
}

void TestArtCommands::anErrorBelowEndsByTheTimeOut()
{
    // The device passes no Error: the tool's instruction ends by its own 4000 ms.
    m_art.element().setAnswer(QStringLiteral("deletePoint"), ScriptedDriver::error(3));
    QElapsedTimer clock;
    // Started before the sending, so the measured time includes the tool's whole wait. Of the 4000
    // ms, 5 % are 200, which gives the lower bound of 3800 below.
    clock.start();
    // The caller allows 9000 ms, so the tool's 4000 ms run out first and the ending seen is the
    // tool's.
    const auto exchange = m_art.bench().send(m_tool, QStringLiteral("deletePoint"), { { "pointId", 2 } }, 9000);
    QVERIFY(m_art.element().waitForRecords(QStringLiteral("deletePoint"), 1));
    QVERIFY(StationTest::waitUntil([&] { return !exchange->replies.isEmpty() || exchange->ended; }));
    // Not at once: the bus's reply timer is a coarse one, which Qt may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 3800, qPrintable(QString::number(clock.elapsed())));
    // The element's error must not surface at the caller: the time-out shows as an ordinary reply
    // with "doneOk" false.
    QVERIFY(exchange->errors.isEmpty());
    QCOMPARE(exchange->replies.first().value("doneOk"), QVariant(false));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestArtCommands)
#include "tst_art_commands.moc"
