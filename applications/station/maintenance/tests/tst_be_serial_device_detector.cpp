// The serial device detector on the real plug-in manager's bus: a test tool
// playing a wireless torque device that scans ("startDetection", stopped by
// "stopListening"), and a peer scripted by hand where the order id the
// device acknowledged has to be seen on the stop.

#include <station/workplace/detectors/be_serial_device_detector.h>

#include <test_support/log_capture.h>
#include <manager_bench.h>
#include <scripted_peer.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using StationTest::BusMessage;
using StationTest::ScriptedPeer;
using StationTest::TestTighteningTool;
using StationTest::waitUntil;

namespace {

// Both names serve twice: as keys to look up the test tool's records and open orders, and as the
// command names expected on the bus.
const QString c_scan = QStringLiteral("startDetection");
const QString c_stop = QStringLiteral("stopListening");

// The "rssi" key is put in only when a value was given. Maps are compared whole in the tests, so a
// unit without a signal level has to lack the key, not hold an empty value.
QVariantMap unit(const QString &sn, const QString &mac, const QVariant &rssi = QVariant())
{
    QVariantMap found { { QStringLiteral("sn"), sn }, { QStringLiteral("mac"), mac } };
    if (rssi.isValid())
        found.insert(QStringLiteral("rssi"), rssi);
    return found;
}

// An empty list still yields a map that holds "lastResults". That keeps "no units found" apart
// from a reply that does not speak of units at all.
QVariantMap units(const QVariantList &list)
{
    return { { QStringLiteral("lastResults"), list } };
}

} // namespace

// The tests share one bench, one test tool and the one detector that instance() hands out, so each
// test has to start from an idle detector and empty records. cleanup() sees to that, and a test
// that opens orders of its own on the device must close them itself.
class TstBeSerialDeviceDetector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void startsOneScanAtATime();
    void repliesHandTheUnitsToTheForm_data();
    void repliesHandTheUnitsToTheForm();
    void stopEndsOnlyTheDetectorsOrder();
    void stopNamesTheAcknowledgedOrder();
    void stopAndResetSignal_data();
    void stopAndResetSignal();
    void stoppedScanRepliesStayOut();
    void deviceErrorLeavesTheScanToTheUser();
    void connectionCheckIsHandedIn();
    void reachedFromQmlOnly();

private:
    TestTighteningTool &device() { return m_bench->tool(m_deviceId); }
    //! Starts a scan and waits until the device holds its order.
    bool startScanOnDevice();

    // Owned here: created in initTestCase() and deleted in cleanupTestCase().
    StationTest::TighteningStepBench *m_bench = nullptr;
    // Borrowed from BeSerialDeviceDetector::instance(), never deleted by the tests.
    BeSerialDeviceDetector *m_detector = nullptr;
    QUuid m_deviceId;
};

void TstBeSerialDeviceDetector::initTestCase()
{
    // The error spy in deviceErrorLeavesTheScanToTheUser() stores this enum as a signal argument
    // and reads it back by type, which needs the type registered under the name the signal uses.
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
    m_bench = new StationTest::TighteningStepBench;
    QVERIFY(m_bench->start({}));
    m_deviceId = m_bench->addTool(QStringLiteral("detector"));
    QVERIFY(!m_deviceId.isNull());
    // Made once the bus is up, and here first asked for by a worker thread
    // that ends at once: the detector still lives on the application's
    // thread, where every scan below hears its device.
    std::unique_ptr<QThread> worker(QThread::create([this] { m_detector = BeSerialDeviceDetector::instance(); }));
    worker->start();
    // A true result means the thread has ended, so its write to m_detector is complete and can be
    // read here without a lock.
    QVERIFY(worker->wait(StationTest::c_eventuallyMs));
    QVERIFY(m_detector);
    QCOMPARE(m_detector->thread(), QCoreApplication::instance()->thread());
    // Asked again from the main thread, instance() gives the same object, not one per thread.
    QCOMPARE(BeSerialDeviceDetector::instance(), m_detector);
    QCOMPARE(m_detector->objectName(), QStringLiteral("BeSerialDeviceDetector"));
    QCOMPARE(BeSerialDeviceDetector::c_id, QUuid(QStringLiteral("{925dca91-de66-4763-840c-843a4a8b628f}")));
    QVERIFY(m_detector->isIdle());
}

