/*
 * A test plays both ends here: it sends a command to the tool through m_bench, looks at the
 * instructions the tool passed on to its device, answers them with replies of its own and checks
 * what the caller finally gets. initTestCase makes two tools that the tests share, and two tests
 * add further ones with their own channels. Qt Test runs init() and cleanup() around each test
 * function and each data row, so a run starts with m_tool addressed and an empty record, and ends
 * with a check for orders left open.
 */
#include "ptl_bench.h"

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <test_support/log_capture.h>

#include <QtTest>

using namespace PickToLightTest;
using StationTest::Exchange;
using StationTest::LogCapture;

/*
 * The pick-to-light tool's identity and its one-shot commands ("init",
 * "setValue", "getValue"): what reaches the device, key by key, and what
 * the caller gets for each answer, malformed answer or silence.
 */
class TestPtlCommands : public QObject
{
    Q_OBJECT

private:
    //! Waits for the device's \a count instructions and checks that no further one follows.
    QList<Sent> exactlySent(int count);

    Bench m_bench;
    QUuid m_tool;
    // Configured with a name alone, so "init" finds no light to write.
    QUuid m_bare;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theToolHasItsIdentityAndCommands();
    void otherCommandsAreUnknown_data();
    void otherCommandsAreUnknown();

    void initSwitchesListedLightsOffAfterTheAnswers();
    void initSwitchesLinkedLightsOfTheChannelMap();
    void initTellsAFailedWrite_data();
    void initTellsAFailedWrite();
    void initWithNothingToWriteAnswersAtOnce();

    void setValueWritesTheLinkedChannel_data();
    void setValueWritesTheLinkedChannel();
    void setValueFollowsTheDeviceAnswer_data();
    void setValueFollowsTheDeviceAnswer();
    void getValueReadsTheLinkedChannel_data();
    void getValueReadsTheLinkedChannel();
    void getValueWithoutValueInTheAnswerGivesNone();
    void aChannelThatCannotBeAddressedIsRefused_data();
    void aChannelThatCannotBeAddressedIsRefused();
    void aSilentDeviceEndsTheCommandUndone();
};

// The quiet period of 100 ms catches a surplus instruction, which waiting for the expected number
// alone would let through. Callers compare the size of the returned list before they index it,
// since fewer instructions than expected may have come.
QList<Sent> TestPtlCommands::exactlySent(int count)
{
    // For 0 there is nothing to wait for, and the quiet period is the whole check.
    if (count > 0)
        m_bench.waitForSent(count);
    m_bench.nothingMoreWithin(100);
    return m_bench.sent();
}

void TestPtlCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    QVariantMap configuration = twoPositions();
    // value() hands out a copy, so the extended map has to be inserted back into the configuration
    // below.
    QVariantMap channels = configuration.value("channels").toMap();
    // P3.EN becomes a channel of the tool but gets no link to the device. The failed-write test
    // and the refusal test depend on that.
    channels.insert("P3.EN", QVariantMap { { "activeLevelHigh", true } });
    configuration.insert("channels", channels);
    m_tool = m_bench.addTool(configuration);
    QVERIFY(!m_tool.isNull());
    m_bare = m_bench.addTool({ { "name", "PTL bare" } });
    QVERIFY(!m_bare.isNull());
}

// Some tests leave the bench addressing another tool, so m_tool is joined again before each run.
// Clearing the record makes index 0 and the counts refer to the running test.
void TestPtlCommands::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestPtlCommands::cleanup()
{
    // One-shot commands leave no order behind, whatever their end.
    QVERIFY(m_bench.noOpenOrder(m_tool));
    // The shared bare tool is checked as well because one test addresses it. Tools made inside a
    // test are checked in that test, as their ids are local to it.
    QVERIFY(m_bench.noOpenOrder(m_bare));
}

void TestPtlCommands::theToolHasItsIdentityAndCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Tool Velmar PickToLight"));
    QCOMPARE(int(tool->pluginType()), 0x546F6F6C);
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tool->pluginSubTypeName()), QByteArray("picking"));
    QCOMPARE(tool->getProperty(QStringLiteral("toolType")), QVariant(2));
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("picking")));
    QCOMPARE(tool->commandNames(), (QStringList { "getValue", "init", "setValue", "startPicking" }));
    // The element's published list is sorted before the comparison, so its order does not matter.
    // commandNames() is compared above as it stands and must therefore come in alphabetical order.
    QStringList published = m_bench.manager().manager()->getElement(m_tool)->pluginCommandList();
    published.sort();
    QCOMPARE(published, tool->commandNames());
}

