/*
 * Drives the FH tool through a bench that plays the receiver device below it and the caller above
 * it. One tool element serves nearly the whole run: it joins the bus before each test, and
 * listening is stopped afterwards. The command tests check both the reply and what went on to the
 * device. The line tests feed numbered lines to a listening tool, whose lock state decides whether
 * a line counts, and compare the events; a last line that must give an event marks the point by
 * which earlier ones would have shown.
 */
#include <tohnichi_tool_bench.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>

#include <QtTest>

using namespace TohnichiTest;

namespace {

// Has to equal the id in PToolTohnichiFh::pluginIdentity.
const QUuid c_pluginId(QStringLiteral("{7036c10a-3f58-4087-b765-cb8f0fb8af60}"));

} // namespace

/*
 * The FH tool above a scripted MFH receiver: its commands, and its
 * listening, where the wrench's identifier tells OK from NOK and nothing is
 * sent back to the wrench.
 */
class TestTohnichiFhTool : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests, so whatever one test leaves behind, such as the lock state, is still
    // there for the next.
    TohnichiToolBench m_bench { QStringLiteral("plgn_tool_tohnichi_fh"), c_pluginId };
    QUuid m_tool;

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each test function and, for data-driven tests,
    // around each row.
    void init();
    void cleanup();
    void cleanupTestCase();

    void identityAndCommands();
    void undeclaredCommandsAreUnknown_data();
    void undeclaredCommandsAreUnknown();
    void answeredWithoutTheDevice_data();
    void answeredWithoutTheDevice();
    void startTargetsTheBreakPoint_data();
    void startTargetsTheBreakPoint();
    void theIdentifierIsTheVerdict_data();
    void theIdentifierIsTheVerdict();
    void unconfiguredIdentifiersAndBreakPoint();
    void lockedAndRepeatedLinesGiveNoEvent();
    void stopEndsTheOrderAndTheDevicesListening();
};

void TestTohnichiFhTool::initTestCase()
{
    QVERIFY(m_bench.start());
    // "serial" is compared with the serial in the wrench's line, while "serialNumber" is only
    // reported in the events; the expected maps below therefore carry SN-9, not WR-07.
    m_tool = m_bench.addTool({ { "name", "FH1" },
        { "parameters",
            QVariantMap { { "serial", "WR-07" }, { "3digit_id_ok", "101" }, { "3digit_id_nok", "102" },
                { "breakPoint", 25 }, { "serialNumber", "SN-9" } } } });
    QVERIFY(!m_tool.isNull());
}

void TestTohnichiFhTool::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    // Cleared after joining the bus, so that the checks on sent() count only what the test itself
    // causes.
    m_bench.clearSent();
}

void TestTohnichiFhTool::cleanup()
{
    // Also runs after tests that never listened and after the one that has already stopped, so
    // stopping must succeed with nothing left to end.
    QVERIFY(m_bench.stopListening());
}

void TestTohnichiFhTool::cleanupTestCase()
{
    m_bench.leaveBus();
}

void TestTohnichiFhTool::identityAndCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QStringList commands;
    QVariant toolType, typeName;
    // The lambda runs in the tool's own thread. The blocking connection makes the test wait for
    // it, which keeps the locals captured by reference valid; the same call would deadlock if the
    // tool lived in the test's thread.
    QMetaObject::invokeMethod(tool,
        [&] {
            commands = tool->commandNames();
            toolType = tool->getProperty(QStringLiteral("toolType"));
            typeName = tool->getProperty(QStringLiteral("typeName"));
        },
        Qt::BlockingQueuedConnection);
    QCOMPARE(commands, QStringList({ "getDirection", "init", "startListening", "startTightening", "stopTightening" }));
    QCOMPARE(toolType, QVariant(0));
    QCOMPARE(typeName, QVariant(QStringLiteral("tightening")));
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Tohnichi (fh/fhw)"));
    QCOMPARE(tool->metaObject()->className(), "TohnichiFhTool::PToolTohnichiFh");
}

void TestTohnichiFhTool::undeclaredCommandsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("getPresetInfo") << "getPresetInfo";
    QTest::newRow("connect") << "connect";
}

void TestTohnichiFhTool::undeclaredCommandsAreUnknown()
{
    QFETCH(QString, command);
    // Emptied per row, so that the single error expected below belongs to this command.
    m_bench.relay().clear();
    const auto exchange = m_bench.send(command, { { "prog", 1 } });
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
    QCOMPARE(m_bench.unknownCommandErrors(m_tool), 1);
    QVERIFY(m_bench.sent().isEmpty());
}

void TestTohnichiFhTool::answeredWithoutTheDevice_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("direction") << "getDirection" << "direction" << QVariant(1);
    QTest::newRow("init") << "init" << "doneOk" << QVariant(true);
    QTest::newRow("stop") << "stopTightening" << "lockStatus" << QVariant(QStringLiteral("locked"));
}