// Runs after every test function and every data row, also when a check failed halfway. The wait
// comes before the records are cleared; otherwise a stop still on its way could be counted in the
// next test.
void TstBeSerialDeviceDetector::cleanup()
{
    m_detector->reset();
    QVERIFY(waitUntil([&] { return device().openOrders(c_scan) == 0; }));
    device().clearRecords();
}

void TstBeSerialDeviceDetector::cleanupTestCase()
{
    delete m_bench;
}

// Two stages are checked: the detector must count as scanning as soon as startScan() returns, and
// only then is the device given time to receive the order. If the first is false, the wait is
// skipped.
bool TstBeSerialDeviceDetector::startScanOnDevice()
{
    m_detector->startScan(m_deviceId.toString());
    return m_detector->isScanning() && device().waitForOpenOrder(c_scan);
}

void TstBeSerialDeviceDetector::startsOneScanAtATime()
{
    QSignalSpy status(m_detector, &BeSerialDeviceDetector::statusChanged);
    m_detector->startScan(m_deviceId.toString());
    // Counted without waiting: the signal has to come from within startScan() itself.
    QCOMPARE(status.count(), 1);
    QVERIFY(m_detector->isScanning());
    QVERIFY(!m_detector->isIdle());

    m_detector->startScan(m_deviceId.toString());
    // Still 1, so the second call, made while scanning, changed nothing a form could see. What
    // went over the bus is checked through the device's commands at the end.
    QCOMPARE(status.count(), 1);

    QVERIFY(device().waitForRecords(c_scan));
    const TestTighteningTool::Record scan = device().last(c_scan);
    QCOMPARE(scan.parameters, QVariantMap());
    // The stop follows the instructions sent before it: a second scan would show before it.
    m_detector->stopScan();
    QVERIFY(device().waitForRecords(c_stop));
    QCOMPARE(device().commands(), (QStringList { c_scan, c_stop }));
}

// "replies" holds the messages the device pushes, "reported" the lists the signal should carry,
// one entry per signal. The two differ in length where a reply must be passed over: in the last
// row two replies go out and one list is expected.
void TstBeSerialDeviceDetector::repliesHandTheUnitsToTheForm_data()
{
    QTest::addColumn<QVariantList>("replies");
    QTest::addColumn<QVariantList>("reported");

    const QVariantMap radio = unit(QStringLiteral("HY-0042"), QStringLiteral("00:1A:7D:DA:71:13"), -61);
    const QVariantMap bluetooth = unit(QStringLiteral("Haitor 7"), QStringLiteral("F0:08:D1:4C:22:9E"));
    // Has no "lastResults" key, unlike units({}), which has the key with an empty list.
    const QVariantMap other { { QStringLiteral("status"), 3 } };

    QTest::newRow("one unit with its signal level")
        << QVariantList { units({ radio }) } << QVariantList { QVariantList { radio } };
    QTest::newRow("the list grows, whole each time") << QVariantList { units({ radio }),
        units({ radio, bluetooth }) } << QVariantList { QVariantList { radio }, QVariantList { radio, bluetooth } };
    QTest::newRow("the same list twice is heard twice") << QVariantList { units({ bluetooth }),
        units({ bluetooth }) } << QVariantList { QVariantList { bluetooth }, QVariantList { bluetooth } };
    QTest::newRow("an empty list empties the form")
        << QVariantList { units({ radio }), units({}) } << QVariantList { QVariantList { radio }, QVariantList() };
    QTest::newRow("a reply without units is ignored")
        << QVariantList { other, units({ bluetooth }) } << QVariantList { QVariantList { bluetooth } };
}