void TestPtlCommands::otherCommandsAreUnknown_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "connect", "disconnect", "listenToAll", "startListening" })
        QTest::newRow(command) << command;
}

// The refusal is looked for among the error messages on the bus, filtered by the tool as their
// source. Comparing the whole list of codes demands exactly one error, so a second one fails the
// test as much as a different code does.
void TestPtlCommands::otherCommandsAreUnknown()
{
    QFETCH(QString, command);
    // Has to come before the send, otherwise errors recorded for an earlier row would be counted
    // too.
    m_bench.relay().clear();
    const auto exchange = m_bench.send(command, {});
    QTRY_VERIFY_WITH_TIMEOUT(exchange->ended(), StationTest::c_eventuallyMs);
    QList<int> codes;
    for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error)) {
        if (error.src == m_tool)
            codes.append(error.body.value("errorCode").toInt());
    }
    QCOMPARE(codes, QList<int>({ int(IMessenger::CeUnknownCommand) }));
    QCOMPARE(exactlySent(0).size(), 0);
}

// A light is switched off by writing the opposite of its active level: DO1 is active high and gets
// 0, DO2 has no "activeLevelHigh" and gets 1. The entry "x" is not a map and yields no write. DO3
// carries its settings as a list of sub-parameters and gets 0 like DO1, so four entries give three
// writes.
void TestPtlCommands::initSwitchesListedLightsOffAfterTheAnswers()
{
    const QUuid listed = m_bench.addTool({ { "name", "PTL listed" },
        { "channels",
            QVariantList { QVariantMap { { "enable", "DO1" }, { "activeLevelHigh", true } },
                QVariantMap { { "enable", "DO2" } }, "x",
                // The same settings as {"id", "value"} sub-parameters.
                QVariantMap { { "value",
                    QVariantList { QVariantMap { { "id", "enable" }, { "value", "DO3" } },
                        QVariantMap { { "id", "activeLevelHigh" }, { "value", true } } } } } } } });
    QVERIFY(!listed.isNull());
    QVERIFY(m_bench.joinBus(listed));
    const auto exchange = m_bench.send("init", {});
    const QList<Sent> sent = exactlySent(3);
    QCOMPARE(sent.size(), 3);
    for (const Sent &write : sent) {
        QCOMPARE(write.name, QStringLiteral("setValues"));
        QCOMPARE(write.replyTimeout, 4000);
    }
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "channel", "DO1" }, { "values", 0 } }));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "channel", "DO2" }, { "values", 1 } }));
    QCOMPARE(sent.at(2).parameters, (QVariantMap { { "channel", "DO3" }, { "values", 0 } }));

    m_bench.answer(sent.at(0), { { "doneOk", true } });
    m_bench.answer(sent.at(1), { { "doneOk", true } });
    // One light may still be on: nothing is reported yet.
    QVERIFY(!StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 200));
    // With the third answer no write is outstanding, and only then may the reply come.
    m_bench.answer(sent.at(2), { { "doneOk", true } });
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
    QVERIFY(m_bench.noOpenOrder(listed));
}

void TestPtlCommands::initSwitchesLinkedLightsOfTheChannelMap()
{
    const QUuid mapped = m_bench.addTool({ { "name", "PTL mapped" },
        { "channels",
            QVariantMap { { "P1.EN", QVariantMap { { "activeLevelHigh", true } } }, { "P1.ST", QVariantMap {} },
                { "P2.EN", QVariantMap { { "activeLevelHigh", false } } }, { "P3.EN", QVariantMap {} } } },
        { "links", links({ { "DO5", "P1.EN" }, { "DI5", "P1.ST" }, { "DO6", "P2.EN" } }) } });
    QVERIFY(!mapped.isNull());
    QVERIFY(m_bench.joinBus(mapped));
    // Created before the send, so that the line logged while the command runs is captured.
    LogCapture log;
    const auto exchange = m_bench.send("init", {});
    const QList<Sent> sent = exactlySent(2);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "channel", "DO5" }, { "values", 0 } }));
    QCOMPARE(sent.at(1).parameters, (QVariantMap { { "channel", "DO6" }, { "values", 1 } }));
    QCOMPARE(log.count("ERROR: Tool channel: P3.EN is not linked to device"), 1);
    for (const Sent &write : sent)
        m_bench.answer(write, { { "doneOk", true } });
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
    QVERIFY(m_bench.noOpenOrder(mapped));
}

