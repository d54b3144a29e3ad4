/*
 * Runs the GPIO tool end to end: initTestCase() creates four pins, connects a driver element on
 * them and puts a tool on top whose channels are linked to that element. init() joins the tool on
 * the bus before each test, and the tests then send orders and check the replies, the pin files or
 * both. Tree, bench and tool live for the whole run and QtTest calls the tests in the order of
 * declaration, so a level left by one test is the starting level of the next.
 */
#include "gpio_tool_bench.h"

#include <gpio_bench.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using GpioToolTest::hasReply;
using GpioToolTest::links;
using GpioToolTest::orderFinished;
using GpioToolTest::toolChannel;
using StationTest::Exchange;
using StationTest::waitUntil;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_value = QStringLiteral("value");
// The first two pins are outputs, which the tests only read; the last two are inputs, whose files
// the tests write in place of the hardware.
constexpr int c_lampPin = 17;
constexpr int c_hornPin = 18;
constexpr int c_sensorPin = 19;
constexpr int c_doorPin = 20;

} // namespace

/*
 * The GPIO tool on the board's GPIO driver, both loaded from their built
 * files by the real manager, over a fake GPIO tree: the test reads the
 * levels the driver wrote into the pins' value files and writes the
 * inputs' levels there. The driver polls its inputs every 50 ms and the
 * combined inputs every 150 ms, so every check waits for the file or the
 * report it expects.
 */
class TestGpioToolSysfs : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private:
    // Trimmed so that a file holding "1" and a line end still compares equal to "1".
    QByteArray level(int pin) const { return m_tree.read(pin, QStringLiteral("value")).trimmed(); }
    // Reads the file anew on each try, and gives false when the level has not shown up before
    // waitUntil() runs out.
    bool levelBecomes(int pin, const QByteArray &value) const
    {
        return waitUntil([&] { return level(pin) == value; });
    }
    //! Sends "setValue" and waits for its "doneOk" true.
    QSharedPointer<Exchange> setValue(const QVariantMap &parameters);
    // Waits for the end of the order as well, so that the next order of a test does not overlap
    // with this one.
    bool stopAndWait(const QSharedPointer<Exchange> &exchange)
    {
        stop(*exchange);
        return waitUntil([&] { return orderFinished(*exchange); });
    }

    // Declared before the bench and so destroyed after it: the pin files outlive the driver that
    // works on them.
    GpioTree m_tree;
    GpioBench m_bench;
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void onAndOffReachTheValueFile();
    void aPulseRaisesThePinForItsLength();
    void aStoppedPulseLeavesThePinLow();
    void aBlinkTogglesThePinUntilOff();
    void switchValueTogglesThePin();
    void getValueReadsAnInput();
    void aRisingEdgeOfTheInputIsReported();
    void listenToAllGivesTheInputsAsBits();
};

// QVERIFY cannot be used here, as it returns without a value. The outcome of the wait is dropped,
// so callers have to check hasReply() on the exchange themselves.
QSharedPointer<Exchange> TestGpioToolSysfs::setValue(const QVariantMap &parameters)
{
    const auto exchange = send(QStringLiteral("setValue"), parameters, true);
    waitUntil([&] { return hasReply(*exchange, c_doneOk, true); });
    return exchange;
}

