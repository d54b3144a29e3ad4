/*
 * Exercises the maintenance page from both ends: tests write the simulated controller's registers
 * and watch the lamp, or use the program field and the backend and read the register back. The
 * page, the tray and the connection are built once in initTestCase() and shared, so polling goes
 * on between tests. For that reason tests that need a quiet backend first wait for its pending
 * treatments. Backend and channel are reached through Qt's meta-object system, by the names of
 * properties and methods.
 */
#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/plugin_files.h>
#include <zelto_fixture.h>

#include <QColor>
#include <QQuickItem>
#include <QtTest>

using StationTest::MaintenancePage;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_trayPluginId(QStringLiteral("{4d6c6161-fa2c-42fa-9000-b7ddf321977f}"));
const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
// The fixture's registers: the program at 10, the alarm at 20.
constexpr int c_programRegister = 10;
constexpr int c_alarmRegister = 20;
// The index under which the backend tracks a program selection, apart from index 0, which belongs
// to the lamp's channel.
constexpr int c_setBitIndex = 100;

} // namespace

/*
 * The tray's maintenance page as the station shows it: the text the tray
 * serves through the real plug-in manager, made offscreen over the
 * station's own frame and widgets. Its program field and lamp reach the
 * real tray above the Zelto device on the Modbus driver, against a
 * libmodbus controller on 127.0.0.1.
 */
class TestBitSocketTrayPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thePageHasTheLockStatusLamp();
    void theLampFollowsTheAlarm();
    void applySelectsTheProgram();
    void aProgramTextThatIsNoNumberSendsNothing_data();
    void aProgramTextThatIsNoNumberSendsNothing();
    void aSelectionWaitsForItsReply();
    void clicksOnChannelsQueueNothing();

private:
    // Null when the page has no backend of this type; initTestCase() verifies it before the other
    // tests use it.
    DAbstractPluginBackend *backend() const { return qobject_cast<DAbstractPluginBackend *>(m_page.backend()); }
    QObject *channel() const
    {
        // The model is known here only as a QObject, so its first item is fetched by method name.
        QObject *model = backend()->property("channelsModel").value<QObject *>();
        QVariant item;
        QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, item), Q_ARG(int, 0));
        return item.value<QObject *>();
    }
    bool selectionDone() const
    {
        // Returns true at once when no selection is pending, so a caller that wants proof of a
        // selection must first check that one was queued.
        return QTest::qWaitFor([this] { return !backend()->isTreatmentPending(c_setBitIndex); }, 10000);
    }

    ModbusTcpPeer m_peer;
    StationTest::DeviceBench m_bench;
    const QUuid m_controller = QUuid::createUuid();
    const QUuid m_tray = QUuid::createUuid();
    MaintenancePage m_page;
};

void TestBitSocketTrayPanel::initTestCase()
{
    // Started first, because its port goes into the driver's settings below.
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_tool_velmar_bitsockettray")),
        StationTest::pluginFile(QStringLiteral("plgn_device_zelto")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(ZeltoTest::c_zeltoPluginId, m_controller, c_modbusDriverId,
        { { "host", "127.0.0.1" }, { "port", m_peer.port() } }, ZeltoTest::element()));
    QVERIFY(m_bench.addUpper(c_trayPluginId, m_tray, { { "device", m_controller } }));
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_tray)));
    QVERIFY(backend());
    // The connection is made in the background, so it is awaited and not tested once.
    QTRY_VERIFY_WITH_TIMEOUT(backend()->isConnected(), 10000);
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
}

void TestBitSocketTrayPanel::thePageHasTheLockStatusLamp()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_tool_bit_socket_tray"));
    QCOMPARE(backend()->objectId(), m_tray.toString());
    QObject *model = backend()->property("channelsModel").value<QObject *>();
    QVERIFY(model);
    QCOMPARE(model->property("length").toInt(), 1);
    QCOMPARE(channel()->property("id").toString(), QStringLiteral("alarmOutput"));
    QCOMPARE(channel()->property("name").toString(), QStringLiteral("Lock status"));
    QCOMPARE(channel()->property("type").toInt(), 2);
    // Starts as true, so that a call which leaves the variable untouched cannot pass for a false
    // answer.
    bool switchable = true;
    QVERIFY(QMetaObject::invokeMethod(channel(), "isSwitchable", Q_RETURN_ARG(bool, switchable)));
    QVERIFY(!switchable);
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_status_lamp_0"))->isVisible());
}