// Only an explicit false counts as a failure; an answer that lacks "doneOk" passes as success. The
// setValue test takes over the same rows.
void TestPtlCommands::initTellsAFailedWrite_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("doneOk");
    QTest::newRow("done") << QVariantMap { { "doneOk", true } } << true;
    QTest::newRow("without doneOk") << QVariantMap {} << true;
    QTest::newRow("failed") << QVariantMap { { "doneOk", false } } << false;
}

// The first write succeeds in every row and the second gets the row's answer, so the "failed" row
// shows that one bad write out of two is enough to fail the whole command.
void TestPtlCommands::initTellsAFailedWrite()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, doneOk);
    const auto exchange = m_bench.send("init", {});
    // P1's and P2's lights; P3's has no link.
    const QList<Sent> sent = exactlySent(2);
    QCOMPARE(sent.size(), 2);
    m_bench.answer(sent.at(0), { { "doneOk", true } });
    m_bench.answer(sent.at(1), answer);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(doneOk));
}

void TestPtlCommands::initWithNothingToWriteAnswersAtOnce()
{
    QVERIFY(m_bench.joinBus(m_bare));
    // The second run shows that the first one left nothing behind that would block or delay the
    // command.
    for (int run = 0; run < 2; ++run) {
        const auto exchange = m_bench.send("init", {});
        QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
    }
    QCOMPARE(exactlySent(0).size(), 0);
}

// The value is cut to its low 16 bits: 65537 is 65536 + 1, so 1 is written. Without a "value" the
// tool writes 1, and "state" has no influence, since value 0 with state "ON" still writes 0.
void TestPtlCommands::setValueWritesTheLinkedChannel_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("written");
    QTest::newRow("low 16 bits") << QVariantMap { { "channel", "P1.EN" }, { "value", 65537 } }
                                 << QVariantMap { { "channel", "DO1" }, { "values", 1 } };
    QTest::newRow("default 1") << QVariantMap { { "channel", "P2.EN" } }
                               << QVariantMap { { "channel", "DO2" }, { "values", 1 } };
    QTest::newRow("off, state ignored") << QVariantMap { { "channel", "P1.EN" }, { "value", 0 }, { "state", "ON" } }
                                        << QVariantMap { { "channel", "DO1" }, { "values", 0 } };
}

void TestPtlCommands::setValueWritesTheLinkedChannel()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, written);
    const auto exchange = m_bench.send("setValue", parameters);
    const QList<Sent> sent = exactlySent(1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).name, QStringLiteral("setValues"));
    QCOMPARE(sent.at(0).replyTimeout, 4000);
    QCOMPARE(sent.at(0).parameters, written);
    // QVariant compares numbers of different types by value, so the map comparison above could
    // accept another numeric type. This line insists on an int.
    QCOMPARE(sent.at(0).parameters.value("values").userType(), int(QMetaType::Int));
    m_bench.answer(sent.at(0), { { "doneOk", true } });
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(true));
}

// The shared rows supply the columns "answer" and "doneOk", whose names and types must match the
// QFETCH calls of the test below.
void TestPtlCommands::setValueFollowsTheDeviceAnswer_data()
{
    initTellsAFailedWrite_data();
}

void TestPtlCommands::setValueFollowsTheDeviceAnswer()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, doneOk);
    const auto exchange = m_bench.send("setValue", { { "channel", "P1.EN" }, { "value", 1 } });
    m_bench.answer(m_bench.sentAt(0), answer);
    QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(doneOk));
}

