/*
 * Places the tool between a caller and a device whose part the test plays itself. The test sends
 * an instruction to the tool, looks at what the tool passed on to the device, and answers as the
 * device with a value, an error, an accepted order or nothing. The outcome is then read from the
 * Exchange that collects the caller's replies. Before each test the record of sent instructions is
 * emptied, so sent().first() is the first one the test caused. Listenings that were accepted are
 * stopped and awaited before their test ends.
 */
#include "gpio_tool_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace GpioToolTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_value = QStringLiteral("value");
// In a listening, "value" is the judged result and "lastValue" the reading it came from: a rise to
// 1 under "RE" gives true beside 1.
const QString c_lastValue = QStringLiteral("lastValue");

//! The replies of \a exchange that carry a reading, each as its ("value", "lastValue").
QList<QPair<QVariant, QVariant>> readingsOf(const Exchange &exchange)
{
    QList<QPair<QVariant, QVariant>> readings;
    for (const QVariantMap &reply : exchange.replies) {
        // The reply that closes an order may carry a "lastValue" too; counting it would add a
        // reading the device never sent.
        if (reply.contains(c_lastValue) && !reply.contains(QStringLiteral("orderFinished")))
            readings.append({ reply.value(c_value), reply.value(c_lastValue) });
    }
    return readings;
}

} // namespace

/*
 * What the GPIO tool reads from its device above a scripted device: one
 * value ("getValue"), the readings of a listening judged against its edge
 * condition ("startListening"), the combined inputs ("listenToAll"), and
 * "init", which reads and writes nothing.
 */
class TestGpioToolReadings : public QObject
{
    Q_OBJECT

private:
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange);
    // Polls instead of looking once, so it does not matter whether the tool drops the order before
    // or after its reply reaches the caller.
    bool noOpenOrder() { return waitUntil([&] { return m_bench.openOrders(m_tool).isEmpty(); }); }
    //! Starts "startListening" on "button" with \a edge; the listening the device accepted, through \a listen.
    QSharedPointer<Exchange> listen(const QString &edge, qulonglong &orderId, Sent &listen);

    Bench m_bench;
    QUuid m_tool;
    // A tool with neither channels nor links, which must still answer "init".
    QUuid m_bare;

private slots:
    void initTestCase();
    void init();

    void getValueKeepsSixteenBits_data();
    void getValueKeepsSixteenBits();
    void inputsAndOutputsAreReadAlike_data();
    void inputsAndOutputsAreReadAlike();
    void unreadableChannelsAreAnsweredAtOnce_data();
    void unreadableChannelsAreAnsweredAtOnce();
    void aReplyWithoutValueGivesNoValue();
    void aBusErrorGivesNoValue();
    void aSilentDeviceGivesNoValue();

    void initAnswersAtOnceAndSendsNothing();

    void conditionsJudgeEachReading_data();
    void conditionsJudgeEachReading();
    void malformedReadingsAreNotReported_data();
    void malformedReadingsAreNotReported();
    void listeningRefusesUnusableChannels_data();
    void listeningRefusesUnusableChannels();
    void stoppingTheListeningStopsTheDevices();

    void listenToAllRelaysTheCombinedInputs();
};