void TestGpioToolSysfs::initTestCase()
{
    QVERIFY(m_tree.isValid());
    // The pins must exist before the element is connected, since the driver works on their files.
    for (int pin : { c_lampPin, c_hornPin, c_sensorPin, c_doorPin })
        QVERIFY(m_tree.addPin(pin));
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_gpio") }));
    const auto connection = m_bench.connectElement(*this,
        { GpioTest::output("out1", c_lampPin), GpioTest::output("out2", c_hornPin), GpioTest::input("in1", c_sensorPin),
            GpioTest::input("in2", c_doorPin) });
    QVERIFY(GpioBench::connectedOf(connection));
    // The links pair each channel of the element with a tool channel; from here on the tests use
    // the tool's names only, so "lamp" reaches pin 17 by way of "out1".
    m_tool = m_bench.addUpper(GpioToolTest::c_pluginId, { { QStringLiteral("device"), m_bench.elementId() } },
        { { "name", "GPIO" },
            { "channels",
                QVariantList { toolChannel("lamp", "out", "digitalInput"), toolChannel("horn", "out", "digitalInput"),
                    toolChannel("sensor", "in", "digitalOutput"), toolChannel("door", "in", "digitalOutput") } },
            { "links", links({ { "out1", "lamp" }, { "out2", "horn" }, { "in1", "sensor" }, { "in2", "door" } }) } });
    QVERIFY(!m_tool.isNull());
    // Adding the tool does not mean it is connected yet, and the tests need the connection before
    // their first order.
    QVERIFY(waitUntil([&] { return m_bench.isConnected(m_tool); }));
}

void TestGpioToolSysfs::init()
{
    // QtTest skips the test function when this check fails, so no test runs without the bus.
    QVERIFY(joinBus(m_tool));
}

void TestGpioToolSysfs::cleanupTestCase()
{
    leaveBus();
    m_bench.removeElement();
}

void TestGpioToolSysfs::onAndOffReachTheValueFile()
{
    // The level is compared without a wait, which also checks that "doneOk" comes only after the
    // file was written.
    auto exchange = setValue({ { "channel", "lamp" }, { "state", "ON" } });
    QVERIFY(hasReply(*exchange, c_doneOk, true));
    QCOMPARE(level(c_lampPin), QByteArray("1"));
    QVERIFY(stopAndWait(exchange));

    exchange = setValue({ { "channel", "lamp" }, { "state", "OFF" } });
    QVERIFY(hasReply(*exchange, c_doneOk, true));
    QCOMPARE(level(c_lampPin), QByteArray("0"));
    QVERIFY(stopAndWait(exchange));
    // The horn was not addressed so far: a 1 here would mean that a write reached the wrong pin.
    QCOMPARE(level(c_hornPin), QByteArray("0"));
}

void TestGpioToolSysfs::aPulseRaisesThePinForItsLength()
{
    // Sent without setValue(), so that the watch for the high level starts at once; waiting for
    // "doneOk" first could use up part of the 300 ms.
    const auto exchange = send(QStringLiteral("setValue"), { { "channel", "horn" }, { "state", "PULSE" }, { "duration", 300 } }, true);
    QVERIFY(levelBecomes(c_hornPin, "1"));
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_doneOk, true); }));
    QVERIFY(levelBecomes(c_hornPin, "0"));
    QVERIFY(stopAndWait(exchange));
}

void TestGpioToolSysfs::aStoppedPulseLeavesThePinLow()
{
    // A minute is far longer than the test takes, so the fall to 0 can only come from the stop and
    // not from the pulse running out.
    const auto exchange = send(QStringLiteral("setValue"), { { "channel", "horn" }, { "state", "PULSE" }, { "duration", 60000 } }, true);
    QVERIFY(levelBecomes(c_hornPin, "1"));
    QVERIFY(stopAndWait(exchange));
    // The order ends only after the write of 0 was answered.
    QCOMPARE(level(c_hornPin), QByteArray("0"));
}

void TestGpioToolSysfs::aBlinkTogglesThePinUntilOff()
{
    // 200 ms at 50 % are 100 ms high and 100 ms low. The levels 1, 0, 1 are awaited in turn
    // because 1, 0 alone would also fit a single pulse.
    auto exchange = setValue({ { "channel", "lamp" }, { "state", "BLINK" }, { "duration", 200 }, { "dutyCycle", 50 } });
    QVERIFY(hasReply(*exchange, c_doneOk, true));
    QVERIFY(levelBecomes(c_lampPin, "1"));
    QVERIFY(levelBecomes(c_lampPin, "0"));
    QVERIFY(levelBecomes(c_lampPin, "1"));
    QVERIFY(stopAndWait(exchange));

    // A level write ends the blink of its pin.
    exchange = setValue({ { "channel", "lamp" }, { "state", "OFF" } });
    QVERIFY(hasReply(*exchange, c_doneOk, true));
    QCOMPARE(level(c_lampPin), QByteArray("0"));
    QVERIFY(stopAndWait(exchange));
    // This wait is meant to run out: 400 ms cover two periods of 200 ms, so a blink still running
    // would show a 1 in that time.
    QVERIFY(!waitUntil([&] { return level(c_lampPin) == "1"; }, 400));
}

