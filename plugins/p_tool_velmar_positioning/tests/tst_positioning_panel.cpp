/*
 * Drives the arm tool's maintenance page from its buttons down to the command register of a
 * simulated Modbus controller, and checks what arrives there. initTestCase() starts the
 * controller, the bench with its plug-ins and the page once, and the tests share them. A click or
 * an invoked backend method starts a treatment; settled() waits for it to end, after which the
 * register or the recorded requests can be read. The tests of the channel list work on a list that
 * is empty throughout.
 */
#include "tessaro_arm_fixture.h"

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/plugin_files.h>
#include <test_support/scripted_http_server.h>

#include <QQuickItem>
#include <QtTest>

using namespace TessaroArm;
using Request = StationTest::ModbusRequest;
using StationTest::MaintenancePage;
using ControllerSimulation::ModbusTcpPeer;

/*
 * The positioning arm's maintenance page as the station shows it: the text
 * the tool serves through the real plug-in manager, made offscreen over the
 * station's own frame and widgets, its buttons clicked; what they send goes
 * through the real tool above the Tessaro device on the Modbus driver to a
 * libmodbus controller on 127.0.0.1, which shows the offset command.
 */
class TestPositioningPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thePageShowsItsTool();
    void theButtonsSendTheOffset_data();
    void theButtonsSendTheOffset();
    void aSecondOffsetBeforeTheReplyIsDropped();
    void channelOperationsOnTheEmptyList();
    void resetEmptiesTheChannels();

private:
    // The cast gives null while the page holds no backend of this type. initTestCase() checks for
    // that once, and the tests then use the result unchecked.
    DAbstractPluginBackend *backend() const { return qobject_cast<DAbstractPluginBackend *>(m_page.backend()); }
    //! The writes of the command register since the last clearRequests().
    int commandWrites() const
    {
        // Counts both Modbus write functions, 6 for a single register and 16 for several, so the
        // result does not depend on which one the driver picks. A request counts when its address
        // equals the command register's, so a block that begins at another address adds 0.
        int writes = 0;
        for (const Request &request : Request::decoded(m_peer.requests(), { 6, 16 }))
            writes += request.address == c_cmdRegister ? 1 : 0;
        return writes;
    }
    // Keeps the event loop running until the backend has no pending treatment, and returns false
    // after 10 s. With nothing pending it returns true at once, so it cannot tell by itself
    // whether a treatment was ever started.
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !backend()->hasPendingTreatments(); }, 10000);
    }

    StationTest::ScriptedHttpServer m_server;
    ModbusTcpPeer m_peer { c_tableSize };
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();
    // Declared last and therefore destroyed first, while the bench and the servers beneath the
    // page still exist.
    MaintenancePage m_page;
};

void TestPositioningPanel::initTestCase()
{
    m_peer.setServerId(identification(1234, "TESS-0042"));
    // The controller has to be started and the HTTP server listening before the device is added,
    // because both ports go into its parameters below.
    QVERIFY(m_peer.start());
    QVERIFY(m_server.isListening());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_positioning")),
        StationTest::pluginFile(QStringLiteral("plgn_device_tessaro")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(c_tessaroPluginId, m_device, c_modbusDriverId,
        { { "host", "127.0.0.1" }, { "port", m_peer.port() }, { "httpPort", m_server.port() } }, controller()));
    // Comes after the device, whose id the tool's parameters name.
    QVERIFY(m_bench.addUpper(c_positioningPluginId, m_tool, { { "device", m_device } }, linearArm()));

    const QByteArray text = MaintenancePage::fetch(m_bench.manager(), m_tool);
    // A placeholder left in the served text would load without complaint as a literal id or name,
    // so both are ruled out before the page is made.
    QVERIFY(!text.contains("{OBJECT_ID}"));
    QVERIFY(!text.contains("{OBJECT_NAME}"));
    QVERIFY(m_page.load(text));
    QVERIFY(backend());
    // The connection comes up asynchronously, hence the polling. The warnings are read after it,
    // so that those raised while connecting count too.
    QTRY_VERIFY_WITH_TIMEOUT(backend()->isConnected(), 10000);
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
}