// Gives the last reply once the exchange has ended, or whatever has come when the wait runs out.
// An empty map means no reply at all, and it lacks "value" as well, so a missing "value" alone
// does not prove that the tool answered.
QVariantMap TestGpioToolReadings::resultOf(const QSharedPointer<Exchange> &exchange)
{
    waitUntil([&] { return exchange->ended(); });
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

QSharedPointer<Exchange> TestGpioToolReadings::listen(const QString &edge, qulonglong &orderId, Sent &instruction)
{
    const auto exchange = m_bench.send("startListening", { { "channel", "button" }, { "edge", edge } }, true);
    // If the tool sends nothing, the order number and the instruction stay as the caller set them.
    if (!m_bench.waitForSent(1))
        return exchange;
    instruction = m_bench.sent().first();
    // Accepting tells the tool the number of the device's order and the instruction that ends it.
    // Readings are later sent under this number.
    orderId = m_bench.accept(instruction, QStringLiteral("stopListening"));
    return exchange;
}

void TestGpioToolReadings::initTestCase()
{
    QVERIFY(m_bench.start());
    // Only "led" and "button" are linked, to DO2 and DI0. "x" has no link and serves the tests of
    // refused channels.
    m_tool = m_bench.addTool({ { "name", "GPIO1" },
        { "channels",
            QVariantList { toolChannel("led", "out", "digitalInput"), toolChannel("button", "in", "digitalOutput"),
                toolChannel("x", "in") } },
        { "links", links({ { "DO2", "led" }, { "DI0", "button" } }) } });
    QVERIFY(!m_tool.isNull());
    m_bare = m_bench.addTool({ { "name", "GPIO2" } });
    QVERIFY(!m_bare.isNull());
}

// QtTest calls this before each test function and each data row. Joining comes first because
// another test may have moved the bench to m_bare, and clearing afterwards drops anything sent in
// the meantime.
void TestGpioToolReadings::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestGpioToolReadings::getValueKeepsSixteenBits_data()
{
    QTest::addColumn<QVariant>("device");
    QTest::addColumn<int>("result");
    // Only the low sixteen bits are kept: 70000 - 65536 = 4464.
    QTest::newRow("70000") << QVariant(70000) << 4464;
    // The largest value that fits. It must stay 65535 and not turn into -1, so the sixteen bits
    // are unsigned.
    QTest::newRow("65535") << QVariant(65535) << 65535;
    QTest::newRow("text number") << QVariant("12") << 12;
    // Text that is no number counts as 0 and is not treated as an error.
    QTest::newRow("text") << QVariant("abc") << 0;
    QTest::newRow("true") << QVariant(true) << 1;
    QTest::newRow("0") << QVariant(0) << 0;
}

void TestGpioToolReadings::getValueKeepsSixteenBits()
{
    QFETCH(QVariant, device);
    QFETCH(int, result);
    const auto exchange = m_bench.send("getValue", { { "channel", "led" } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent sent = m_bench.sent().first();
    QCOMPARE(sent.name, QStringLiteral("getValue"));
    // The caller's channel "led" reaches the device under its linked name.
    QCOMPARE(sent.parameters, (QVariantMap { { "channel", "DO2" } }));
    // The caller gave no "replyTimeout" here, so this is the tool's own choice.
    QCOMPARE(sent.replyTimeout, 4000);
    m_bench.answer(sent, { { c_value, device } });
    const QVariant value = resultOf(exchange).value(c_value);
    // The type is checked by itself because toInt() would also turn a text "12" or a true into the
    // expected number.
    QCOMPARE(value.userType(), int(QMetaType::Int));
    QCOMPARE(value.toInt(), result);
    QVERIFY(noOpenOrder());
}

void TestGpioToolReadings::inputsAndOutputsAreReadAlike_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("device");
    QTest::newRow("output") << "led" << "DO2";
    QTest::newRow("input") << "button" << "DI0";
}

// The direction of a channel makes no difference to reading it: an output is asked for its value
// just as an input is, under the name it is linked to.
void TestGpioToolReadings::inputsAndOutputsAreReadAlike()
{
    QFETCH(QString, channel);
    QFETCH(QString, device);
    const auto exchange = m_bench.send("getValue", { { "channel", channel } });
    QVERIFY(m_bench.waitForSent(1));
    QCOMPARE(m_bench.sent().first().parameters.value("channel").toString(), device);
    m_bench.answer(m_bench.sent().first(), { { c_value, 1 } });
    QCOMPARE(resultOf(exchange).value(c_value), QVariant(1));
}

void TestGpioToolReadings::unreadableChannelsAreAnsweredAtOnce_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("message");
    QTest::newRow("unlinked") << "x" << "ERROR: Tool channel: x is not linked to device";
    // A channel that is not configured gets the same message as one that has no link; only the
    // empty name has a message of its own.
    QTest::newRow("unknown") << "nope" << "ERROR: Tool channel: nope is not linked to device";
    QTest::newRow("empty") << "" << "ERROR: Tool channel is empty";
}

void TestGpioToolReadings::unreadableChannelsAreAnsweredAtOnce()
{
    QFETCH(QString, channel);
    QFETCH(QString, message);
    // Must exist before the instruction is sent, since the message is logged while the tool
    // handles it.
    LogCapture log;
    const QVariantMap result = resultOf(m_bench.send("getValue", { { "channel", channel } }));
    // Rules out the empty map that stands for no reply, which would pass the next check too.
    QVERIFY(!result.isEmpty());
    QVERIFY(!result.contains(c_value));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QCOMPARE(log.count(message), 1);
    // The refusal comes from the tool itself: the device must not be asked, not even shortly
    // afterwards.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOpenOrder());
}

void TestGpioToolReadings::aReplyWithoutValueGivesNoValue()
{
    LogCapture log;
    const auto exchange = m_bench.send("getValue", { { "channel", "led" } });
    QVERIFY(m_bench.waitForSent(1));
    // A list under "values" is the form of a listening's readings. For "getValue" the tool wants a
    // plain "value" and logs this reply as invalid, though it holds a usable 1.
    m_bench.answer(m_bench.sent().first(), { { "values", QVariantList { 1 } } });
    QVERIFY(!resultOf(exchange).contains(c_value));
    QVERIFY(log.contains("ERROR: Invalid reply format"));
    QVERIFY(noOpenOrder());
}

void TestGpioToolReadings::aBusErrorGivesNoValue()
{
    const auto exchange = m_bench.send("getValue", { { "channel", "led" } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent sent = m_bench.sent().first();
    // The error goes back to the sender of the instruction under that message's number, which ties
    // it to the waiting order.
    m_bench.device().error(sent.message.src, sent.message.id, int(IMessenger::CeUnknownCommand));
    const QVariantMap result = resultOf(exchange);
    QVERIFY(!result.contains(c_value));
    // The caller sees an ordinary reply with "doneOk" false when the device answers with an error.
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(noOpenOrder());
}

void TestGpioToolReadings::aSilentDeviceGivesNoValue()
{
    // Nothing is answered in this test, so the tool's own time-out must end the order.
    const auto exchange = m_bench.send("getValue", { { "channel", "led" }, { "replyTimeout", 1000 } });
    QVERIFY(m_bench.waitForSent(1));
    // The device's time-out is 0.9 of the caller's own, so the caller hears of it in time.
    QCOMPARE(m_bench.sent().first().replyTimeout, 900);
    const QVariantMap result = resultOf(exchange);
    // The caller must receive a reply, not a bus error from its own time-out.
    QVERIFY(exchange->errors.isEmpty());
    QVERIFY(!result.contains(c_value));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(noOpenOrder());
}

void TestGpioToolReadings::initAnswersAtOnceAndSendsNothing()
{
    // The linked tool is asked twice, with the bare one in between, so a repeated "init" must
    // succeed as well.
    for (const QUuid &tool : { m_tool, m_bare, m_tool }) {
        QVERIFY(m_bench.joinBus(tool));
        QCOMPARE(resultOf(m_bench.send("init", {})).value(c_doneOk), QVariant(true));
    }
    QVERIFY(m_bench.nothingMoreWithin(50));
    // Counts over all three calls, as the record is not cleared between them.
    QCOMPARE(m_bench.sent().size(), 0);
    QVERIFY(waitUntil([&] { return m_bench.openOrders(m_tool).isEmpty() && m_bench.openOrders(m_bare).isEmpty(); }));
}

void TestGpioToolReadings::conditionsJudgeEachReading_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QVariantList>("readings");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariantList>("lastValues");

    // Only the step from 0 to 1 is a rising edge, so of 0, 1, 1, 0, 1 the second and the fifth
    // reading give true. The "lastValue" is the current reading, not the one before it.
    QTest::newRow("rising edge") << "RE" << QVariantList { 0, 1, 1, 0, 1 }
                                 << QVariantList { false, true, false, false, true } << QVariantList { 0, 1, 1, 0, 1 };
    // The first reading has nothing to be compared with and gives false; the step from 1 to 0 then
    // gives true.
    QTest::newRow("falling edge") << "FE" << QVariantList { 1, 0 } << QVariantList { false, true } << QVariantList { 1, 0 };
    // The high level is exactly 1: a reading of 2 gives false.
    QTest::newRow("high level") << "HL" << QVariantList { 1, 0, 1, 2 } << QVariantList { true, false, true, false }
                                << QVariantList { 1, 0, 1, 2 };
    // A level, unlike an edge, needs no earlier reading, so the very first one can give true.
    QTest::newRow("low level at once") << "LL" << QVariantList { 0 } << QVariantList { true } << QVariantList { 0 };
    // The device may send truth values; they are judged like 0 and 1 and reported as such in
    // "lastValue".
    QTest::newRow("driver's truth values") << "RE" << QVariantList { false, true } << QVariantList { false, true }
                                           << QVariantList { 0, 1 };
    // Conditions are matched by case, so "re" is none and the readings themselves are passed on,
    // cut to sixteen bits as for "getValue": 70000 becomes 4464.
    QTest::newRow("lower case passes readings") << "re" << QVariantList { 0, 1, 65535, 70000 }
                                                << QVariantList { 0, 1, 65535, 4464 } << QVariantList { 0, 1, 65535, 4464 };
    QTest::newRow("no condition") << "" << QVariantList { 1, 0 } << QVariantList { 1, 0 } << QVariantList { 1, 0 };
    QTest::newRow("unknown condition") << "XX" << QVariantList { 3 } << QVariantList { 3 } << QVariantList { 3 };
}

void TestGpioToolReadings::conditionsJudgeEachReading()
{
    QFETCH(QString, edge);
    QFETCH(QVariantList, readings);
    QFETCH(QVariantList, values);
    QFETCH(QVariantList, lastValues);

    qulonglong orderId = 0;
    Sent instruction;
    // Waits for the device's order to be accepted; the readings below need its number.
    const auto exchange = listen(edge, orderId, instruction);
    QCOMPARE(instruction.name, QStringLiteral("listenEvents"));
    QCOMPARE(instruction.parameters, (QVariantMap { { "channel", "DI0" } }));
    QCOMPARE(instruction.replyTimeout, 4000);
    for (int i = 0; i < readings.size(); ++i) {
        // The device sends a reading as a list of one element. The next is sent only when this one
        // has been reported, which keeps the results in step with the index i.
        m_bench.reply(m_tool, orderId, { { "values", QVariantList { readings.at(i) } } });
        // Each result differs from the one before, so each one goes out.
        QVERIFY2(waitUntil([&] { return readingsOf(*exchange).size() > i; }), qPrintable(QString::number(i)));
    }
    const auto seen = readingsOf(*exchange);
    // The loop above only waits for enough results; this also catches one too many.
    QCOMPARE(seen.size(), readings.size());
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen.at(i).first, values.at(i));
        QCOMPARE(seen.at(i).second.toInt(), lastValues.at(i).toInt());
    }
    m_bench.stop(*exchange);
    // Waits for the end so that the order does not reach into the next data row.
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
}

