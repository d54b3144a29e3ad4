#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_caliperId(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}"));
//! A reading the test writes until one comes through, and then leaves out.
const QByteArray c_probe("01A+0000.01\r");
const double c_probeValue = 0.01;

} // namespace

/*
 * The caliper receiver on the real serial driver, both loaded from their
 * files by the real manager, the driver's port a pseudo-terminal on whose
 * far side the test plays the U-WAVE receiver.
 */
class TestCaliperOnSerialDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readingsFromTheLineReachTheTool();

private:
    //! Writes probe readings until one comes through: the listening is open down to the port then.
    bool waitForListening(const QSharedPointer<DeviceBench::Exchange> &exchange);
    //! The readings received so far, each once, without the probes.
    QList<double> values(const QSharedPointer<DeviceBench::Exchange> &exchange) const;

    DeviceBench m_bench;
    SerialDeviceLink m_link;
    QUuid m_caliper = QUuid::createUuid();
};

void TestCaliperOnSerialDriver::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_mitutoyo_caliper")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_serial")) }));
    QVERIFY(m_link.start());
    QVERIFY(m_bench.addDeviceOnDriver(
        c_caliperId, m_caliper, SerialDeviceLink::driverPluginId(), m_link.driverParameters()));
}

bool TestCaliperOnSerialDriver::waitForListening(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    return m_link.probeUntil(c_probe, [&] {
        for (const QVariantMap &reply : exchange->replies)
            if (reply.value(QStringLiteral("value")).toDouble() == c_probeValue)
                return true;
        return false;
    });
}

QList<double> TestCaliperOnSerialDriver::values(const QSharedPointer<DeviceBench::Exchange> &exchange) const
{
    QList<double> values;
    QList<uint> frames;
    for (const QVariantMap &reply : exchange->replies) {
        if (!reply.contains(QStringLiteral("value")))
            continue;
        const double value = reply.value(QStringLiteral("value")).toDouble();
        if (value == c_probeValue)
            continue;
        const uint frameId = reply.value(QStringLiteral("frameId")).toUInt();
        // The order's keep-alive repeats the last reading: same value, same frame.
        if (!values.isEmpty() && values.last() == value && frames.last() == frameId)
            continue;
        values << value;
        frames << frameId;
    }
    return values;
}

void TestCaliperOnSerialDriver::readingsFromTheLineReachTheTool()
{
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(m_caliper, QStringLiteral("listenEventsData"), {});
    QVERIFY(waitForListening(exchange));
    QVERIFY(m_link.terminal().write("01A+0012.30 mm\r"));
    QTRY_COMPARE_WITH_TIMEOUT(values(exchange), QList<double> { 12.3 }, StationTest::c_eventuallyMs);

    // A reading in two halves, the second sent once the driver has the first.
    QVERIFY(m_link.terminal().write("01A-00"));
    QVERIFY(m_link.waitUntilRead());
    QVERIFY(m_link.terminal().write("03.05 mm\r"));
    QTRY_COMPARE_WITH_TIMEOUT(values(exchange), (QList<double> { 12.3, -3.05 }), StationTest::c_eventuallyMs);

    // No measurement, then two readings at once.
    QVERIFY(m_link.terminal().write("01A+12\r-0.05\r+1.50\r"));
    QTRY_COMPARE_WITH_TIMEOUT(
        values(exchange), (QList<double> { 12.3, -3.05, -0.05, 1.5 }), StationTest::c_eventuallyMs);
    QVERIFY(log.contains(QStringLiteral("No measured value")));

    QVERIFY(m_bench.stopAndWait(exchange));
    QVERIFY(exchange->errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestCaliperOnSerialDriver)
#include "tst_caliper_on_serial_driver.moc"
