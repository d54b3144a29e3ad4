/*
 * Checks the four panels end to end: bytes are pushed in at the driver, and the rows the page then
 * shows are compared as "name=value" texts. initTestCase() adds one device per plug-in, and the
 * tests share them, so cleanup() waits until no listening is left on them. Within a test
 * openPanel() comes before deliver(), since a line counts only once the page is listening.
 */
#include <device_panel/be_maintenance_receiver_device.h>

#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QQuickItem>
#include <QtTest>

using DevicePanel::BeMaintenanceReceiverDevice;
using StationTest::DeviceBench;
using StationTest::MaintenancePage;
using StationTest::ScriptedDriver;

namespace {

const QString c_listen = QStringLiteral("listenEventsData");

// These keys tie c_devices, m_ids and the "device" data column together; the column holds an int,
// hence the casts in the data rows.
enum Device { Mfd, Mfh, EzTester, Caliper };

// What tells one device's page from another's: the plug-in that serves it, the name of its root
// panel and the rows it shows before a line has come.
struct DeviceKind
{
    QUuid pluginId;
    QString plugin;
    QString objectName;
    QStringList firstRows;
};

// The rows stand in ascending order of field name, the order in which a QVariantMap is walked, and
// "-" marks a field with no value yet. A new device needs its entry here to be started and covered
// by the start test.
const QHash<int, DeviceKind> c_devices {
    { Mfd,
        { QUuid(QStringLiteral("{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}")), QStringLiteral("plgn_device_tohnichi_mfd"),
            QStringLiteral("maintenance_panel_device_mfd"), { "Angle=-", "Serial number=-", "Torque=-" } } },
    { Mfh,
        { QUuid(QStringLiteral("{d922a011-b2ce-452f-9f8f-c53ddc181615}")), QStringLiteral("plgn_device_tohnichi_mfh"),
            QStringLiteral("maintenance_panel_device_mfh"), { "Serial number=-", "Status digits=-" } } },
    { EzTester,
        { QUuid(QStringLiteral("{022e20c5-5578-49c1-b6f6-8af66c395ed1}")), QStringLiteral("plgn_device_eztester"),
            QStringLiteral("maintenance_panel_device_ez"),
            { "Event number=-", "Execution time=-", "Internal date/time=-", "Sign=-", "Torque=-" } } },
    { Caliper,
        { QUuid(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}")),
            QStringLiteral("plgn_device_mitutoyo_caliper"), QStringLiteral("maintenance_panel_device_uwave"),
            { "Measurement=-" } } },
};

} // namespace

/*
 * The maintenance pages of the receivers and the tester: each served by
 * its device instance through the real plug-in manager and shown offscreen
 * over the station's own QML, its back-end listening to the real device
 * above the scripted test driver, whose deliveries the test pushes. A tool's
 * listening runs beside the page's and loses nothing to it.
 */
class TestLineDevicePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void thePageStartsWithItsKeys_data();
    void thePageStartsWithItsKeys();
    void linesShowAsFields_data();
    void linesShowAsFields();
    void aToolListeningLosesNothingToThePage();
    void aReplyWithoutItsValueLeavesTheRows_data();
    void aReplyWithoutItsValueLeavesTheRows();

private:
    bool openPanel(int device);
    void deliver(int device, const QByteArray &bytes);
    BeMaintenanceReceiverDevice *backend() const
    {
        return qobject_cast<BeMaintenanceReceiverDevice *>(m_page.backend());
    }

    DeviceBench m_bench;
    QHash<int, QUuid> m_ids;
    // Raised before each push, so the first line carries 11 and no two deliveries share a number.
    quint32 m_number = 10;
    MaintenancePage m_page;
};

void TestLineDevicePanels::initTestCase()
{
    QStringList files;
    for (const DeviceKind &kind : c_devices)
        files << StationTest::pluginFile(kind.plugin);
    // The plug-ins and devices are started once for the whole run; only the page is opened anew by
    // each test.
    QVERIFY(m_bench.start(files));
    for (auto it = c_devices.cbegin(); it != c_devices.cend(); ++it) {
        const QUuid id = QUuid::createUuid();
        QVERIFY(m_bench.addDevice(it->pluginId, id));
        m_ids.insert(it.key(), id);
    }
}

// QtTest runs this after each data row, failed ones included, so a page left open by a failed
// check is closed too. The count is polled because the stop need not have reached the driver when
// close() returns.
void TestLineDevicePanels::cleanup()
{
    m_page.close();
    for (const QUuid &id : m_ids)
        QTRY_COMPARE(m_bench.driver(id).openOrders(c_listen), 0);
}

