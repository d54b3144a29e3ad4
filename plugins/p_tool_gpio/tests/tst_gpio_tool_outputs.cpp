/*
 * Tests one gpio tool from both sides: a test sends it a command as the caller, takes the
 * instruction the tool passes down, answers as the device and checks what comes back to the
 * caller. The tool is created once and shared, so the tests stop the commands they start and
 * init() empties the record of sent instructions. Where a command must be refused, the proof is a
 * "doneOk" of false, a logged message and no instruction within 50 ms. Recurrent commands end with
 * an "orderFinished" reply, one-shot commands when their exchange ends.
 */
#include "gpio_tool_bench.h"

#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace GpioToolTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

//! The six keys of an output write.
QVariantMap write(const QString &channel, int on, int off, int values, int interval, float dutyCycle)
{
    // The int and float parameters fix the type each QVariant holds, which is the type the device
    // is expected to receive.
    return { { "channel", channel }, { "pulseOnWidth", on }, { "pulseOffWidth", off }, { "values", values },
        { "interval", interval }, { "dutyCycle", dutyCycle } };
}

} // namespace

/*
 * The GPIO tool's identity and its output commands above a scripted device:
 * the exact keys of each write, the refusals that keep a write from the
 * device, the pulse the tool times itself and the toggle.
 */
class TestGpioToolOutputs : public QObject
{
    Q_OBJECT

private:
    //! Sends "setValue" with \a parameters, recurrent as it is.
    QSharedPointer<Exchange> setValue(const QVariantMap &parameters) { return m_bench.send("setValue", parameters, true); }
    //! Stops \a exchange and waits for its order's last reply.
    bool stopAndWait(const QSharedPointer<Exchange> &exchange);
    //! The last reply of a one-shot exchange once it ended.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange);
    //! Checks that no order is left open on the tool.
    bool noOpenOrder() { return waitUntil([&] { return m_bench.openOrders(m_tool).isEmpty(); }); }

    Bench m_bench;
    // Set by initTestCase() and used by every later test; a null id would mean the tool was not
    // created.
    QUuid m_tool;

private slots:
    // Qt Test runs these slots in the order of declaration: initTestCase() once, then init()
    // before each test and before each row of its data. A slot whose name ends in _data fills the
    // table for the slot of the same name.
    void initTestCase();
    void init();

    void theToolHasItsIdentityAndCommands();
    void twoInstancesAreAlike();

    void eachStateSendsItsWrite_data();
    void eachStateSendsItsWrite();
    void aWriteTheDeviceRefusesIsNoSuccess();
    void unknownStatesSendNothing_data();
    void unknownStatesSendNothing();
    void aDutyCycleOutsidePercentSendsNothing_data();
    void aDutyCycleOutsidePercentSendsNothing();
    void channelsThatMayNotBeWrittenAreRefused_data();
    void channelsThatMayNotBeWrittenAreRefused();
    void theFirstLinkOfAChannelWins();

    void aPulseEndsOnTheToolsOwnTimer();
    void aStoppedPulseWritesZeroBeforeItEnds();
    void aPulseWhoseFirstWriteFailsEndsUndone();
    void aSilentDeviceEndsTheWriteUndone();

    void switchValueWritesTheOppositeLevel_data();
    void switchValueWritesTheOppositeLevel();
    void switchValueWithoutAReadingWritesNothing();
};

// Also returns true when the exchange holds an error, since orderFinished() counts that as an end.
// It says nothing of the tool's own list of orders, which noOpenOrder() checks.
bool TestGpioToolOutputs::stopAndWait(const QSharedPointer<Exchange> &exchange)
{
    m_bench.stop(*exchange);
    return waitUntil([&] { return orderFinished(*exchange); });
}

QVariantMap TestGpioToolOutputs::resultOf(const QSharedPointer<Exchange> &exchange)
{
    // The result of the wait is not used: after a time-out the caller gets the last reply so far,
    // or an empty map. Looking up "doneOk" there gives an invalid QVariant, so the caller's
    // comparison fails rather than hangs.
    waitUntil([&] { return exchange->ended(); });
    return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
}