void TstBeSerialDeviceDetector::repliesHandTheUnitsToTheForm()
{
    QFETCH(QVariantList, replies);
    QFETCH(QVariantList, reported);

    QVERIFY(startScanOnDevice());
    // The spies are set up after the scan has started, so the status change of the start is not
    // counted and the 0 expected below speaks only of the replies.
    QSignalSpy status(m_detector, &BeSerialDeviceDetector::statusChanged);
    QSignalSpy results(m_detector, &BeSerialDeviceDetector::sigResultsUpdated);
    for (const QVariant &reply : replies)
        QCOMPARE(device().push(c_scan, reply.toMap()), 1);

    // The replies come in order: once the last list is in, every earlier one was handled.
    QVERIFY(waitUntil([&] { return results.count() >= reported.size(); }));
    // Compared position by position, so order and repeats count. In the row with the ignored
    // reply, a signal for it would sit at index 0, where the bluetooth list is expected, and fail
    // the test.
    for (int i = 0; i < reported.size(); ++i)
        QCOMPARE(results.at(i).at(0).toList(), reported.at(i).toList());
    // On a slow machine the order's keep-alive may repeat the last list, and only that.
    for (int i = reported.size(); i < results.count(); ++i)
        QCOMPARE(results.at(i).at(0).toList(), reported.last().toList());
    // The device goes on scanning: so does the detector.
    QVERIFY(m_detector->isScanning());
    QCOMPARE(status.count(), 0);
    QCOMPARE(device().openOrders(c_scan), 1);
}

// Two orders for the same command are open on one device, one from a plain runner and one from the
// detector. Stopping the detector must take the count from 2 to 1 and leave the plain runner's
// order answered.
void TstBeSerialDeviceDetector::stopEndsOnlyTheDetectorsOrder()
{
    // Another endpoint scans through the same device at the same time.
    QSharedPointer<DMessenger> messenger
        = DMessenger::createAndInitMessenger(QStringLiteral("OtherForm"), QUuid::createUuid(), this);
    QVERIFY(messenger && messenger->connectToManager());
    DInstructionRunner otherRunner(messenger);
    QList<QVariantMap> otherReplies;
    const qulonglong other = otherRunner.sendAnInstruction(m_deviceId, c_scan, QVariantMap(),
        DReplyCallback(this,
            [&](qulonglong, const QVariantMap &reply) {
                otherReplies.append(reply);
                return true;
            }),
        9000, DErrorCallback());
    QVERIFY(other != 0);
    // The other order is awaited before the detector starts, so the counts 1 and then 2 show that
    // each of them opened its own order.
    QVERIFY(device().waitForOpenOrder(c_scan, 1));
    // The device holding the order is not enough: the runner on this side must also know it as a
    // running one before the test goes on.
    QVERIFY(waitUntil([&] { return otherRunner.isReccurrentInstruction(other); }));

    QVERIFY(startScanOnDevice());
    QVERIFY(device().waitForOpenOrder(c_scan, 2));
    QSignalSpy status(m_detector, &BeSerialDeviceDetector::statusChanged);
    m_detector->stopScan();
    QCOMPARE(status.count(), 1);
    QVERIFY(m_detector->isIdle());

    QVERIFY(device().waitForRecords(c_stop));
    QVERIFY(waitUntil([&] { return device().openOrders(c_scan) == 1; }));
    // The order left open is the other endpoint's: it still gets the units.
    QCOMPARE(device().push(c_scan, units({ unit(QStringLiteral("A"), QStringLiteral("01")) })), 1);
    QVERIFY(waitUntil([&] { return !otherReplies.isEmpty(); }));
    QCOMPARE(otherReplies.last(), units({ unit(QStringLiteral("A"), QStringLiteral("01")) }));

    // cleanup() resets only the detector and then waits for no open scan on the device, so this
    // order has to be ended here. The device then has two stops on record, the detector's and this
    // one.
    otherRunner.stopTheInstruction(other);
    QVERIFY(device().waitForRecords(c_stop, 2));
}