void TestGpioToolReadings::malformedReadingsAreNotReported_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("message");
    // A missing "values", a value that is no list and a list without exactly one element each have
    // their own message. The edges vary because the form is checked with a condition as well as
    // without one.
    const QString format = QStringLiteral("ERROR: reply does not have the correct format");
    const QString size = QStringLiteral("ERROR: reply does not have the correct size");
    QTest::newRow("plain number, no condition") << "" << QVariantMap { { "values", 1 } } << format;
    QTest::newRow("text, rising edge") << "RE" << QVariantMap { { "values", "high" } } << format;
    QTest::newRow("empty list") << "RE" << QVariantMap { { "values", QVariantList {} } } << size;
    QTest::newRow("two values") << "" << QVariantMap { { "values", QVariantList { 0, 1 } } } << size;
    // The form that "getValue" expects is in turn not accepted for a listening.
    QTest::newRow("no values") << "HL" << QVariantMap { { "value", 1 } } << "ERROR: reply does not contain values";
}

void TestGpioToolReadings::malformedReadingsAreNotReported()
{
    QFETCH(QString, edge);
    QFETCH(QVariantMap, reply);
    QFETCH(QString, message);
    LogCapture log;
    qulonglong orderId = 0;
    Sent instruction;
    const auto exchange = listen(edge, orderId, instruction);
    m_bench.reply(m_tool, orderId, reply);
    // Waiting for the message first shows that it belongs to the malformed reply and not to the
    // good reading sent next.
    QVERIFY(waitUntil([&] { return log.contains(message); }));
    // The run goes on: the next good reading is reported as the first one.
    m_bench.reply(m_tool, orderId, { { "values", QVariantList { 1 } } });
    QVERIFY(waitUntil([&] { return !readingsOf(*exchange).isEmpty(); }));
    // One result for two replies: the malformed one has left no trace for the caller.
    QCOMPARE(readingsOf(*exchange).size(), 1);
    // Only "lastValue" is compared, since "value" depends on the edge of the row: a 1 gives 1
    // without a condition but true under "HL".
    QCOMPARE(readingsOf(*exchange).first().second.toInt(), 1);
    m_bench.stop(*exchange);
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
}

