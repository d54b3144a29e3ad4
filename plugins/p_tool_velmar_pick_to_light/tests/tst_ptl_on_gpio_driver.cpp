#include "ptl_on_gpio_driver.h"


#include <QElapsedTimer>
#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using namespace PickToLightTest;
using StationTest::waitUntil;

namespace {

const QString c_value = QStringLiteral("value");
// The pins of the rack: P1's light and detector, P2's light and detector.
constexpr int c_p1Light = 20;
constexpr int c_p1Detector = 17;
constexpr int c_p2Light = 21;
constexpr int c_p2Detector = 18;

} // namespace

/*
 * The pick-to-light tool on the station's GPIO driver, its device, through
 * the real plug-in manager, over a fake GPIO tree: the test reads the
 * lights from the pins' value files and presses the detectors by writing
 * them; the driver polls its inputs every 50 ms.
 */
class TestPtlOnGpioDriver : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private:
    //! The pin's value file, without its line end.
    QByteArray level(int pin) const { return m_tree.read(pin, c_value).trimmed(); }
    //! How often the driver has reported \a reading to the tool (each change of a detector is one report).
    int readingsReported(bool reading) const;
    //! Waits until the run's last reply holds "orderFinished".
    static bool ended(const QSharedPointer<StationTest::Exchange> &exchange);

    // Made first: every endpoint talks through it, so the driver's reports to the tool show.
    StationTest::ScopedBusRelay m_relay;
    GpioTree m_tree;
    GpioBench m_bench;
    StationTest::InstructionSender m_driverLink;
    QSharedPointer<StationTest::Exchange> m_connection;
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void initSwitchesEveryLightOff();
    void aHeldPickIsCountedAndSwitchesTheLightOff();
    void stoppingBeforeAnyPickSwitchesTheLightOff();
    void theDetectorAndTheLightReadBack();
};

int TestPtlOnGpioDriver::readingsReported(bool reading) const
{
    return PickToLightTest::readingsReported(*m_relay.relay(), m_tool, m_bench.elementId(), reading);
}

bool TestPtlOnGpioDriver::ended(const QSharedPointer<StationTest::Exchange> &exchange)
{
    return waitUntil(
        [&] { return !exchange->replies.isEmpty() && exchange->replies.last().contains("orderFinished"); });
}

void TestPtlOnGpioDriver::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_velmar_pick_to_light") }));
    for (int pin : { c_p1Light, c_p1Detector, c_p2Light, c_p2Detector })
        QVERIFY(m_tree.addPin(pin));
    m_connection = m_bench.connectElement(m_driverLink,
        { GpioTest::output("DO1", c_p1Light), GpioTest::input("DI1", c_p1Detector), GpioTest::output("DO2", c_p2Light),
            GpioTest::input("DI2", c_p2Detector) });
    QVERIFY(GpioBench::connectedOf(m_connection));

    // P1's light is active high, P2's active low.
    QVariantMap configuration = twoPositions();
    QVariantMap channels = configuration.value("channels").toMap();
    channels.insert("P2.EN", QVariantMap { { "activeLevelHigh", false } });
    configuration.insert("channels", channels);
    m_tool = addToolOnGpioDriver(m_bench, configuration);
    QVERIFY(!m_tool.isNull());
    QVERIFY(joinBus(m_tool));
}

void TestPtlOnGpioDriver::init()
{
    // Both lights on, detectors released (P2's pressed, so that only P1's reports a release).
    QVERIFY(m_tree.write(c_p1Light, c_value, "1"));
    QVERIFY(m_tree.write(c_p2Light, c_value, "0"));
    QVERIFY(m_tree.write(c_p1Detector, c_value, "0"));
    QVERIFY(m_tree.write(c_p2Detector, c_value, "1"));
    m_relay->clear();
}

void TestPtlOnGpioDriver::cleanupTestCase()
{
    leaveBus();
    m_driverLink.leaveBus();
}

void TestPtlOnGpioDriver::initSwitchesEveryLightOff()
{
    const auto exchange = send("init", {});
    QVERIFY(waitUntil([&] { return exchange->ended(); }));
    QCOMPARE(exchange->replies.value(0).value("doneOk"), QVariant(true));
    // Reported only once the driver has written both files.
    QCOMPARE(level(c_p1Light), QByteArray("0"));
    QCOMPARE(level(c_p2Light), QByteArray("1"));
    QVERIFY(waitUntil([&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_tool)).isEmpty(); }));
}

void TestPtlOnGpioDriver::aHeldPickIsCountedAndSwitchesTheLightOff()
{
    QVERIFY(m_tree.write(c_p1Light, c_value, "0"));
    QVERIFY(m_tree.write(c_p2Light, c_value, "0"));
    const auto run = send("startPicking", { { "channel", "P1" }, { "onDuration", 300 }, { "quantity", 1 } }, true);
    // P1 lit, P2 (active low) off.
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("1"), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p2Light), QByteArray("1"), StationTest::c_eventuallyMs);
    // The driver has seen P1's detector released: a press from now on is a pick.
    QTRY_COMPARE_WITH_TIMEOUT(readingsReported(false), 1, StationTest::c_eventuallyMs);

    QElapsedTimer held;
    held.start();
    QVERIFY(m_tree.write(c_p1Detector, c_value, "1"));
    QVERIFY(waitUntil([&] {
        for (const QVariantMap &reply : run->replies) {
            if (reply.value("pickedElements").toInt() == 1)
                return true;
        }
        return false;
    }));
    QVERIFY2(held.elapsed() >= 300, qPrintable(QString::number(held.elapsed())));
    QVariantMap pick;
    for (const QVariantMap &reply : run->replies) {
        if (reply.contains("pickedElements"))
            pick = reply;
    }
    QCOMPARE(pick.value("pickedElements"), QVariant(1));
    QCOMPARE(pick.value("doneOk"), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("0"), StationTest::c_eventuallyMs);

    stop(*run);
    QVERIFY(ended(run));
    QCOMPARE(level(c_p1Light), QByteArray("0"));
    QVERIFY(waitUntil([&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_tool)).isEmpty(); }));
}

void TestPtlOnGpioDriver::stoppingBeforeAnyPickSwitchesTheLightOff()
{
    QVERIFY(m_tree.write(c_p1Light, c_value, "0"));
    const auto run = send("startPicking", { { "channel", "P1" }, { "onDuration", 0 }, { "quantity", 2 } }, true);
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("1"), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(readingsReported(false), 1, StationTest::c_eventuallyMs);
    stop(*run);
    QVERIFY(ended(run));
    QCOMPARE(level(c_p1Light), QByteArray("0"));
    for (const QVariantMap &reply : run->replies)
        QVERIFY(reply.value("pickedElements", 0).toInt() == 0);
}

void TestPtlOnGpioDriver::theDetectorAndTheLightReadBack()
{
    QCOMPARE(ask("getValue", { { "channel", "P2.ST" } }).value("value"), QVariant(1));
    QCOMPARE(ask("getValue", { { "channel", "P1.ST" } }).value("value"), QVariant(0));
    QCOMPARE(ask("setValue", { { "channel", "P1.EN" }, { "value", 0 } }).value("doneOk"), QVariant(true));
    QCOMPARE(level(c_p1Light), QByteArray("0"));
    QCOMPARE(ask("getValue", { { "channel", "P1.EN" } }).value("value"), QVariant(0));
}

QTEST_MAIN(TestPtlOnGpioDriver)
#include "tst_ptl_on_gpio_driver.moc"
