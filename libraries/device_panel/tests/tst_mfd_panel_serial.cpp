#include <device_panel/be_maintenance_receiver_device.h>

#include <device_bench.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/plugin_files.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QQuickItem>
#include <QtTest>

using DevicePanel::BeMaintenanceReceiverDevice;
using StationTest::DeviceBench;
using StationTest::MaintenancePage;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_mfdPlugin(QStringLiteral("{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}"));
const QString c_listen = QStringLiteral("listenEventsData");

} // namespace

/*
 * The Tohnichi MFD receiver's maintenance page on the real serial driver,
 * the receiver played on a pseudo-terminal pair, while the tool's own
 * listening runs: both listen under the driver's empty validator, and both
 * get every line of the receiver while the page is open.
 */
class TestMfdPanelSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thePageAndTheToolBothGetEveryLine();

private:
    QList<QByteArray> toolLines() const;
    BeMaintenanceReceiverDevice *backend() const
    {
        return qobject_cast<BeMaintenanceReceiverDevice *>(m_page.backend());
    }

    DeviceBench m_bench;
    SerialDeviceLink m_link;
    const QUuid m_device = QUuid::createUuid();
    QSharedPointer<DeviceBench::Exchange> m_tool;
    MaintenancePage m_page;
};

void TestMfdPanelSerial::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_tohnichi_mfd")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_serial")) }));
    QVERIFY(m_link.start());
    QVERIFY(m_bench.addDeviceOnDriver(c_mfdPlugin, m_device, SerialDeviceLink::driverPluginId(),
        m_link.driverParameters()));
}

QList<QByteArray> TestMfdPanelSerial::toolLines() const
{
    QList<QByteArray> lines;
    for (const QVariantMap &reply : m_tool->replies) {
        const QByteArray frame = reply.value(QStringLiteral("frame")).toByteArray();
        if (!frame.isEmpty() && frame != "probe" && (lines.isEmpty() || lines.last() != frame))
            lines << frame;
    }
    return lines;
}

void TestMfdPanelSerial::thePageAndTheToolBothGetEveryLine()
{
    m_tool = m_bench.send(m_device, c_listen, {});
    QVERIFY(m_link.probeUntil("probe\r\n", [this] { return !m_tool->replies.isEmpty(); }));

    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_device)));
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_device_mfd"));
    QTRY_VERIFY(backend() && backend()->isReccurrentInstruction(backend()->listenInstructionId()));
    // The page's listening is open down to the port once a probe reaches it.
    QVERIFY(m_link.probeUntil("probe\r\n", [this] { return m_page.fieldRows().value(0).startsWith("Error="); }));

    QVERIFY(m_link.terminal().write("A,B,1.5,N.m,111,x,y\r\n"));
    QTRY_COMPARE(m_page.fieldRows(), (QStringList { "Angle=", "Serial number=111", "Torque=1.5 N.m" }));
    QVERIFY(m_link.terminal().write("A,B,2.5,N.m,045DEG,222,x,y\r\n"));
    QTRY_COMPARE(m_page.fieldRows(), (QStringList { "Angle=45 DEG", "Serial number=222", "Torque=2.5 N.m" }));
    QTRY_COMPARE(toolLines(), (QList<QByteArray> { "A,B,1.5,N.m,111,x,y", "A,B,2.5,N.m,045DEG,222,x,y" }));

    // Closing the page leaves the tool's listening with the port.
    m_page.close();
    QVERIFY(m_link.terminal().write("A,B,3.5,N.m,333,x,y\r\n"));
    QTRY_COMPARE(toolLines().size(), 3);
    QCOMPARE(toolLines().last(), QByteArray("A,B,3.5,N.m,333,x,y"));
    QVERIFY(!m_tool->ended);
    QVERIFY(m_bench.stopAndWait(m_tool));
}

QTEST_MAIN(TestMfdPanelSerial)
#include "tst_mfd_panel_serial.moc"
