#include <device_bench.h>
#include <test_support/plugin_files.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_ezTesterId(QStringLiteral("{022e20c5-5578-49c1-b6f6-8af66c395ed1}"));
//! A line the test writes until one comes through, and then leaves out.
const QByteArray c_probe("0000 00.00 N.m = 0.00 00:00 01Jan00");

} // namespace

/*
 * The EzTester device on the real serial driver, both loaded from their
 * files by the real manager, the driver's port a pseudo-terminal on whose
 * far side the test plays the tester.
 */
class TestEzTesterOnSerialDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void testerLinesReachTheTool();

private:
    //! The lines received so far, each once, without the probes.
    static QByteArrayList lines(const QSharedPointer<DeviceBench::Exchange> &exchange);

    DeviceBench m_bench;
    SerialDeviceLink m_link;
    const QUuid m_tester = QUuid::createUuid();
};

void TestEzTesterOnSerialDriver::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_eztester")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_serial")) }));
    QVERIFY(m_link.start());
    QVERIFY(m_bench.addDeviceOnDriver(
        c_ezTesterId, m_tester, SerialDeviceLink::driverPluginId(), m_link.driverParameters()));
}

QByteArrayList TestEzTesterOnSerialDriver::lines(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    QByteArrayList lines;
    for (const QVariantMap &reply : exchange->replies) {
        const QByteArray line = reply.value(QStringLiteral("frame")).toByteArray();
        if (line.isEmpty() || line == c_probe || (!lines.isEmpty() && lines.last() == line))
            continue;
        lines << line;
    }
    return lines;
}

void TestEzTesterOnSerialDriver::testerLinesReachTheTool()
{
    const auto exchange = m_bench.send(m_tester, QStringLiteral("listenEventsData"), {});
    QVERIFY(m_link.probeUntil(c_probe + "\r\n", [&] {
        for (const QVariantMap &reply : exchange->replies)
            if (reply.value(QStringLiteral("frame")).toByteArray() == c_probe)
                return true;
        return false;
    }));

    const QByteArray first("0001 12.34 N.m = 1.23 12:34 01Jan24");
    QVERIFY(m_link.terminal().write(first + "\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(lines(exchange), QByteArrayList { first }, StationTest::c_eventuallyMs);

    // Two lines at once; then a line of 30 bytes, which runs on into the next one.
    const QByteArray second("0002 -1.50 N.m < 0.98 12:35 01Jan24");
    const QByteArray third("0003 15.00 N.m > 12:36 01Jan24");
    const QByteArray fourth("0004 12.00 N.m = 1.01 12:37 01Jan24");
    QVERIFY(m_link.terminal().write(second + "\r\n" + third + "\r\n"));
    QVERIFY(m_link.waitUntilRead());
    QVERIFY(m_link.terminal().write(fourth + "\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(
        lines(exchange), (QByteArrayList { first, second, third + fourth }), StationTest::c_eventuallyMs);

    QVERIFY(m_bench.stopAndWait(exchange));
    QVERIFY(exchange->errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestEzTesterOnSerialDriver)
#include "tst_eztester_on_serial_driver.moc"