void TestTohnichiFhTool::answeredWithoutTheDevice()
{
    QFETCH(QString, command);
    QFETCH(QString, result);
    QFETCH(QVariant, value);

    const auto exchange = m_bench.send(command, {});
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
    QCOMPARE(exchange->replies.first().value(result), value);
    // Waits before looking at sent(), so that a message going out late would still be caught.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(m_bench.sent().isEmpty());
}

void TestTohnichiFhTool::startTargetsTheBreakPoint_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("deviceReply");
    QTest::addColumn<double>("torque");
    QTest::addColumn<QString>("lockStatus");

    // The device finds a preset with its own torqueMin, yet the reply expected below holds the
    // break point alone: the looked-up limits do not reach the caller.
    const QVariantMap found { { "cmd_success", true }, { "presetData", QVariantMap { { "torqueMin", 1 } } } };
    QTest::newRow("the element's break point") << QVariantMap { { "program", 2 }, { "locking", 0 } } << found << 2500.0
                                               << "unlocked";
    // The caller's value wins over the element's 25. Torque is given in hundredths of N.m, so 12.5
    // becomes 1250, and locking 1 leaves the tool locked.
    QTest::newRow("the caller's break point")
        << QVariantMap { { "program", 2 }, { "locking", 1 }, { "breakPoint", 12.5 } } << found << 1250.0 << "locked";
    // The break point comes from the element, not from the lookup, so 25 still gives 2500 when the
    // device reports failure.
    QTest::newRow("a failed lookup still answers")
        << QVariantMap { { "program", 8 }, { "locking", 0 } } << QVariantMap { { "cmd_success", false } } << 2500.0
        << "unlocked";
}

void TestTohnichiFhTool::startTargetsTheBreakPoint()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, deviceReply);
    QFETCH(double, torque);
    QFETCH(QString, lockStatus);

    const QVariantMap reply = m_bench.startTightening(parameters, deviceReply);
    QCOMPARE(reply.value("presetData").toMap(), QVariantMap({ { "torque", torque } }));
    QCOMPARE(reply.value("lockingData").toMap().value("lockStatus"), QVariant(lockStatus));
    QCOMPARE(m_bench.sent().size(), 1);
    // Only the program goes to the device, renamed to "pset_id"; "locking" and "breakPoint" are
    // used by the tool itself.
    QCOMPARE(m_bench.sent().first().parameters, QVariantMap({ { "pset_id", parameters.value("program") } }));
    QCOMPARE(m_bench.sent().first().replyTimeout, 3000);
}

void TestTohnichiFhTool::theIdentifierIsTheVerdict_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<QVariantMap>("expected");

    // Builds the complete event, since the maps are compared whole: a NOK that carried a
    // "convertedTorque" would fail, as would any extra key.
    const auto event = [](int status, const QString &abstract, bool withTorque) {
        QVariantMap map { { "status", status }, { "abstract", abstract }, { "presetNo", 1 }, { "eventCountNo", 7 },
            { "serialNumber", "SN-9" }, { "validityDate", "" }, { "toolName", "FH1" } };
        if (withTorque)
            map.insert("convertedTorque", 2500);
        return map;
    };
    const QVariantMap ok = event(1, QStringLiteral("Status: OK,  Break point: 25Nm"), true);
    const QVariantMap nok = event(2, QStringLiteral("Status: NOK"), false);
    const QVariantMap wrong = event(2, QStringLiteral("Status: WRONG SERIAL"), false);

    QTest::newRow("OK, three fields") << QByteArray("H,101,WR-07") << false << ok;
    QTest::newRow("OK, five fields") << QByteArray("H,101,WR-07,a,b") << false << ok;
    // With six fields the serial is read from the fourth; reading the third would give "x" and a
    // wrong serial.
    QTest::newRow("OK, six fields, serial in the fourth") << QByteArray("H,101,x,WR-07,a,b") << false << ok;
    QTest::newRow("NOK") << QByteArray("H,102,WR-07") << false << nok;
    // An empty map stands for no event at all.
    QTest::newRow("neither") << QByteArray("H,103,WR-07") << false << QVariantMap();
    // The comparison is case-sensitive: wr-07 is another wrench than WR-07, even with the OK
    // identifier.
    QTest::newRow("wrong serial") << QByteArray("H,101,wr-07") << false << wrong;
    QTest::newRow("wrong serial, ignored") << QByteArray("H,101,WR-08") << true << QVariantMap();
    // The explicit length of 16 keeps the zero byte and "junk" in the array; without it the
    // literal would end at WR-07 and the row would test nothing new.
    QTest::newRow("a serial up to a zero byte") << QByteArray("H,101,WR-07\0junk", 16) << false << ok;
}

