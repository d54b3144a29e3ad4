/*
 * Checks how lines sent by a simulated wrench turn into the field rows of the device's maintenance
 * page. The test functions share one bench, one device id and one page object. After initTestCase
 * has started the bench, each of them loads the page, waits until its backend has a listen
 * instruction, and only then sends lines. A line reaches the rows asynchronously, so the rows are
 * mostly polled with QTRY_COMPARE. Each function closes the page again, so that the next one loads
 * it afresh.
 */
#include "serial_wrench_bench.h"

#include <device_panel/be_maintenance_receiver_device.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/wait_helpers.h>

#include <QQuickItem>
#include <QtTest>

using StahlwilleTest::SerialWrenchBench;
using StationTest::DeviceBench;
using StationTest::MaintenancePage;

namespace {

const QString c_timestamp = QStringLiteral("timestamp");
// Kept without its line end; the tests append '\r' when they send it.
const QByteArray c_line = "0001  12.34 Nm = 1.23 12:34 01Jan24";
// The page shows the date before the clock, the reverse of their order in the line, and adds the
// "s" to the execution time itself.
const QStringList c_lineRows { "Event number=0001", "Execution time=1.23s", "Internal date/time=01Jan24 12:34",
    "Sign==", "Torque=12.34 Nm" };


} // namespace

/*
 * The Stahlwille device's maintenance page on the real serial driver, the
 * wrench simulated on a pseudo-terminal pair, while the tool's listening
 * runs: the page shows the wrench's lines and takes nothing from the tool,
 * writes nothing to the wrench and leaves the link alone.
 */
class TestStahlwillePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thePageWatchesBesideTheTool();
    void lineFields_data();
    void lineFields();
    void aReplyWithoutFrameLeavesTheRows();
    void resetListensAgain();

private:
    // The cast gives null for an object of another class, so the tests call this only after a load
    // has succeeded.
    DevicePanel::BeMaintenanceReceiverDevice *backend() const
    {
        return qobject_cast<DevicePanel::BeMaintenanceReceiverDevice *>(m_page.backend());
    }

    SerialWrenchBench m_bench { QByteArrayLiteral("W7") };
    QUuid m_device = QUuid::createUuid();
    MaintenancePage m_page;
};

void TestStahlwillePanel::initTestCase()
{
    QVERIFY(m_bench.start(m_device));
    // The page and the tool listen on the same device at the same time, which needs this mode. The
    // expected map stands in parentheses because the macro would otherwise split at the commas
    // inside its braces.
    QCOMPARE(m_bench.station().ask(m_device, QStringLiteral("setParallelListening"), { { "parallelListening", true } }),
        (QVariantMap { { QStringLiteral("cmd_success"), true } }));
}

void TestStahlwillePanel::thePageWatchesBesideTheTool()
{
    StahlwilleTest::WrenchSimulator &wrench = m_bench.wrench();
    const auto listening = m_bench.station().send(m_device, QStringLiteral("listenEventsData"), { { "serialId", "W7" } });
    // The first poll shows that the tool's listening is running before the page opens. Clearing
    // the received bytes afterwards leaves only frames from then on for the prefix check below.
    QVERIFY(wrench.waitForCommand("GDS", 1));
    wrench.clearReceived();

    const QByteArray text = MaintenancePage::fetch(m_bench.station().manager(), m_device);
    QVERIFY(text.contains(m_device.toString().toUtf8()));
    // The device id must have been filled in, with no marker of this form left in the page's text.
    QVERIFY(!text.contains("{OBJECT_"));
    QVERIFY(m_page.load(text));
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_device_stahlwille"));
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    // Before the first line the page has five rows with "-" as their value; a line it cannot read
    // leaves no rows at all.
    QCOMPARE(m_page.fieldRows(), (QStringList { "Event number=-", "Execution time=-", "Internal date/time=-",
                                     "Sign=-", "Torque=-" }));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_status_title"))->property("text").toString(),
        QStringLiteral("maintenance_panel_Controller_Status"));
    // A line sent before the page has its listen instruction could pass unseen.
    QTRY_VERIFY(backend()->listenInstructionId() != 0);

    // A line of the wrench reaches the page.
    QVERIFY(wrench.send(c_line + '\r'));
    QTRY_COMPARE(m_page.fieldRows(), c_lineRows);

    // The tool still gets its tightening, once, while the page is open.
    wrench.queueRecord(SerialWrenchBench::record("2001"));
    QVERIFY(StationTest::waitUntil([&] { return !SerialWrenchBench::events(*listening).isEmpty(); }));
    QCOMPARE(SerialWrenchBench::events(*listening).first().value(c_timestamp), QVariant(2001));
    // The record is no line the page knows: its rows empty.
    QTRY_COMPARE(m_page.fieldRows(), QStringList());

    // Everything the wrench got while the page was open came from the tool's
    // listening, behind the serial ID; the link stayed up.
    QVERIFY(wrench.waitForCommand("GDS", 2));
    // A frame written by the page without the serial ID would fail here.
    for (const QByteArray &frame : wrench.frames())
        QVERIFY2(frame.startsWith("W7"), frame.constData());
    QVERIFY(!listening->ended);

    // Closing the page stops only its own listening.
    m_page.close();
    wrench.queueRecord(SerialWrenchBench::record("2002"));
    // Calling last() is possible because the event of record 2001 is already in the list.
    QVERIFY(StationTest::waitUntil([&] { return SerialWrenchBench::events(*listening).last().value(c_timestamp) == QVariant(2002); }));
    QCOMPARE(SerialWrenchBench::events(*listening).size(), 2);
    QVERIFY(m_bench.station().stopAndWait(listening));
}