// The peer takes the device's place, so the test picks the order id itself and can follow it: 4242
// goes out in the acknowledgement, comes back as the id of a reply, and must appear as "orderId"
// in the stop.
void TstBeSerialDeviceDetector::stopNamesTheAcknowledgedOrder()
{
    ScriptedPeer peer;
    QVERIFY(peer.connectToRelay());

    m_detector->startScan(peer.id().toString());
    const BusMessage scan = peer.waitForMessage(IMessenger::Instruction);
    QVERIFY(scan.isValid());
    // The detector speaks on the bus under its fixed id, which is also the address the peer sends
    // its replies to below.
    QCOMPARE(scan.src, BeSerialDeviceDetector::c_id);
    QCOMPARE(scan.body.value(QStringLiteral("commandName")).toString(), c_scan);
    QCOMPARE(scan.body.value(QStringLiteral("instructionParameters")).toMap(), QVariantMap());
    QCOMPARE(scan.body.value(QStringLiteral("replyTimeout")).toInt(), 9000);

    peer.acknowledgeInstruction(scan, 4242, c_stop);
    QSignalSpy results(m_detector, &BeSerialDeviceDetector::sigResultsUpdated);
    peer.reply(BeSerialDeviceDetector::c_id, 4242, units({ unit(QStringLiteral("B"), QStringLiteral("02"), -70) }));
    // The reply was sent after the acknowledgement, so once it is heard the detector's side has
    // order 4242 and the stop can name it.
    QVERIFY(results.wait(StationTest::c_eventuallyMs));
    QCOMPARE(results.first().first().toList(), (QVariantList { unit(QStringLiteral("B"), QStringLiteral("02"), -70) }));

    m_detector->stopScan();
    // The 2 asks for the second instruction the peer received: the scan was the first, the stop
    // follows.
    const BusMessage stop = peer.waitForMessage(IMessenger::Instruction, 2);
    QVERIFY(stop.isValid());
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), c_stop);
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
        (QVariantMap { { QStringLiteral("orderId"), 4242 } }));
    QVERIFY(m_detector->isIdle());
}

// stopScan() signals only when it ends a scan, while reset() adds a signal of its own in either
// state. Resetting during a scan therefore gives 1 + 1 = 2 changes but a single stop, and
// resetting while idle gives 1 change and no stop.
void TstBeSerialDeviceDetector::stopAndResetSignal_data()
{
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("statusChanges");
    QTest::addColumn<int>("stopsSent");

    QTest::newRow("stop while idle") << false << false << 0 << 0;
    QTest::newRow("stop while scanning") << true << false << 1 << 1;
    QTest::newRow("reset while idle") << false << true << 1 << 0;
    QTest::newRow("reset while scanning") << true << true << 2 << 1;
}

void TstBeSerialDeviceDetector::stopAndResetSignal()
{
    QFETCH(bool, scanning);
    QFETCH(bool, reset);
    QFETCH(int, statusChanges);
    QFETCH(int, stopsSent);

    if (scanning)
        QVERIFY(startScanOnDevice());
    QSignalSpy status(m_detector, &BeSerialDeviceDetector::statusChanged);
    if (reset)
        m_detector->reset();
    else
        m_detector->stopScan();
    // Checked straight after the call, so the signals must be emitted before stopScan() or reset()
    // returns.
    QCOMPARE(status.count(), statusChanges);
    QVERIFY(m_detector->isIdle());
    QVERIFY(!m_detector->isScanning());

    if (stopsSent > 0) {
        QVERIFY(device().waitForRecords(c_stop, stopsSent));
        QVERIFY(waitUntil([&] { return device().openOrders(c_scan) == 0; }));
    }
    // Idle, the detector may scan again; no other stop came meanwhile.
    QVERIFY(startScanOnDevice());
    QVERIFY(device().waitForRecords(c_scan, scanning ? 2 : 1));
    // The new scan works as a marker: a surplus stop would have been sent before it, and so would
    // be on record by now. This is how the rows expecting 0 stops are proved without waiting for
    // something that must not come.
    QCOMPARE(device().records(c_stop).size(), stopsSent);
}

