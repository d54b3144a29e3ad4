#include "headless_station.h"
#include "station_chain.h"

#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::Exchange;
using StationTest::HeadlessStation;
using StationTest::waitUntil;

namespace {

const QUuid c_caliperDevicePlugin(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}"));
const QUuid c_caliperToolPlugin(QStringLiteral("{21595f2f-8c77-4288-ae49-e4126df86f16}"));

QList<QVariantMap> events(const Exchange &exchange)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : exchange.replies) {
        if (reply.contains(QStringLiteral("eventData")))
            found.append(reply.value(QStringLiteral("eventData")).toMap());
    }
    return found;
}

} // namespace

/*
 * The Mitutoyo caliper tool of a headless station, tool → caliper receiver
 * → serial driver, built and initialised by the station's own workspace,
 * the receiver played by the test on a pseudo-terminal. No step drives a
 * caliper yet: the test talks to the tool as the measurement step would.
 */
class TestCaliperChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aMeasurementReachesTheCallerWithTheToolsIdentity();
    void aPresetTheReceiverCannotGiveEndsWithoutResult();

private:
    QScopedPointer<HeadlessStation> m_station;
    StationTest::SerialDeviceLink m_link;
};

void TestCaliperChain::initTestCase()
{
    m_station.reset(new HeadlessStation);
    const QVariant usbPath = m_link.driverParameters().value("parameters").toMap().value("usbPath");
    const QVariantList driverParameters { QVariantMap { { "id", "usbPath" }, { "value", usbPath } } };
    const QVariantList toolParameters { QVariantMap { { "id", "serialNumber" }, { "value", "CAL-SN-3" } },
        QVariantMap { { "id", "validityDate" }, { "value", "2031-06-30" } } };
    const StationTest::ToolChain chain {
        { StationTest::SerialDeviceLink::driverPluginId(), QStringLiteral("SER1"),
            { { "parameters", driverParameters } } },
        { c_caliperDevicePlugin, QStringLiteral("UWAVE1"), {} },
        { c_caliperToolPlugin, QStringLiteral("CAL1"), { { "parameters", toolParameters } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_mitutoyo_caliper"),
            QStringLiteral("plgn_tool_mitutoyo_caliper"), QStringLiteral("plgn_step_tightening") },
    };
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_link.start());
    // Ready means the workspace's "init" of the tool was answered.
    QVERIFY(m_station->addChain(chain));
}

void TestCaliperChain::cleanupTestCase()
{
    if (m_station)
        QVERIFY(m_station->unload());
    m_station.reset();
}

void TestCaliperChain::aMeasurementReachesTheCallerWithTheToolsIdentity()
{
    const auto listening = m_station->sendToTool(QStringLiteral("startListening"), {}, true, 60000);
    // A reading the driver hands to no listener is lost: it is sent until one came through.
    QVERIFY(m_link.probeUntil("01A+0012.30 mm\r", [&] { return !events(*listening).isEmpty(); }));
    const QVariantMap event = events(*listening).first();
    QCOMPARE(event.value("value").toDouble(), 12.3);
    QVERIFY(event.contains("frameId"));
    QCOMPARE(event.value("serialNumber"), QVariant("CAL-SN-3"));
    QCOMPARE(event.value("validityDate"), QVariant("2031-06-30"));
    QCOMPARE(event.value("toolName"), QVariant("CAL1"));

    // Each later reading, split over two writes, comes as one more measurement.
    const int before = events(*listening).size();
    QVERIFY(m_link.terminal().write("01A-0003."));
    QVERIFY(m_link.waitUntilRead());
    QVERIFY(m_link.terminal().write("25 mm\r"));
    QVERIFY(waitUntil([&] {
        const QList<QVariantMap> all = events(*listening);
        return all.size() > before && all.last().value("value").toDouble() == -3.25;
    }));

    // Stopping ends the caller's order with a last reply.
    m_station->stopAtTool(*listening);
    QVERIFY(waitUntil([&] {
        return !listening->replies.isEmpty() && listening->replies.last().contains(QStringLiteral("orderFinished"));
    }));
}

void TestCaliperChain::aPresetTheReceiverCannotGiveEndsWithoutResult()
{
    // The workspace asks by "prog"; the receiver declares no "getPresetData" at all.
    const auto exchange = m_station->sendToTool(QStringLiteral("getPresetInfo"), { { "prog", 1 } });
    QVERIFY(waitUntil([&] { return exchange->ended(); }));
    QVERIFY(!exchange->replies.isEmpty());
    QVERIFY(!exchange->replies.last().contains(QStringLiteral("presetData")));
    QCOMPARE(exchange->replies.last().value(QStringLiteral("doneOk")), QVariant(false));
}

QTEST_MAIN(TestCaliperChain)
#include "tst_caliper_chain.moc"