void TestGpioToolReadings::listeningRefusesUnusableChannels_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("message");
    // The empty name is refused with another message here than by "getValue".
    QTest::newRow("empty") << "" << "ERROR: Channel not managed";
    QTest::newRow("unlinked") << "x" << "ERROR: Tool channel: x is not linked to device";
}

void TestGpioToolReadings::listeningRefusesUnusableChannels()
{
    QFETCH(QString, channel);
    QFETCH(QString, message);
    LogCapture log;
    const auto exchange = m_bench.send("startListening", { { "channel", channel }, { "edge", "RE" } }, true);
    // A refused listening must still be closed with a final reply, or the caller would wait for
    // readings without end.
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
    QCOMPARE(exchange->replies.last().value(c_doneOk), QVariant(false));
    QCOMPARE(log.count(message), 1);
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOpenOrder());
}

void TestGpioToolReadings::stoppingTheListeningStopsTheDevices()
{
    qulonglong orderId = 0;
    Sent instruction;
    const auto exchange = listen("RE", orderId, instruction);
    // A first reading that reaches the caller proves that the listening is running before it is
    // stopped.
    m_bench.reply(m_tool, orderId, { { "values", QVariantList { 0 } } });
    QVERIFY(waitUntil([&] { return !readingsOf(*exchange).isEmpty(); }));
    m_bench.stop(*exchange);
    // The second instruction to the device is the stop; the first, at index 0, started the
    // listening.
    QVERIFY(m_bench.waitForSent(2));
    const Sent stop = m_bench.sent().at(1);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The stop must name the order the device gave when it accepted, as the device does not know
    // the caller's order.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), orderId);
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
    // The final reply need not contain "doneOk", but if it does, it must not be false.
    QVERIFY(!exchange->replies.last().contains(c_doneOk) || exchange->replies.last().value(c_doneOk).toBool());
}

