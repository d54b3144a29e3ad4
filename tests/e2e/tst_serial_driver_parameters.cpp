#include "headless_station.h"
#include "station_chain.h"

#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::Exchange;
using StationTest::HeadlessStation;

namespace {

const QUuid c_caliperDevicePlugin(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}"));
const QUuid c_caliperToolPlugin(QStringLiteral("{21595f2f-8c77-4288-ae49-e4126df86f16}"));

} // namespace

/*
 * A serial driver whose element file gives its "parameters" as values by
 * id ({"usbPath": …}) rather than as entries: the workspace merges its
 * device's driver defaults into them, and the driver, started with its own
 * port, serves the caliper tool above its receiver, the receiver played on
 * a pseudo-terminal.
 */
class TestSerialDriverParameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theDriverGivenItsParametersByIdReachesItsPort();

private:
    QScopedPointer<HeadlessStation> m_station;
    StationTest::SerialDeviceLink m_link;
};

void TestSerialDriverParameters::initTestCase()
{
    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain {
        { StationTest::SerialDeviceLink::driverPluginId(), QStringLiteral("SER1"), m_link.driverParameters() },
        { c_caliperDevicePlugin, QStringLiteral("UWAVE1"), {} },
        { c_caliperToolPlugin, QStringLiteral("CAL1"), {} },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_mitutoyo_caliper"),
            QStringLiteral("plgn_tool_mitutoyo_caliper"), QStringLiteral("plgn_step_tightening") },
    };
    QCOMPARE(chain.driver.settings.value("parameters").userType(), int(QMetaType::QVariantMap));
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_link.start());
    // Ready means the driver opened its port and the tool's "init" was answered.
    QVERIFY(m_station->addChain(chain));
}

void TestSerialDriverParameters::cleanupTestCase()
{
    if (m_station)
        QVERIFY(m_station->unload());
    m_station.reset();
}

void TestSerialDriverParameters::theDriverGivenItsParametersByIdReachesItsPort()
{
    const auto listening = m_station->sendToTool(QStringLiteral("startListening"), {}, true, 60000);
    const auto measured = [&] {
        for (const QVariantMap &reply : listening->replies) {
            if (reply.value(QStringLiteral("eventData")).toMap().value(QStringLiteral("value")).toDouble() == 4.5)
                return true;
        }
        return false;
    };
    QVERIFY(m_link.probeUntil("01A+0004.50 mm\r", measured));
    m_station->stopAtTool(*listening);
    QVERIFY(StationTest::waitUntil([&] {
        return !listening->replies.isEmpty() && listening->replies.last().contains(QStringLiteral("orderFinished"));
    }));
}

QTEST_GUILESS_MAIN(TestSerialDriverParameters)
#include "tst_serial_driver_parameters.moc"