void TestGpioToolOutputs::initTestCase()
{
    QVERIFY(m_bench.start());
    // Each channel stands for one case. "led" and "button" carry a type that contradicts their
    // direction, so a tool that went by the type would fail. "upper" has its direction in
    // capitals, "x" has no link, and "relay" has two links, DO5 before DO6.
    m_tool = m_bench.addTool({ { "name", "GPIO1" },
        { "channels",
            QVariantList { toolChannel("led", "out", "digitalInput"), toolChannel("button", "in", "digitalOutput"),
                toolChannel("upper", "OUT"), toolChannel("x", "out"), toolChannel("relay", "out") } },
        { "links",
            links({ { "DO2", "led" }, { "DI0", "button" }, { "DO4", "upper" }, { "DO5", "relay" }, { "DO6", "relay" } }) } });
    QVERIFY(!m_tool.isNull());
}

void TestGpioToolOutputs::init()
{
    QVERIFY(m_bench.joinBus(m_tool));
    // The tests count from the start of this record: waitForSent(1), first() and at(1) would pick
    // up an earlier test's instructions if it were not emptied before each one.
    m_bench.clearSent();
}

void TestGpioToolOutputs::theToolHasItsIdentityAndCommands()
{
    DAbstractPlugin *tool = m_bench.instance(m_tool);
    QVERIFY(tool);
    QCOMPARE(tool->pluginUuid(), c_pluginId);
    QCOMPARE(tool->pluginName(), QStringLiteral("Tool Gpio"));
    QCOMPARE(int(tool->pluginType()), 0x546F6F6C);
    // The constructor's version string "1.0" in its packed form, with the major number in the top
    // 16 bits.
    QCOMPARE(tool->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QByteArray(tool->pluginSubTypeName()), QByteArray("gpio"));
    const QVariant toolType = tool->getProperty(QStringLiteral("toolType"));
    // The stored type is checked as well as the value, because toInt() would also turn a string
    // "3" into 3.
    QCOMPARE(toolType.userType(), int(QMetaType::Int));
    QCOMPARE(toolType.toInt(), 3);
    QCOMPARE(tool->getProperty(QStringLiteral("typeName")), QVariant(QStringLiteral("gpio")));
    // The list comparison depends on order: the names are expected alphabetically, not in the
    // order in which initPluginCommands() declares them.
    QCOMPARE(tool->commandNames(),
        (QStringList { "getValue", "init", "listenToAll", "setValue", "startListening", "switchValue" }));
}

void TestGpioToolOutputs::twoInstancesAreAlike()
{
    // This second tool has a name but no channels or links, so what the two share cannot come from
    // their configuration.
    const QUuid other = m_bench.addTool({ { "name", "GPIO2" } });
    QVERIFY(!other.isNull());
    QVERIFY(other != m_tool);
    DAbstractPlugin *first = m_bench.instance(m_tool);
    DAbstractPlugin *second = m_bench.instance(other);
    QVERIFY(first && second && first != second);
    QCOMPARE(second->pluginUuid(), first->pluginUuid());
    QCOMPARE(second->getProperty(QStringLiteral("toolType")), first->getProperty(QStringLiteral("toolType")));
    QCOMPARE(second->commandNames(), first->commandNames());
}