bool TestLineDevicePanels::openPanel(int device)
{
    const QUuid id = m_ids.value(device);
    // A tool may be listening already, so the wait below looks for one order more than before, not
    // for exactly one.
    const int before = m_bench.driver(id).openOrders(c_listen);
    // backend() is also null when the page's back-end is of another class, because qobject_cast
    // refuses it.
    if (!m_page.load(MaintenancePage::fetch(m_bench.manager(), id)) || !backend())
        return false;
    // The page listens once its device is found; the device has taken the
    // order once its acknowledgement is back.
    return QTest::qWaitFor([&] {
        return m_bench.driver(id).openOrders(c_listen) == before + 1
            && backend()->isReccurrentInstruction(backend()->listenInstructionId());
    });
}

void TestLineDevicePanels::deliver(int device, const QByteArray &bytes)
{
    // A result of zero from push() fails here, rather than later as rows that never came. QVERIFY
    // leaves only this helper: the calling test runs on, already marked as failed.
    QVERIFY(m_bench.driver(m_ids.value(device))
                .push(c_listen, { { QStringLiteral("frame"), bytes }, { QStringLiteral("number"), ++m_number } })
        > 0);
}

void TestLineDevicePanels::thePageStartsWithItsKeys_data()
{
    QTest::addColumn<int>("device");
    // QHash has no fixed order, so each row is named after its panel to make a failure readable.
    for (auto it = c_devices.cbegin(); it != c_devices.cend(); ++it)
        QTest::newRow(qPrintable(it->objectName)) << it.key();
}

void TestLineDevicePanels::thePageStartsWithItsKeys()
{
    QFETCH(int, device);
    const DeviceKind kind = c_devices.value(device);
    const QUuid id = m_ids.value(device);
    // The text is checked before it is loaded: the instance's id must stand in it and no
    // "{OBJECT_" marker may be left.
    const QByteArray text = MaintenancePage::fetch(m_bench.manager(), id);
    QVERIFY(text.contains(id.toString().toUtf8()));
    QVERIFY(!text.contains("{OBJECT_"));
    QVERIFY(text.contains("import \"../panels\""));

    QVERIFY(m_page.load(text));
    QCOMPARE(m_page.panel()->objectName(), kind.objectName);
    // QML warnings fail the test with their text, since a broken binding would otherwise go by
    // while the page still loads.
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    // No line has been pushed yet, so these are the placeholder rows.
    QCOMPARE(m_page.fieldRows(), kind.firstRows);
    QTRY_VERIFY(m_page.panel()->property("connected").toBool());
    // Its one listening, with no parameter of the page's own.
    QTRY_COMPARE(m_bench.driver(id).openOrders(c_listen), 1);
    QVERIFY(backend()->listenInstructionId() != 0);
    QTRY_VERIFY(backend()->isReccurrentInstruction(backend()->listenInstructionId()));
    QVERIFY(backend()->deviceInfo().isEmpty());
}

void TestLineDevicePanels::linesShowAsFields_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");

    // The third field is the torque, shortened from 12.50 to 12.5, and the unit loses its blank.
    // With no DEG field the serial number is the fifth field and the angle stays empty.
    QTest::newRow("MFD without angle") << int(Mfd) << QByteArray("A,B,12.50, N.m,123456,x,y\r\n")
                                       << QStringList { "Angle=", "Serial number=123456", "Torque=12.5 N.m" };
    // The DEG field moves the serial number to sixth place. 045DEG is shown as 45 DEG, while the
    // serial number keeps its leading blank.
    QTest::newRow("MFD with angle") << int(Mfd) << QByteArray("A,B,7,N.m ,045DEG, 0042,x,y\r\n")
                                    << QStringList { "Angle=45 DEG", "Serial number= 0042", "Torque=7 N.m" };
    QTest::newRow("MFD zero angle") << int(Mfd) << QByteArray("A,B,7,N.m,000DEG,S,x,y\r\n")
                                    << QStringList { "Angle=0 DEG", "Serial number=S", "Torque=7 N.m" };
    // An angle with decimals is shown as it came, and a torque that is no number reads as 0.
    QTest::newRow("MFD decimal angle") << int(Mfd) << QByteArray("A,B,x,N.m,12.5DEG,S,x,y\r\n")
                                       << QStringList { "Angle=12.5DEG", "Serial number=S", "Torque=0 N.m" };
    QTest::newRow("MFD no comma") << int(Mfd) << QByteArray("garbage\r\n")
                                  << QStringList { "Error=Incorrect output format" };
    // The number of commas decides where the serial number stands: third field with four commas,
    // fourth with five, and an error with three. The status digits are the second field and stay
    // text, so 07 keeps its zero.
    QTest::newRow("MFH four commas") << int(Mfh) << QByteArray("A, 12 ,S123,x,y\r\n")
                                     << QStringList { "Serial number=S123", "Status digits=12" };
    QTest::newRow("MFH five commas") << int(Mfh) << QByteArray("A,07,x,S9,y,z\r\n")
                                     << QStringList { "Serial number=S9", "Status digits=07" };
    QTest::newRow("MFH three commas") << int(Mfh) << QByteArray("A,12,S123,x\r\n")
                                      << QStringList { "Error=Incorrect output format" };
    // The event number stays text and keeps its zeros, while the torque is read as a number and
    // +012.50 becomes 12.5.
    QTest::newRow("EzTester without execution time")
        << int(EzTester) << QByteArray("0001 +012.50 N.m = 12:34 01Jan24\r\n")
        << QStringList { "Event number=0001", "Execution time=s", "Internal date/time=01Jan24 12:34", "Sign==",
               "Torque=12.5 N.m" };
    // A line that does not match decodes to an empty map, which leaves the page without rows, not
    // with dashes.
    QTest::newRow("EzTester unknown line") << int(EzTester) << QByteArray("this line is no result line at all\r\n")
                                           << QStringList();
    // The sign survives the shortening: -0000.50 becomes -0.5, with the unit added.
    QTest::newRow("caliper") << int(Caliper) << QByteArray("01A-0000.50\r") << QStringList { "Measurement=-0.5 mm" };
}