void TestGpioToolReadings::listenToAllRelaysTheCombinedInputs()
{
    LogCapture log;
    const auto exchange = m_bench.send("listenToAll", {}, true);
    QVERIFY(m_bench.waitForSent(1));
    const Sent instruction = m_bench.sent().first();
    QCOMPARE(instruction.name, QStringLiteral("listenToAll"));
    QCOMPARE(instruction.parameters, QVariantMap());
    const qulonglong orderId = m_bench.accept(instruction, QStringLiteral("stopListening"));
    // This order reports under "value", so a "values" entry is refused even with a plain number.
    // The tool logs it and keeps the order open for the next reply.
    m_bench.reply(m_tool, orderId, { { "values", 3 } });
    QVERIFY(waitUntil([&] { return log.contains("ERROR: reply does not contain values"); }));
    m_bench.reply(m_tool, orderId, { { c_value, 5 } });
    QVERIFY(waitUntil([&] {
        // Looks through all the replies, because the one with the 5 need not be the last or the
        // only one.
        for (const QVariantMap &reply : exchange->replies)
            if (reply.value(c_value) == QVariant(5))
                return true;
        return false;
    }));
    m_bench.stop(*exchange);
    QVERIFY(m_bench.waitForSent(2));
    // The order is ended with the instruction named on accepting it, the same as for a listening
    // on one channel.
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("stopListening"));
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
}

// There is no page here, so an application without a GUI is enough. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGpioToolReadings)
#include "tst_gpio_tool_readings.moc"
