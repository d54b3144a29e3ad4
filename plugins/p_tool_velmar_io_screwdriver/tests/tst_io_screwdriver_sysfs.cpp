/*
 * Runs a screwdriver tool plugin against pin files and compares its bus replies and results with
 * what those files show. initTestCase() prepares the tree before the plugins load, connects the
 * GPIO element, then puts the tool on top of it. The tests share that one tool: the first follows
 * commands out to the lock's file, the second follows input files back to results.
 */
#include "io_screwdriver_bench.h"

#include <gpio_bench.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using namespace IoScrewdriverTest;
using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::Exchange;
using StationTest::waitUntil;

namespace {

constexpr int c_lockPin = 17;
constexpr int c_torqueUpPin = 18;
constexpr int c_motorRunPin = 19;
constexpr int c_failedPin = 20;

// An event without a "status" key would count as 0. The closing reply is left out, so the list
// holds results only, in order of arrival.
QList<int> statusesOf(const Exchange &exchange)
{
    QList<int> statuses;
    for (const QVariantMap &reply : exchange.replies) {
        const QVariantMap event = reply.value("eventData").toMap();
        if (!event.isEmpty() && !reply.contains("orderFinished"))
            statuses.append(event.value("status").toInt());
    }
    return statuses;
}

} // namespace

/*
 * The screwdriver on the board's GPIO driver, both loaded from their built
 * files by the real manager, over a fake GPIO tree: the test reads the
 * lock's value file and writes the inputs' value files. The driver polls
 * every 50 ms, so each check waits for the file or the result it expects,
 * and every time bound is a lower one.
 */
class TestIoScrewdriverSysfs : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private:
    QByteArray level(int pin) const { return m_tree.read(pin, QStringLiteral("value")).trimmed(); }
    bool setInput(int pin, const QByteArray &value) { return m_tree.write(pin, QStringLiteral("value"), value); }

    // Declared before the bench, so the tree is destroyed after it and the files outlast whatever
    // uses them.
    GpioTree m_tree;
    GpioBench m_bench;
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void theLockFileFollowsTheCommands();
    void inputFilesMakeResults();
};

void TestIoScrewdriverSysfs::initTestCase()
{
    QVERIFY(m_tree.isValid());
    for (int pin : { c_lockPin, c_torqueUpPin, c_motorRunPin, c_failedPin })
        QVERIFY(m_tree.addPin(pin));
    // Gives the lock a known level, which the first check of theLockFileFollowsTheCommands()
    // relies on.
    QVERIFY(m_tree.write(c_lockPin, QStringLiteral("value"), "1"));
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_velmar_io_screwdriver") }));
    const auto connection = m_bench.connectElement(*this,
        { GpioTest::output("out1", c_lockPin, true), GpioTest::input("in1", c_torqueUpPin),
            GpioTest::input("in2", c_motorRunPin), GpioTest::input("in3", c_failedPin) });
    QVERIFY(GpioBench::connectedOf(connection));
    // Each role reaches its pin through the element's channel name: "lock" is out1 on pin 17,
    // "torqueUp" is in1 on pin 18.
    m_tool = m_bench.addUpper(c_pluginId, { { QStringLiteral("device"), m_bench.elementId() } },
        toolConfiguration("IO-board", { { "out1", "lock" }, { "in1", "torqueUp" }, { "in2", "motorRun" }, { "in3", "failed" } }));
    QVERIFY(!m_tool.isNull());
    QVERIFY(waitUntil([&] { return m_bench.isConnected(m_tool); }));
}

void TestIoScrewdriverSysfs::init()
{
    // Qt Test runs this before each test function and skips the function's body if the join fails.
    QVERIFY(joinBus(m_tool));
}

void TestIoScrewdriverSysfs::cleanupTestCase()
{
    leaveBus();
    m_bench.removeElement();
}

void TestIoScrewdriverSysfs::theLockFileFollowsTheCommands()
{
    QCOMPARE(level(c_lockPin), QByteArray("1"));
    QCOMPARE(ask("init", {}).value("doneOk"), QVariant(true));
    // Read straight after the reply, without a wait: the tool must have written the file before it
    // answers. Level 0 goes with "locked", 1 with "unlocked".
    QCOMPARE(level(c_lockPin), QByteArray("0"));

    const QVariantMap started = ask("startTightening", { { "program", 7 }, { "locking", 0 } });
    QCOMPARE(level(c_lockPin), QByteArray("1"));
    QCOMPARE(started.value("presetData").toMap().value("torque"), QVariant("2.5"));
    QCOMPARE(started.value("lockingData").toMap().value("lockStatus"), QVariant("unlocked"));
    QCOMPARE(ask("getDirection", {}).value("direction"), QVariant(0));

    QCOMPARE(ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    QCOMPARE(level(c_lockPin), QByteArray("0"));
    QCOMPARE(ask("getDirection", {}).value("direction"), QVariant(1));
}

void TestIoScrewdriverSysfs::inputFilesMakeResults()
{
    // All inputs start low, so each "1" written later is a real change of level.
    for (int pin : { c_torqueUpPin, c_motorRunPin, c_failedPin })
        QVERIFY(setInput(pin, "0"));
    // The listening starts before the tightening, so its exchange collects both results.
    const auto listening = send("startListening", {}, true);
    // The preset allows the motor 800 to 3000 ms.
    QVERIFY(ask("startTightening", { { "program", 8 }, { "locking", 0 } }).contains("lockingData"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(setInput(c_motorRunPin, "1"));
    QVERIFY(waitUntil([&] { return clock.elapsed() >= 1000; }));
    QVERIFY(setInput(c_torqueUpPin, "1"));
    QVERIFY(waitUntil([&] { return !statusesOf(*listening).isEmpty(); }));
    // The 1000 ms waited before torque up, plus the same 300 ms that the failed input is held to
    // below.
    QVERIFY(clock.elapsed() >= 1300);
    QCOMPARE(statusesOf(*listening), QList<int> { 1 });

    // With these two low again, the second result can come only from the failed input.
    QVERIFY(setInput(c_torqueUpPin, "0"));
    QVERIFY(setInput(c_motorRunPin, "0"));
    // Restarted before the write, so the driver's polling delay can only lengthen the measured
    // time.
    clock.restart();
    QVERIFY(setInput(c_failedPin, "1"));
    QVERIFY(waitUntil([&] { return statusesOf(*listening).size() == 2; }));
    QVERIFY(clock.elapsed() >= 300);
    // The outer parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(statusesOf(*listening), (QList<int> { 1, 2 }));

    stop(*listening);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*listening); }));
}

QTEST_GUILESS_MAIN(TestIoScrewdriverSysfs)
#include "tst_io_screwdriver_sysfs.moc"