// Each row gives the caller's parameters, the name of the instruction expected at the device and
// its exact keys. "led" must always arrive as its linked device channel, DO2.
void TestGpioToolOutputs::eachStateSendsItsWrite_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QVariantMap>("keys");

    QTest::newRow("ON") << QVariantMap { { "channel", "led" }, { "state", "ON" } } << "setValues"
                        << write("DO2", 65535, 0, 1, 65535, 1.0f);
    QTest::newRow("ON ignores value, duration and duty cycle")
        << QVariantMap { { "channel", "led" }, { "state", "ON" }, { "value", 0 }, { "duration", 200 }, { "dutyCycle", 10 } }
        << "setValues" << write("DO2", 65535, 0, 1, 65535, 1.0f);
    QTest::newRow("OFF") << QVariantMap { { "channel", "led" }, { "state", "OFF" } } << "setValues"
                         << write("DO2", 0, 0, 0, 0, 0.0f);
    // The duty cycle splits the duration: 30 % of 1000 gives 300 on and 700 off, and the
    // percentage travels as the fraction 0.3.
    QTest::newRow("BLINK 1000 at 30 %")
        << QVariantMap { { "channel", "led" }, { "state", "BLINK" }, { "duration", 1000 }, { "dutyCycle", 30 } }
        << "setBlink" << write("DO2", 300, 700, 1, 1000, 0.3f);
    // The widths add up to 499, not 500: 165 on and 334 off. The off width is therefore not simply
    // the duration less the on width, and a change to the arithmetic that gives 335 fails here.
    QTest::newRow("BLINK 500 at 33 %")
        << QVariantMap { { "channel", "led" }, { "state", "BLINK" }, { "duration", 500 }, { "dutyCycle", 33 } }
        << "setBlink" << write("DO2", 165, 334, 1, 500, 0.33f);
    // A duty cycle of 0 overrides the requested value: "value" is 1, yet the level written is 0
    // and the whole 500 is off time.
    QTest::newRow("BLINK at 0 % writes 0")
        << QVariantMap { { "channel", "led" }, { "state", "BLINK" }, { "duration", 500 }, { "dutyCycle", 0 },
               { "value", 1 } }
        << "setBlink" << write("DO2", 0, 500, 0, 500, 0.0f);
    // With value 0 both widths are 0, while the interval and the duty cycle keep their defaults of
    // 1000 and 1.0.
    QTest::newRow("BLINK of value 0") << QVariantMap { { "channel", "led" }, { "state", "BLINK" }, { "value", 0 } }
                                      << "setBlink" << write("DO2", 0, 0, 0, 1000, 1.0f);
    // With nothing but a state, the duration is 1000, the duty cycle 100 % and the value 1, which
    // leaves no off time.
    QTest::newRow("BLINK defaults") << QVariantMap { { "channel", "led" }, { "state", "BLINK" } } << "setBlink"
                                    << write("DO2", 1000, 0, 1, 1000, 1.0f);
}

// Follows one write through its whole life: the instruction goes down, the device accepts it, the
// caller hears "doneOk", and the order stays open until it is stopped.
void TestGpioToolOutputs::eachStateSendsItsWrite()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, instruction);
    QFETCH(QVariantMap, keys);

    const auto exchange = setValue(parameters);
    QVERIFY(m_bench.waitForSent(1));
    const Sent sent = m_bench.sent().first();
    QCOMPARE(sent.name, instruction);
    QCOMPARE(sent.parameters, keys);
    QCOMPARE(sent.replyTimeout, 4000);
    // The map comparison above can pass on equal numbers of different types, since QVariant
    // converts between them, so the types are checked on their own.
    QCOMPARE(sent.parameters.value("dutyCycle").userType(), int(QMetaType::Float));
    for (const char *key : { "pulseOnWidth", "pulseOffWidth", "values", "interval" })
        QCOMPARE(sent.parameters.value(key).userType(), int(QMetaType::Int));
    // Success must come from the device's answer, not from the mere sending of the write.
    QVERIFY(!hasReply(*exchange, c_doneOk, true));

    m_bench.answer(sent, { { c_doneOk, true } });
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, true); }));
    // Reporting does not end the command: it waits for its caller's stop.
    QVERIFY(!orderFinished(*exchange));
    QVERIFY(stopAndWait(exchange));
    // Stopping a plain write or a blink sends nothing further to the device, unlike stopping a
    // pulse that is still running.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOpenOrder());
}

// The device's refusal must reach the caller as "doneOk" false. The logged message names the
// device channel DO2, not the tool's "led".
void TestGpioToolOutputs::aWriteTheDeviceRefusesIsNoSuccess()
{
    LogCapture log;
    const auto exchange = setValue({ { "channel", "led" }, { "state", "ON" } });
    QVERIFY(m_bench.waitForSent(1));
    m_bench.answer(m_bench.sent().first(), { { c_doneOk, false } });
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, false); }));
    QVERIFY(!hasReply(*exchange, c_doneOk, true));
    QVERIFY(log.contains("ERROR: The device did not take the write on channel DO2"));
    QVERIFY(stopAndWait(exchange));
}