void TestTohnichiFhTool::theIdentifierIsTheVerdict()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, ignore);
    QFETCH(QVariantMap, expected);

    QVERIFY(m_bench.unlock({ { "torqueMin", 1 } }));
    QVERIFY(m_bench.listen(m_tool));
    m_bench.line(frame, 7, ignore);
    // A plain OK line under a new number follows the line under test. Once its event 8 is there,
    // the first line has been handled, so "neither" and "ignored" are proven by a count of 1
    // without waiting for a timeout.
    m_bench.line("H,101,WR-07", 8);
    QVERIFY(m_bench.waitForEvents(expected.isEmpty() ? 1 : 2));
    const QList<QVariantMap> events = m_bench.events();
    QCOMPARE(events.size(), expected.isEmpty() ? 1 : 2);
    // Compared only when an event is due; otherwise the first event is already number 8.
    if (!expected.isEmpty())
        QCOMPARE(events.first(), expected);
    QCOMPARE(events.last().value("eventCountNo"), QVariant(8));
    QVERIFY(m_bench.sentNamed(QStringLiteral("sendJudgement")).isEmpty());
}

void TestTohnichiFhTool::unconfiguredIdentifiersAndBreakPoint()
{
    StationTest::LogCapture log;
    // A second element with nothing but a name and a serial. It takes the bus here, and init()
    // joins m_tool again for the next test.
    const QUuid bare = m_bench.addTool({ { "name", "FH2" }, { "parameters", QVariantMap { { "serial", "WR-07" } } } });
    QVERIFY(!bare.isNull());
    QVERIFY(m_bench.joinBus(bare));
    const QVariantMap reply = m_bench.startTightening({ { "program", 1 }, { "locking", 0 } }, { { "cmd_success", false } });
    QCOMPARE(reply.value("presetData").toMap(), QVariantMap({ { "torque", 0.0 } }));
    QVERIFY(m_bench.listen(bare));
    // With no identifiers configured, 101 matches neither verdict and gives no event. The next
    // line still does, because its serial differs: a wrong serial is reported without a known
    // identifier.
    m_bench.line("H,101,WR-07", 1);
    m_bench.line("H,102,wr-07", 2);
    QVERIFY(m_bench.waitForEvents(1));
    QCOMPARE(m_bench.events().size(), 1);
    QCOMPARE(m_bench.events().first().value("abstract"), QVariant(QStringLiteral("Status: WRONG SERIAL")));
    QVERIFY(log.count(QStringLiteral("3digit_id_ok")) >= 1);
}

void TestTohnichiFhTool::lockedAndRepeatedLinesGiveNoEvent()
{
    // An earlier test may have left the tool unlocked, so it is locked explicitly before the first
    // lines.
    const auto stop = m_bench.send(QStringLiteral("stopTightening"), {});
    QVERIFY(StationTest::waitUntil([&] { return stop->ended(); }, StationTest::c_eventuallyMs));
    StationTest::LogCapture log;
    QVERIFY(m_bench.listen(m_tool));
    m_bench.line("H,101,WR-07", 1);
    // While locked, even an unsupported line passes without a log entry.
    m_bench.line("unsupported", 2);
    QVERIFY(m_bench.unlock({ { "torqueMin", 1 } }));
    // Number 2 was already used by the locked line above and still gives an event here, so a line
    // dropped while locked is not remembered. The repeat that follows is the same click and gives
    // none.
    m_bench.line("H,101,WR-07", 2);
    m_bench.line("H,101,WR-07", 2);
    // Seven fields fit none of the accepted layouts: this is the one logged line, and number 3
    // gives no event.
    m_bench.line("H,101,WR-07,a,b,c,d", 3);
    m_bench.line("H,102,WR-07", 4);
    QVERIFY(m_bench.waitForEvents(2));
    const QList<QVariantMap> events = m_bench.events();
    QStringList ids;
    for (const QVariantMap &event : events)
        ids << event.value("eventCountNo").toString() + event.value("abstract").toString();
    // Ends the test here on a wrong count, with the collected events in the message, before at(1)
    // could go out of range.
    QVERIFY2(events.size() == 2, qPrintable(ids.join("|")));
    QCOMPARE(events.at(0).value("eventCountNo"), QVariant(2));
    QCOMPARE(events.at(1).value("eventCountNo"), QVariant(4));
    // Only the unsupported line after the unlock is logged.
    QCOMPARE(log.count(QStringLiteral("ERROR: Received unsupported frame:")), 1);
}

void TestTohnichiFhTool::stopEndsTheOrderAndTheDevicesListening()
{
    const auto listening = m_bench.listen(m_tool);
    QVERIFY(listening);
    QVERIFY(m_bench.stopListening());
    QVERIFY(listening->errors.isEmpty());
    // The order has ended for the caller by now; this checks that the device is told to stop
    // listening as well.
    QVERIFY(m_bench.waitForNamed(QStringLiteral("stopListening"), 1));
}

QTEST_GUILESS_MAIN(TestTohnichiFhTool)
#include "tst_tohnichi_fh_tool.moc"
