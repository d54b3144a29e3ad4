// The picking step on the real pick-to-light tool, itself on the station's
// GPIO driver over a fake GPIO tree, all loaded from their built files by
// the real plug-in manager: the test plays the sequence runner
// (StepRunner) and the operator, reading the light from its pin's value
// file and pressing the detector by writing its own.

#include <ptl_on_gpio_driver.h>
#include <step_runner.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::StepRunner;
using StationTest::waitUntil;

namespace {

const QUuid c_stepPluginId(QStringLiteral("{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}"));
const QString c_value = QStringLiteral("value");
// P1's light and detector, P2's light and detector.
constexpr int c_p1Light = 20;
constexpr int c_p1Detector = 17;
constexpr int c_p2Light = 21;
constexpr int c_p2Detector = 18;

} // namespace

class TstStepPickingOnGpioDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void eachPressAtTheLitPositionFinishesOneAction();
    void aStopBeforeAnyPickSwitchesTheLightOff();

private:
    QByteArray level(int pin) const { return m_tree.read(pin, c_value).trimmed(); }
    //! How often the driver has reported P1's detector released to the tool.
    int releasesReported() const;
    //! Makes a picking step of \a actions over the tool and starts it; false on failure.
    bool startStep(int actions);

    // Made first: every endpoint talks through it, so the driver's reports to the tool show.
    StationTest::ScopedBusRelay m_relay;
    GpioTree m_tree;
    GpioBench m_bench;
    StationTest::InstructionSender m_driverLink;
    QSharedPointer<StationTest::Exchange> m_connection;
    QUuid m_tool;
    QUuid m_step;
    QScopedPointer<StepRunner> m_runner;
};

int TstStepPickingOnGpioDriver::releasesReported() const
{
    return PickToLightTest::readingsReported(*m_relay.relay(), m_tool, m_bench.elementId(), false);
}

void TstStepPickingOnGpioDriver::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_velmar_pick_to_light"), QStringLiteral("plgn_step_picking") }));
    for (int pin : { c_p1Light, c_p1Detector, c_p2Light, c_p2Detector })
        QVERIFY(m_tree.addPin(pin));
    m_connection = m_bench.connectElement(m_driverLink,
        { GpioTest::output("DO1", c_p1Light), GpioTest::input("DI1", c_p1Detector), GpioTest::output("DO2", c_p2Light),
            GpioTest::input("DI2", c_p2Detector) });
    QVERIFY(GpioBench::connectedOf(m_connection));

    m_tool = PickToLightTest::addToolOnGpioDriver(m_bench, PickToLightTest::twoPositions());
    QVERIFY(!m_tool.isNull());
}

void TstStepPickingOnGpioDriver::cleanup()
{
    if (m_runner && !m_runner->hasEnded()) {
        m_runner->stop();
        QVERIFY(m_runner->waitForEnd());
    }
    m_runner.reset();
    if (!m_step.isNull()) {
        m_bench.manager().remove(m_step);
        QVERIFY(waitUntil([&] { return !m_bench.manager().manager()->getElement(m_step); }));
    }
    m_step = QUuid();
}

bool TstStepPickingOnGpioDriver::startStep(int actions)
{
    // P1 dark and released; P2's detector pressed, so that only P1's reports a release.
    if (!m_tree.write(c_p1Light, c_value, "0") || !m_tree.write(c_p1Detector, c_value, "0")
        || !m_tree.write(c_p2Detector, c_value, "1"))
        return false;
    m_relay->clear();
    m_step = QUuid::createUuid();
    if (!m_bench.manager().create(c_stepPluginId, m_step).first)
        return false;
    const pDElement element = m_bench.manager().manager()->getElement(m_step);
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return false;
    QVariantList list;
    for (int index = 1; index <= actions; ++index)
        list.append(QVariantMap { { "id", QStringLiteral("A%1").arg(index) },
            { "label", QStringLiteral("Nut %1").arg(index) } });
    const QVariantMap stepMap { { "id", "S1" }, { "label", "Pick" }, { "channel", "P1" }, { "onDuration", 0 },
        { "actions", list }, { "tools", QVariantMap { { "tool", m_tool.toString() } } } };
    m_runner.reset(new StepRunner(m_step));
    return m_runner->initialize({ { "tool", m_tool } }, stepMap) && m_runner->start() != 0
        && m_runner->waitForAcknowledge();
}

void TstStepPickingOnGpioDriver::eachPressAtTheLitPositionFinishesOneAction()
{
    QVERIFY(startStep(2));
    // The position is lit, and the driver has seen its detector released: a press is a pick.
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("1"), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(releasesReported() >= 1, StationTest::c_eventuallyMs);
    QVERIFY(m_runner->waitForEvent("actionReady"));

    QVERIFY(m_tree.write(c_p1Detector, c_value, "1"));
    QVERIFY(m_runner->waitForEvent("actionFinished"));
    QCOMPARE(m_runner->last("actionFinished").returns.value("actionId"), QVariant("A1"));
    QVERIFY(m_runner->waitForEvent("actionReady", 2));
    QCOMPARE(m_runner->last("actionStarted").returns.value("actionId"), QVariant("A2"));

    const int released = releasesReported();
    QVERIFY(m_tree.write(c_p1Detector, c_value, "0"));
    QTRY_VERIFY_WITH_TIMEOUT(releasesReported() > released, StationTest::c_eventuallyMs);
    QVERIFY(m_tree.write(c_p1Detector, c_value, "1"));
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(m_runner->last("actionFinished").returns.value("actionId"), QVariant("A2"));
    QCOMPARE(m_runner->last("actionFinished").returns.value("results").toMap().value("pickingDone"),
        QVariant("Nut 2"));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
    // The tool switches the light off at the quantity.
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("0"), StationTest::c_eventuallyMs);
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QVERIFY(waitUntil([&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_tool)).isEmpty(); }));
}

void TstStepPickingOnGpioDriver::aStopBeforeAnyPickSwitchesTheLightOff()
{
    QVERIFY(startStep(3));
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("1"), StationTest::c_eventuallyMs);
    QVERIFY(m_runner->waitForEvent("actionReady"));
    // The runner stops the step while the operator has not picked yet (the run was aborted).
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QTRY_COMPARE_WITH_TIMEOUT(level(c_p1Light), QByteArray("0"), StationTest::c_eventuallyMs);
    QVERIFY(m_runner->events("actionFinished").isEmpty());
    QVERIFY(waitUntil([&] { return StationTest::openOrders(m_bench.manager().instanceOf(m_tool)).isEmpty(); }));
}

QTEST_MAIN(TstStepPickingOnGpioDriver)
#include "tst_step_picking_on_gpio_driver.moc"