void TestGpioToolOutputs::unknownStatesSendNothing_data()
{
    QTest::addColumn<QString>("state");
    // States are matched exactly: "on" and "Pulse" are refused although "ON" and "PULSE" are
    // valid.
    QTest::newRow("lower case") << "on";
    QTest::newRow("mixed case") << "Pulse";
    QTest::newRow("empty") << "";
}

void TestGpioToolOutputs::unknownStatesSendNothing()
{
    QFETCH(QString, state);
    LogCapture log;
    const auto exchange = setValue({ { "channel", "led" }, { "state", state } });
    // Answered at once rather than left running with nothing to report.
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
    QVERIFY(hasReply(*exchange, c_doneOk, false));
    // For the empty state the expected text would end in a space after the colon; trimmed()
    // removes it.
    QVERIFY(log.contains(QStringLiteral("ERROR: State not managed: %1").arg(state).trimmed()));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOpenOrder());
}

void TestGpioToolOutputs::aDutyCycleOutsidePercentSendsNothing_data()
{
    QTest::addColumn<int>("dutyCycle");
    // 150 and -1 lie on either side of the allowed range. The limit 0 itself is accepted, as the
    // row "BLINK at 0 % writes 0" shows.
    QTest::newRow("above") << 150;
    QTest::newRow("below") << -1;
}

void TestGpioToolOutputs::aDutyCycleOutsidePercentSendsNothing()
{
    QFETCH(int, dutyCycle);
    LogCapture log;
    const auto exchange = setValue({ { "channel", "led" }, { "state", "BLINK" }, { "dutyCycle", dutyCycle } });
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
    QVERIFY(hasReply(*exchange, c_doneOk, false));
    QVERIFY(log.contains(QStringLiteral("ERROR: Duty cycle out of range (0 to 100 %): %1").arg(dutyCycle)));
    QVERIFY(m_bench.nothingMoreWithin(50));
}

// Both writing commands must refuse the same five channels with the same messages. An unknown
// channel gets the same message as an input, while an empty name and a missing link each have
// their own.
void TestGpioToolOutputs::channelsThatMayNotBeWrittenAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("message");
    const QString notOutput = QStringLiteral("ERROR: Trying to write on an non output io");
    for (const char *command : { "setValue", "switchValue" }) {
        const QString name = QString::fromLatin1(command);
        QTest::newRow(qPrintable(name + ", an input")) << command << "button" << notOutput;
        // The direction is compared with its case: "OUT" does not count as "out".
        QTest::newRow(qPrintable(name + ", direction in capitals")) << command << "upper" << notOutput;
        QTest::newRow(qPrintable(name + ", unknown channel")) << command << "nope" << notOutput;
        QTest::newRow(qPrintable(name + ", empty channel")) << command << "" << "ERROR: Channel not managed";
        QTest::newRow(qPrintable(name + ", unlinked channel")) << command << "x" << "ERROR: Tool channel: x is not linked to device";
    }
}

void TestGpioToolOutputs::channelsThatMayNotBeWrittenAreRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QString, message);
    LogCapture log;
    // Only "setValue" is sent as recurrent. "switchValue" gets a "state" too, which does not
    // change the expected result.
    const auto exchange = m_bench.send(command, { { "channel", channel }, { "state", "ON" } }, command == "setValue");
    // The recurrent command ends with "orderFinished" and the one-shot command with the end of its
    // exchange, so either one ends the wait.
    QVERIFY(waitUntil([&] { return orderFinished(*exchange) || exchange->ended(); }));
    QVERIFY(hasReply(*exchange, c_doneOk, false));
    // An exact count, so a refusal that is logged twice on its way up also fails.
    QCOMPARE(log.count(message), 1);
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOpenOrder());
}

// "relay" is linked to DO5 and then to DO6; the write must go to DO5 alone.
void TestGpioToolOutputs::theFirstLinkOfAChannelWins()
{
    const auto exchange = setValue({ { "channel", "relay" }, { "state", "OFF" } });
    QVERIFY(m_bench.waitForSent(1));
    QCOMPARE(m_bench.sent().first().parameters.value("channel"), QVariant("DO5"));
    m_bench.answer(m_bench.sent().first(), { { c_doneOk, true } });
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, true); }));
    QVERIFY(stopAndWait(exchange));
}