void TestStahlwillePanel::lineFields_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all fields") << c_line << c_lineRows;
    // The torque is read as a number, so "+012.50" loses its sign and zeros and shows as 12.5. The
    // missing execution time leaves only its unit, "s".
    QTest::newRow("no execution time")
        << QByteArray("0002 +012.50 N.m <   12:34 01jan24")
        << QStringList { "Event number=0002", "Execution time=s", "Internal date/time=01jan24 12:34", "Sign=<",
               "Torque=12.5 N.m" };
    // Six significant digits turn 1234567.8 into 1.23457e+06, while the execution time keeps its
    // text "2.00".
    QTest::newRow("large torque")
        << QByteArray("0003 1234567.8 Nm > 2.00 08:15 31Dec25")
        << QStringList { "Event number=0003", "Execution time=2.00s", "Internal date/time=31Dec25 08:15", "Sign=>",
               "Torque=1.23457e+06 Nm" };
    // One incomplete part voids the whole line: the rows empty instead of showing the fields that
    // could be read.
    QTest::newRow("no year") << QByteArray("0001  12.34 Nm = 1.23 12:34 01Jan") << QStringList();
    QTest::newRow("four bytes") << QByteArray("0001") << QStringList();
}

void TestStahlwillePanel::lineFields()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, rows);
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.station().manager(), m_device)));
    QTRY_VERIFY(backend()->listenInstructionId() != 0);
    // Something shown first, so that an empty result is seen to empty the rows.
    QVERIFY(m_bench.wrench().send("0009  1.00 Nm = 0.10 00:00 01Jan24\r"));
    QTRY_COMPARE(m_page.fieldRows().size(), 5);
    QVERIFY(m_bench.wrench().send(line + '\r'));
    QTRY_COMPARE(m_page.fieldRows(), rows);
    m_page.close();
}

void TestStahlwillePanel::aReplyWithoutFrameLeavesTheRows()
{
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.station().manager(), m_device)));
    QTRY_VERIFY(backend()->listenInstructionId() != 0);
    QVERIFY(m_bench.wrench().send(c_line + '\r'));
    QTRY_COMPARE(m_page.fieldRows(), c_lineRows);
    StationTest::LogCapture log;
    // Called directly with a reply that has no "frame" entry. The call still returns true and
    // leaves the rows alone, unlike a frame that cannot be read, which empties them.
    QVERIFY(backend()->cbGetListenReply(77, { { "number", 3 } }));
    QVERIFY(log.contains(QStringLiteral("ERROR: No frame provided for instructionId = 77")));
    QCOMPARE(m_page.fieldRows(), c_lineRows);
    m_page.close();
}

void TestStahlwillePanel::resetListensAgain()
{
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.station().manager(), m_device)));
    QTRY_VERIFY(backend()->listenInstructionId() != 0);
    QVERIFY(m_bench.wrench().send(c_line + '\r'));
    QTRY_COMPARE(m_page.fieldRows(), c_lineRows);
    const quint64 first = backend()->listenInstructionId();
    // The default connection type makes this a direct call for an object of the same thread, so
    // the rows and the new instruction id are compared at once, without polling.
    QMetaObject::invokeMethod(backend(), "resetBackend");
    QCOMPARE(m_page.fieldRows(), QStringList());
    QVERIFY(backend()->listenInstructionId() != first);
    QVERIFY(m_bench.wrench().send(c_line + '\r'));
    QTRY_COMPARE(m_page.fieldRows(), c_lineRows);
    m_page.close();
}

// The page is made of Qt Quick items, so this test needs a GUI application.
QTEST_MAIN(TestStahlwillePanel)
#include "tst_stahlwille_panel.moc"