// Two scans on the same peer are told apart by their order ids, 10 for the stopped one and 11 for
// the new one. Both replies carry a list, so only the id can decide which one reaches the form.
void TstBeSerialDeviceDetector::stoppedScanRepliesStayOut()
{
    ScriptedPeer peer;
    QVERIFY(peer.connectToRelay());
    const QVariantMap before = units({ unit(QStringLiteral("OLD"), QStringLiteral("0A")) });
    const QVariantMap now = units({ unit(QStringLiteral("NEW"), QStringLiteral("0B")) });

    m_detector->startScan(peer.id().toString());
    const BusMessage first = peer.waitForMessage(IMessenger::Instruction);
    QVERIFY(first.isValid());
    peer.acknowledgeInstruction(first, 10, c_stop);
    m_detector->stopScan();
    QVERIFY(peer.waitForMessage(IMessenger::Instruction, 2).isValid());

    // The form empties its list and searches again.
    m_detector->startScan(peer.id().toString());
    // Third instruction in all: scan, stop, scan.
    const BusMessage second = peer.waitForMessage(IMessenger::Instruction, 3);
    QVERIFY(second.isValid());
    QCOMPARE(second.body.value(QStringLiteral("commandName")).toString(), c_scan);
    peer.acknowledgeInstruction(second, 11, c_stop);

    QSignalSpy results(m_detector, &BeSerialDeviceDetector::sigResultsUpdated);
    // The stopped order's last reply, as a device sends it on its stop, then the new scan's list.
    peer.reply(BeSerialDeviceDetector::c_id, 10, before, true);
    peer.reply(BeSerialDeviceDetector::c_id, 11, now);
    QVERIFY(waitUntil([&] {
        return !results.isEmpty()
            && results.last().first().toList() == now.value(QStringLiteral("lastResults")).toList();
    }));
    // The reply to order 10 was sent first, so had it been let through, the count would be 2 by
    // the time the list of order 11 is in.
    QCOMPARE(results.count(), 1);
}

void TstBeSerialDeviceDetector::deviceErrorLeavesTheScanToTheUser()
{
    // A device that gives up (here an error about the order, as a time-out
    // would end the runner's wait) does not end the scan: the form's button does.
    ScriptedPeer peer;
    QVERIFY(peer.connectToRelay());
    m_detector->startScan(peer.id().toString());
    const BusMessage scan = peer.waitForMessage(IMessenger::Instruction);
    QVERIFY(scan.isValid());
    peer.acknowledgeInstruction(scan, 51, c_stop);

    // The runner is a child object of the detector, which lets the test reach it without an
    // accessor.
    auto *runner = m_detector->findChild<DInstructionRunner *>();
    QVERIFY(runner);
    QSignalSpy status(m_detector, &BeSerialDeviceDetector::statusChanged);
    QSignalSpy results(m_detector, &BeSerialDeviceDetector::sigResultsUpdated);
    // The detector gives the runner no error handler: the error comes out of the runner.
    QSignalSpy errors(runner, &DInstructionRunner::sigInstructionReturnsError);
    peer.error(BeSerialDeviceDetector::c_id, 51, int(IMessenger::CeReplyTimeout));
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    // The error code is the signal's second argument.
    QCOMPARE(errors.first().at(1).value<IMessenger::EnErrorCode>(), IMessenger::CeReplyTimeout);
    QCOMPARE(results.count(), 0);
    QVERIFY(m_detector->isScanning());
    QCOMPARE(status.count(), 0);

    // The error has left the detector scanning, so the user's stop must still work and give the
    // one status change.
    m_detector->stopScan();
    QVERIFY(m_detector->isIdle());
    QCOMPARE(status.count(), 1);
}