void TestGpioToolOutputs::aPulseEndsOnTheToolsOwnTimer()
{
    constexpr int duration = 300;
    QElapsedTimer clock;
    // Started before the command is sent, so the measured time includes the whole pulse and cannot
    // fall short of it because of a delay in the test.
    clock.start();
    const auto exchange = setValue({ { "channel", "led" }, { "state", "PULSE" }, { "duration", duration } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent start = m_bench.sent().first();
    QCOMPARE(start.name, QStringLiteral("setValues"));
    QCOMPARE(start.parameters, write("DO2", duration, 0, 1, duration, 1.0f));
    m_bench.answer(start, { { c_doneOk, true } });

    QVERIFY(m_bench.waitForSent(2));
    QVERIFY(clock.elapsed() >= duration);
    const Sent end = m_bench.sent().at(1);
    QCOMPARE(end.name, QStringLiteral("setValues"));
    // The closing write sets the level, the widths and the duty cycle to 0 but keeps the pulse's
    // duration, 300, as its interval.
    QCOMPARE(end.parameters, write("DO2", 0, 0, 0, duration, 0.0f));
    // "doneOk" comes with the end of the pulse, not with the device's answer to it.
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, true); }));
    m_bench.answer(end, { { c_doneOk, true } });
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(!orderFinished(*exchange));
    QVERIFY(stopAndWait(exchange));
    // Still two writes after the stop: the pulse had already returned the output to 0, so stopping
    // it adds no third.
    QCOMPARE(m_bench.sent().size(), 2);
    QVERIFY(noOpenOrder());
}

void TestGpioToolOutputs::aStoppedPulseWritesZeroBeforeItEnds()
{
    // 70000 does not fit in 16 bits, so the width wraps to 70000 - 65536 = 4464 while the interval
    // keeps 70000. The length also keeps the tool's timer from firing during the test, so the
    // second write can only come from the stop.
    const auto exchange = setValue({ { "channel", "led" }, { "state", "PULSE" }, { "duration", 70000 } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent start = m_bench.sent().first();
    // The device's width is a 16-bit word; the tool's own timer keeps the whole length.
    QCOMPARE(start.parameters, write("DO2", 4464, 0, 1, 70000, 1.0f));
    m_bench.answer(start, { { c_doneOk, true } });
    QVERIFY(m_bench.nothingMoreWithin(50));
    // For a pulse, the device's acceptance of the first write is not yet success; that is reported
    // when the pulse ends.
    QVERIFY(!hasReply(*exchange, c_doneOk, true));

    m_bench.stop(*exchange);
    QVERIFY(m_bench.waitForSent(2));
    const Sent off = m_bench.sent().at(1);
    QCOMPARE(off.name, QStringLiteral("setValues"));
    // Only the level and the channel of this write are checked; its widths and interval are left
    // open.
    QCOMPARE(off.parameters.value("values"), QVariant(0));
    QCOMPARE(off.parameters.value("channel"), QVariant("DO2"));
    // It ends only once the output is back at 0.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(!orderFinished(*exchange));
    m_bench.answer(off, { { c_doneOk, true } });
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(noOpenOrder());
}

void TestGpioToolOutputs::aPulseWhoseFirstWriteFailsEndsUndone()
{
    LogCapture log;
    // A duration of 60000 lies far beyond the test's waits, so an end seen here comes from the
    // refused write and not from the timer.
    const auto exchange = setValue({ { "channel", "led" }, { "state", "PULSE" }, { "duration", 60000 } });
    QVERIFY(m_bench.waitForSent(1));
    m_bench.answer(m_bench.sent().first(), { { c_doneOk, false } });
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, false); }));
    QVERIFY(log.contains("ERROR: The device did not take the write on channel DO2"));
    // The pulse never began: its stop has no level 0 to write back.
    QVERIFY(stopAndWait(exchange));
    QVERIFY(m_bench.nothingMoreWithin(50));
    // The refused write stays the only one, even after the stop.
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(!hasReply(*exchange, c_doneOk, true));
    QVERIFY(noOpenOrder());
}