void TestBitSocketTrayPanel::theLampFollowsTheAlarm()
{
    // Reads the lamp anew at each call, so colours taken before and after a change can be
    // compared.
    const auto lampColour = [this] {
        return m_page.item(QStringLiteral("maintenance_panel_status_lamp_0"))->property("statusColor").value<QColor>();
    };
    // Register value 1 means alarm: the tray reports ready false, and the channel stores the
    // negation, true.
    m_peer.setHoldingRegister(c_alarmRegister, 1);
    QTRY_COMPARE_WITH_TIMEOUT(channel()->property("value"), QVariant(true), 10000);
    const QColor lit = lampColour();
    m_peer.setHoldingRegister(c_alarmRegister, 0);
    QTRY_COMPARE_WITH_TIMEOUT(channel()->property("value"), QVariant(false), 10000);
    // Which colours the lamp uses is left open; they must differ between the two states, and the
    // lit one must come back with the next alarm.
    QVERIFY(lampColour() != lit);

    m_peer.setHoldingRegister(c_alarmRegister, 1);
    QTRY_COMPARE_WITH_TIMEOUT(channel()->property("value"), QVariant(true), 10000);
    QCOMPARE(lampColour(), lit);
    // The same answer again and again changes nothing.
    QSignalSpy changed(channel(), SIGNAL(valueChanged()));
    // Five refreshes let the poll run several times; the spy on the value was attached after it
    // had settled on true, so any signal would be a false change.
    QSignalSpy refreshes(m_page.panel(), SIGNAL(updateData()));
    QVERIFY(QTest::qWaitFor([&] { return refreshes.count() >= 5; }, 10000));
    QCOMPARE(changed.count(), 0);
}

void TestBitSocketTrayPanel::applySelectsTheProgram()
{
    // Set to a known other value, so that the 12 read at the end can only come from the click.
    m_peer.setHoldingRegister(c_programRegister, 0);
    QVERIFY(m_page.type(QStringLiteral("maintenance_panel_program_field"), QStringLiteral("12")));
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_program_apply")));
    // Checked before the wait, which would succeed at once if the click had queued nothing.
    QVERIFY(backend()->isTreatmentPending(c_setBitIndex));
    QVERIFY(selectionDone());
    QCOMPARE(int(m_peer.holdingRegister(c_programRegister)), 12);
}

void TestBitSocketTrayPanel::aProgramTextThatIsNoNumberSendsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "x";
}

void TestBitSocketTrayPanel::aProgramTextThatIsNoNumberSendsNothing()
{
    QFETCH(QString, text);
    // Calls the backend directly, so the text arrives whatever the input field would let through.
    QVERIFY(QMetaObject::invokeMethod(backend(), "setProgram", Q_ARG(QString, text)));
    // Text that gives no number must not be turned into program 0, which would be a real
    // selection.
    QVERIFY(!backend()->isTreatmentPending(c_setBitIndex));
}

void TestBitSocketTrayPanel::aSelectionWaitsForItsReply()
{
    QVERIFY(selectionDone());
    // The lamp's poll may still be under way, and it would disturb the check of index 0 below.
    QVERIFY(QTest::qWaitFor([this] { return !backend()->hasPendingTreatments(); }, 10000));
    QVERIFY(QMetaObject::invokeMethod(backend(), "setProgram", Q_ARG(QString, QStringLiteral("3"))));
    // Dropped while the first one waits; the lamp's poll waits too.
    QVERIFY(QMetaObject::invokeMethod(backend(), "setProgram", Q_ARG(QString, QStringLiteral("4"))));
    QVERIFY(QMetaObject::invokeMethod(backend(), "updateChannelsValue"));
    // The poll asked for above has left no treatment for the lamp's channel while the selection is
    // pending.
    QVERIFY(!backend()->isTreatmentPending(0));
    QVERIFY(selectionDone());
    // The register shows 3 and not 4: the second selection was dropped, not queued behind the
    // first.
    QCOMPARE(int(m_peer.holdingRegister(c_programRegister)), 3);
}

void TestBitSocketTrayPanel::clicksOnChannelsQueueNothing()
{
    StationTest::LogCapture log;
    // The model has one entry, so 1 and -1 lie just outside either end.
    for (int index : { 1, -1 })
        QVERIFY(QMetaObject::invokeMethod(backend(), "clickedOnChannel", Q_ARG(int, index)));
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolOlvan::clickedOnChannel: channel is null at index 1")), 1);
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolOlvan::clickedOnChannel: channel is null at index -1")), 1);
    // Clears away running polls, so that the final check speaks about the click alone.
    QVERIFY(QTest::qWaitFor([this] { return !backend()->hasPendingTreatments(); }, 10000));
    // Index 0 does exist, but its channel cannot be switched, so the refusal is a different
    // message that names the channel.
    QVERIFY(QMetaObject::invokeMethod(backend(), "clickedOnChannel", Q_ARG(int, 0)));
    const auto refused = log.linesContaining(QStringLiteral("BeMaintenanceToolOlvan::clickedOnChannel: no switch command for channel"));
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused.first().message().contains(QStringLiteral("alarmOutput")));
    QVERIFY(!backend()->hasPendingTreatments());
}

QTEST_MAIN(TestBitSocketTrayPanel)
#include "tst_bitsockettray_panel.moc"