void TestLineDevicePanels::linesShowAsFields()
{
    QFETCH(int, device);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QVERIFY(openPanel(device));
    deliver(device, bytes);
    // The line reaches the page through the event loop, so the rows are polled until they match.
    QTRY_COMPARE(m_page.fieldRows(), rows);
}

void TestLineDevicePanels::aToolListeningLosesNothingToThePage()
{
    const QUuid id = m_ids.value(Mfd);
    // The tool listens first, so openPanel() starts from one open order and waits for the second.
    const auto tool = m_bench.send(id, c_listen, {});
    QTRY_COMPARE(m_bench.driver(id).openOrders(c_listen), 1);
    QVERIFY(openPanel(Mfd));

    // Both listenings get every line while both run.
    deliver(Mfd, "A,B,1.5,N.m,111,x,y\r\n");
    deliver(Mfd, "A,B,2.5,N.m,222,x,y\r\n");
    // Only the second line's fields may remain, since each line replaces the whole map.
    QTRY_COMPARE(m_page.fieldRows(), (QStringList { "Angle=", "Serial number=222", "Torque=2.5 N.m" }));
    // Gathers the distinct frames in order of arrival, passing over replies without one. It reads
    // the replies afresh on each call, so the polling checks below see lines that come in late.
    const auto lines = [&tool] {
        QList<QByteArray> frames;
        for (const QVariantMap &reply : tool->replies) {
            const QByteArray frame = reply.value(QStringLiteral("frame")).toByteArray();
            if (!frame.isEmpty() && !frames.contains(frame))
                frames << frame;
        }
        return frames;
    };
    QTRY_COMPARE(lines().size(), 2);

    // Closing the page stops its own listening only.
    m_page.close();
    // The count falls from two to one: the page's order is gone and the tool's remains.
    QTRY_COMPARE(m_bench.driver(id).openOrders(c_listen), 1);
    deliver(Mfd, "A,B,3.5,N.m,333,x,y\r\n");
    // The full list is compared, so a lost line or a changed order fails as well, not just a wrong
    // count.
    QTRY_COMPARE(lines(), (QList<QByteArray> { "A,B,1.5,N.m,111,x,y", "A,B,2.5,N.m,222,x,y", "A,B,3.5,N.m,333,x,y" }));
    QVERIFY(!tool->ended);
    // The tool's order must be ended here, or cleanup() would wait in vain for the count to reach
    // zero.
    QVERIFY(m_bench.stopAndWait(tool));
}

void TestLineDevicePanels::aReplyWithoutItsValueLeavesTheRows_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("message");
    // The message names the entry each back-end looks for: "frame" for the MFH, "value" for the
    // caliper. The 41 is the instruction id the test passes in.
    QTest::newRow("MFH") << int(Mfh) << "ERROR: No frame provided for instructionId = 41";
    QTest::newRow("caliper") << int(Caliper) << "ERROR: No value provided for instructionId = 41";
}

void TestLineDevicePanels::aReplyWithoutItsValueLeavesTheRows()
{
    QFETCH(int, device);
    QFETCH(QString, message);
    QVERIFY(openPanel(device));
    const QStringList before = m_page.fieldRows();
    // The spy and the log capture are set up before the call, as neither sees what happened
    // earlier.
    QSignalSpy changes(backend(), SIGNAL(channelsModelChanged()));
    StationTest::LogCapture log;
    // The callback is called directly, with no line pushed. "frameId" must not pass for "frame",
    // since the key has to match whole, and the result is true even though nothing was decoded.
    QVERIFY(backend()->cbGetListenReply(41, { { QStringLiteral("frameId"), 3 } }));
    QVERIFY(log.contains(message));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_page.fieldRows(), before);
}

QTEST_MAIN(TestLineDevicePanels)
#include "tst_line_device_panels.moc"