void TestPositioningPanel::thePageShowsItsTool()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_tool_positioning"));
    QCOMPARE(backend()->objectId(), m_tool.toString());
    // Two empty names would satisfy the comparison that follows, so an empty one is excluded
    // first.
    QVERIFY(!backend()->name().isEmpty());
    QCOMPARE(m_page.panel()->property("name").toString(), backend()->name());
    QVERIFY(m_page.panel()->property("connected").toBool());
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_offset_set"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Set"));
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_offset_reset"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Reset"));
    // Reading the model as a plain QObject property spares the test the model's own type. Null
    // would mean that the property is missing or holds something else.
    QObject *model = backend()->property("statusChannelsModel").value<QObject *>();
    QVERIFY(model);
    QCOMPARE(model->property("length").toInt(), 0);
}

void TestPositioningPanel::theButtonsSendTheOffset_data()
{
    // Pairs a button with the code it must leave in the command register: 14 for set, 15 for
    // reset.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::newRow("set") << "maintenance_panel_offset_set" << 14;
    QTest::newRow("reset") << "maintenance_panel_offset_reset" << 15;
}

void TestPositioningPanel::theButtonsSendTheOffset()
{
    QFETCH(QString, button);
    QFETCH(int, code);
    // Zeroed so that a code left by an earlier write cannot pass for the one this click sends.
    m_peer.setHoldingRegister(c_cmdRegister, 0);
    QVERIFY(m_page.click(button));
    // Checked right after the click, before the event loop can finish the treatment: settled()
    // alone would also succeed if the click had started nothing.
    QVERIFY(backend()->isTreatmentPending(100));
    QVERIFY(settled());
    QCOMPARE(int(m_peer.holdingRegister(c_cmdRegister)), code);
}

void TestPositioningPanel::aSecondOffsetBeforeTheReplyIsDropped()
{
    QVERIFY(settled());
    m_peer.clearRequests();
    QVERIFY(QMetaObject::invokeMethod(backend(), "offset", Q_ARG(QString, QStringLiteral("set"))));
    QVERIFY(settled());
    // The number of writes one offset takes is measured, not assumed, and serves as the yardstick
    // for the run with the extra calls.
    const int one = commandWrites();
    QVERIFY(one > 0);

    // The register still holds the first offset's code; zeroing it makes the last comparison prove
    // that the second offset arrived.
    m_peer.setHoldingRegister(c_cmdRegister, 0);
    m_peer.clearRequests();
    QVERIFY(QMetaObject::invokeMethod(backend(), "offset", Q_ARG(QString, QStringLiteral("set"))));
    // While it waits, the second click and the periodic read add nothing.
    QVERIFY(QMetaObject::invokeMethod(backend(), "offset", Q_ARG(QString, QStringLiteral("reset"))));
    QVERIFY(QMetaObject::invokeMethod(backend(), "updateChannelsValue"));
    QVERIFY(settled());
    // A reset that got through would show here as further writes, and below as 15 in place of 14.
    QCOMPARE(commandWrites(), one);
    QCOMPARE(int(m_peer.holdingRegister(c_cmdRegister)), 14);
}

void TestPositioningPanel::channelOperationsOnTheEmptyList()
{
    QVERIFY(settled());
    // Created once the backend is at rest, so that lines from an earlier treatment stay out of the
    // counts.
    StationTest::LogCapture log;
    // With no channels, 0 and 1 lie past the end and -1 before the start. invokeMethod() reports
    // just that the call was made, so it succeeds for these too, and the refusal shows in the log.
    for (int index : { 0, 1, -1 })
        QVERIFY(QMetaObject::invokeMethod(backend(), "clickedOnChannel", Q_ARG(int, index)));
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolArm::clickedOnChannel: channel is null at index 0")), 1);
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolArm::clickedOnChannel: channel is null at index 1")), 1);
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolArm::clickedOnChannel: channel is null at index -1")), 1);
    QVERIFY(QMetaObject::invokeMethod(backend(), "updateChannelsValue"));
    // These are the three lines from the clicks: refreshing an empty list logs nothing and, as
    // checked next, leaves no treatment pending.
    QCOMPARE(log.lines().size(), 3);
    QVERIFY(!backend()->hasPendingTreatments());
}

void TestPositioningPanel::resetEmptiesTheChannels()
{
    QObject *model = backend()->property("statusChannelsModel").value<QObject *>();
    QSignalSpy changed(backend(), SIGNAL(channelsModelChanged()));
    QVERIFY(QMetaObject::invokeMethod(backend(), "resetBackend"));
    // One change signal is expected although the list was empty already. The model fetched before
    // the reset is read again after it, so the reset must keep that object alive.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->property("length").toInt(), 0);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestPositioningPanel)
#include "tst_positioning_panel.moc"