void TestGpioToolSysfs::switchValueTogglesThePin()
{
    // A toggle depends on the level before it, so the start is checked first. The two toggles go
    // 0, 1, 0 and leave the pin as it was found.
    QCOMPARE(level(c_hornPin), QByteArray("0"));
    QCOMPARE(ask(QStringLiteral("switchValue"), { { "channel", "horn" } }).value(c_doneOk), QVariant(true));
    QCOMPARE(level(c_hornPin), QByteArray("1"));
    QCOMPARE(ask(QStringLiteral("switchValue"), { { "channel", "horn" } }).value(c_doneOk), QVariant(true));
    QCOMPARE(level(c_hornPin), QByteArray("0"));
}

void TestGpioToolSysfs::getValueReadsAnInput()
{
    // There is no wait between the write and the order, so the answer has to follow the file as it
    // is now. Asking for 1 and then 0 rules out a fixed or remembered answer.
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "1"));
    QCOMPARE(ask(QStringLiteral("getValue"), { { "channel", "sensor" } }).value(c_value), QVariant(1));
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "0"));
    QCOMPARE(ask(QStringLiteral("getValue"), { { "channel", "sensor" } }).value(c_value), QVariant(0));
}

void TestGpioToolSysfs::aRisingEdgeOfTheInputIsReported()
{
    QVERIFY(m_tree.write(c_doorPin, QStringLiteral("value"), "0"));
    const auto exchange = send(QStringLiteral("startListening"), { { "channel", "door" }, { "edge", "RE" } }, true);
    // Both fields must match within the same reply: "value" tells whether the edge condition
    // holds, "lastValue" is the level that was read.
    const auto reported = [&](const QVariant &value, int lastValue) {
        return waitUntil([&] {
            for (const QVariantMap &reply : exchange->replies)
                if (reply.value(c_value) == value && reply.value("lastValue").toInt() == lastValue)
                    return true;
            return false;
        });
    };
    // The low level must have been reported before the file changes; otherwise the driver's poll
    // might see only the 1, and there would be no edge.
    QVERIFY(reported(false, 0));
    QVERIFY(m_tree.write(c_doorPin, QStringLiteral("value"), "1"));
    QVERIFY(reported(true, 1));
    QVERIFY(m_tree.write(c_doorPin, QStringLiteral("value"), "0"));
    QVERIFY(reported(false, 0));
    QVERIFY(stopAndWait(exchange));
}

void TestGpioToolSysfs::listenToAllGivesTheInputsAsBits()
{
    // Sets both inputs low, whatever the earlier tests left, so that the first combined value is
    // 0.
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "0"));
    QVERIFY(m_tree.write(c_doorPin, QStringLiteral("value"), "0"));
    const auto exchange = send(QStringLiteral("listenToAll"), {}, true);
    // The combined value is accepted as an unsigned or a signed number.
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_value, 0u) || hasReply(*exchange, c_value, 0); }));
    QVERIFY(m_tree.write(c_doorPin, QStringLiteral("value"), "1"));
    // The door on "in2" is bit 1, which gives 2; the sensor on "in1" then adds bit 0, which gives
    // 3. Each value is awaited before the next write, as one poll could otherwise go from 0
    // straight to 3.
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_value, 2u) || hasReply(*exchange, c_value, 2); }));
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "1"));
    QVERIFY(waitUntil([&] { return hasReply(*exchange, c_value, 3u) || hasReply(*exchange, c_value, 3); }));
    QVERIFY(stopAndWait(exchange));
}

// Runs on a QCoreApplication, so no display is needed. The .moc file is included because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGpioToolSysfs)
#include "tst_gpio_tool_sysfs.moc"