// Whatever type the device answers with, the caller gets an integer: true becomes 1, false becomes
// 0 and the text "12" becomes 12.
void TestPtlCommands::getValueReadsTheLinkedChannel_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("deviceChannel");
    QTest::addColumn<QVariant>("deviceValue");
    QTest::addColumn<int>("value");
    QTest::newRow("detector true") << "P1.ST" << "DI1" << QVariant(true) << 1;
    QTest::newRow("detector false") << "P2.ST" << "DI2" << QVariant(false) << 0;
    QTest::newRow("light 1") << "P1.EN" << "DO1" << QVariant(1) << 1;
    QTest::newRow("text") << "P2.EN" << "DO2" << QVariant("12") << 12;
}

void TestPtlCommands::getValueReadsTheLinkedChannel()
{
    QFETCH(QString, channel);
    QFETCH(QString, deviceChannel);
    QFETCH(QVariant, deviceValue);
    QFETCH(int, value);
    const auto exchange = m_bench.send("getValue", { { "channel", channel } });
    const QList<Sent> sent = exactlySent(1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).name, QStringLiteral("getValue"));
    QCOMPARE(sent.at(0).replyTimeout, 4000);
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "channel", deviceChannel } }));
    m_bench.answer(sent.at(0), { { "value", deviceValue } });
    const QVariantMap reply = finalReply(exchange);
    QCOMPARE(reply.value("value"), QVariant(value));
}

// The device answers under "values", the key used for writing, while a read expects "value". The
// tool does not take the list's 1 as a reading: it logs the format error once and gives the caller
// no "value".
void TestPtlCommands::getValueWithoutValueInTheAnswerGivesNone()
{
    LogCapture log;
    const auto exchange = m_bench.send("getValue", { { "channel", "P1.ST" } });
    m_bench.answer(m_bench.sentAt(0), { { "values", QVariantList { 1 } } });
    const QVariantMap reply = finalReply(exchange);
    QVERIFY2(!reply.contains("value"), qPrintable(reply.keys().join(", ")));
    // Accepts a "doneOk" of false as well as a missing one; only a reported success would be
    // wrong.
    QVERIFY2(reply.value("doneOk") != QVariant(true), qPrintable(convVariantMapToString(reply)));
    QCOMPARE(log.count("ERROR: Invalid reply format"), 1);
}

void TestPtlCommands::aChannelThatCannotBeAddressedIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("line");
    QTest::newRow("setValue, empty") << "setValue" << "" << "ERROR: Channel not managed";
    QTest::newRow("getValue, empty") << "getValue" << "" << "ERROR: Channel not managed";
    QTest::newRow("setValue, unlinked") << "setValue" << "P3.EN" << "ERROR: Tool channel: P3.EN is not linked to device";
    QTest::newRow("getValue, unlinked") << "getValue" << "P3.ST" << "ERROR: Tool channel: P3.ST is not linked to device";
}

// The refusal needs no answer from the device: the reply comes with "doneOk" false, the reason is
// logged once and no instruction goes out. The "value" parameter is sent with getValue as well and
// changes nothing there.
void TestPtlCommands::aChannelThatCannotBeAddressedIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QString, line);
    LogCapture log;
    const auto exchange = m_bench.send(command, { { "channel", channel }, { "value", 1 } });
    const QVariantMap reply = finalReply(exchange);
    QCOMPARE(reply.value("doneOk"), QVariant(false));
    QVERIFY(!reply.contains("value"));
    QCOMPARE(log.count(line), 1);
    QCOMPARE(exactlySent(0).size(), 0);
}

// No answer is ever given here, so the tool itself has to end the command with "doneOk" false and
// close its order.
void TestPtlCommands::aSilentDeviceEndsTheCommandUndone()
{
    for (const QString &command : { QStringLiteral("setValue"), QStringLiteral("init") }) {
        // Without this, the instruction recorded for setValue would satisfy waitForSent(1) in the
        // round for "init".
        m_bench.clearSent();
        // The 20000 lies well above the reply timeout of 4000 that the tool puts on its
        // instructions to the device.
        const auto exchange = m_bench.send(command, { { "channel", "P1.EN" } }, false, 20000);
        QVERIFY(m_bench.waitForSent(1));
        QCOMPARE(finalReply(exchange).value("doneOk"), QVariant(false));
        QVERIFY(m_bench.noOpenOrder(m_tool));
    }
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestPtlCommands)
#include "tst_ptl_commands.moc"