// The device never answers, so the tool's own time-out has to end the write. The caller's
// "replyTimeout" of 1000 becomes 1000 x 0.9 = 900 for the device, so the tool gives up before its
// caller does; without that parameter the instruction gets 4000.
void TestGpioToolOutputs::aSilentDeviceEndsTheWriteUndone()
{
    LogCapture log;
    const auto exchange = setValue({ { "channel", "led" }, { "state", "ON" }, { "replyTimeout", 1000 } });
    QVERIFY(m_bench.waitForSent(1));
    // The instruction's time-out is 0.9 of the caller's own.
    QCOMPARE(m_bench.sent().first().replyTimeout, 900);
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, false); }));
    QVERIFY(!hasReply(*exchange, c_doneOk, true));
    QVERIFY(log.contains("ended undone"));
    // The order's last reply asks its caller for the stop, as a command's
    // own instruction sends it; the order ends with that stop.
    QVERIFY(waitUntil([&] { return orderFinished(*exchange); }));
    const qulonglong orderId = exchange->replies.last().value("orderFinished").toULongLong();
    // toULongLong() returns 0 for a missing or unreadable id, so this check keeps the stop below
    // from naming no order.
    QVERIFY(orderId != 0);
    m_bench.send("stopTheCommand", { { "orderId", orderId } });
    QVERIFY(noOpenOrder());
}

// Any level other than 0 counts as on: 0 leads to a write of 1, while 2 and true both lead to 0.
void TestGpioToolOutputs::switchValueWritesTheOppositeLevel_data()
{
    QTest::addColumn<QVariant>("level");
    QTest::addColumn<int>("written");
    QTest::newRow("0") << QVariant(0) << 1;
    QTest::newRow("2") << QVariant(2) << 0;
    QTest::newRow("true") << QVariant(true) << 0;
}

// The toggle takes two instructions in turn: it reads the level of DO2, then writes the opposite
// one. The write carries only the channel and the level, not the six keys that "setValue" sends.
void TestGpioToolOutputs::switchValueWritesTheOppositeLevel()
{
    QFETCH(QVariant, level);
    QFETCH(int, written);
    const auto exchange = m_bench.send("switchValue", { { "channel", "led" } });
    QVERIFY(m_bench.waitForSent(1));
    const Sent read = m_bench.sent().first();
    QCOMPARE(read.name, QStringLiteral("getValue"));
    QCOMPARE(read.parameters, (QVariantMap { { "channel", "DO2" } }));
    QCOMPARE(read.replyTimeout, 4000);
    m_bench.answer(read, { { "value", level } });

    QVERIFY(m_bench.waitForSent(2));
    const Sent write = m_bench.sent().at(1);
    QCOMPARE(write.name, QStringLiteral("setValues"));
    QCOMPARE(write.parameters, (QVariantMap { { "channel", "DO2" }, { "values", written } }));
    QCOMPARE(write.parameters.value("values").userType(), int(QMetaType::Int));
    // The reading alone does not end the command; its result waits for the device's answer to the
    // write.
    QVERIFY(!exchange->ended());
    m_bench.answer(write, { { c_doneOk, true } });
    QCOMPARE(resultOf(exchange).value(c_doneOk), QVariant(true));
    QVERIFY(noOpenOrder());
}

void TestGpioToolOutputs::switchValueWithoutAReadingWritesNothing()
{
    LogCapture log;
    const auto exchange = m_bench.send("switchValue", { { "channel", "led" } });
    QVERIFY(m_bench.waitForSent(1));
    // The reply has a number, but under "level" instead of "value". It must not be taken as a
    // reading of 0, which would switch the output on.
    m_bench.answer(m_bench.sent().first(), { { "level", 1 } });
    QCOMPARE(resultOf(exchange).value(c_doneOk), QVariant(false));
    QVERIFY(log.contains("ERROR: Invalid reply format"));
    QVERIFY(m_bench.nothingMoreWithin(50));
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(noOpenOrder());
}

// Runs the tests with an event loop but no GUI. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGpioToolOutputs)
#include "tst_gpio_tool_outputs.moc"