// The check is set on the class, not on the object, and outlives a single call. Without one,
// isDeviceConnected() answers false and logs a line each time.
void TstBeSerialDeviceDetector::connectionCheckIsHandedIn()
{
    StationTest::LogCapture capture;
    QVERIFY(!m_detector->isDeviceConnected(m_deviceId));
    QCOMPARE(capture.count(QStringLiteral("BeSerialDeviceDetector::isDeviceConnected: no connection check")), 1);

    QList<QUuid> asked;
    // The function refers to the local list "asked", so it must be taken out again before this
    // test returns.
    BeSerialDeviceDetector::setConnectionCheck([&](const QUuid &objectId) {
        asked.append(objectId);
        return objectId == m_deviceId;
    });
    QVERIFY(m_detector->isDeviceConnected(m_deviceId));
    // An unknown id gives false through the check itself, which is why "asked" holds two entries
    // afterwards.
    QVERIFY(!m_detector->isDeviceConnected(QUuid::createUuid()));
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.first(), m_deviceId);

    // Taken back by its owner, the check is never called again.
    BeSerialDeviceDetector::setConnectionCheck(BeSerialDeviceDetector::ConnectionCheck());
    QVERIFY(!m_detector->isDeviceConnected(m_deviceId));
    QCOMPARE(asked.count(), 2);
    // One line from before the check was set and one from after it was taken back; the two calls
    // in between logged nothing.
    QCOMPARE(capture.count(QStringLiteral("BeSerialDeviceDetector::isDeviceConnected: no connection check")), 2);
}

// QML may use the detector handed to it but not create one. The first half tries to create it by
// type name and expects an error, the second binds a small form to the existing object.
void TstBeSerialDeviceDetector::reachedFromQmlOnly()
{
    BeSerialDeviceDetector::registerClasse();
    // Registering a second time must do no harm: the type name still has to be known, and refused,
    // below.
    BeSerialDeviceDetector::registerClasse();
    QQmlEngine engine;

    QQmlComponent made(&engine);
    made.setData("import App 1.0\nBeSerialDeviceDetector {}\n", QUrl());
    QVERIFY(made.isError());
    QVERIFY2(made.errorString().contains(QStringLiteral("interface")), qPrintable(made.errorString()));

    // Set before the form is created, because its bindings and its Connections target look up
    // "detector" at that moment.
    engine.rootContext()->setContextProperty(QStringLiteral("detector"), m_detector);
    QQmlComponent form(&engine);
    // The form learns of changes in two ways: "scanning" and "idle" are bindings that follow the
    // properties' change signals, while "units" is filled only by the results signal.
    form.setData("import QtQml 2.15\n"
                 "QtObject {\n"
                 "    property bool scanning: detector.isScanning\n"
                 "    property bool idle: detector.isIdle\n"
                 "    property var units: []\n"
                 "    property var connections: Connections {\n"
                 "        target: detector\n"
                 "        function onSigResultsUpdated(results) { units = results }\n"
                 "    }\n"
                 "}\n",
        QUrl());
    QScopedPointer<QObject> popup(form.create());
    QVERIFY2(popup, qPrintable(form.errorString()));
    QCOMPARE(popup->property("idle").toBool(), true);

    QVERIFY(startScanOnDevice());
    QCOMPARE(popup->property("scanning").toBool(), true);
    QCOMPARE(device().push(c_scan, units({ unit(QStringLiteral("HY-0042"), QStringLiteral("00:1A")) })), 1);
    QVERIFY(waitUntil([&] { return popup->property("units").toList().size() == 1; }));
    QCOMPARE(popup->property("units").toList().first().toMap().value(QStringLiteral("sn")).toString(),
        QStringLiteral("HY-0042"));
    m_detector->stopScan();
    // Read without waiting: the binding is evaluated again while stopScan() is still emitting its
    // change signal.
    QCOMPARE(popup->property("scanning").toBool(), false);
}

// The guiless main creates a QCoreApplication, enough for the event loop, the bus and the QtQml
// types used here, so no display is needed.
QTEST_GUILESS_MAIN(TstBeSerialDeviceDetector)
#include "tst_be_serial_device_detector.moc"
