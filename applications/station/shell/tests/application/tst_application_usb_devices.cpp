// USB devices plugged in and removed while the station runs: the
// application's USB device service watches a device tree of the test's own
// (the start-up setting "usbDeviceTreePath"), its barcode reader opens the
// scanner the operator plugs in (a pseudo-terminal) and closes it when the
// scanner is removed, and its USB device detector takes the unit plugged in
// for the workplace editor. Each case runs in a process of its own.
#include <station/shell/tests/application/application_station.h>

#include <test_support/usb_tree/fake_usb_tree.h>
#include <test_support/log_capture.h>
#include <test_support/pseudo_terminal.h>
#include <test_support/wait_helpers.h>

#include <station/workplace/detectors/be_usb_device_detector.h>
#include <barcode_reader/d_barcode_reader.h>
#include <usb_service/d_usb_device_watcher.h>
#include <usb_service/d_usb_service.h>
#include <station/workplace/workplace_controller.h>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using ApplicationTest::ApplicationStation;
using StationTest::FakeUsbTree;
using StationTest::waitUntil;

namespace {

const QString c_connected = QStringLiteral("Barcode reader connected to");
const QString c_disconnected = QStringLiteral("Barcode reader is disconnected");

} // namespace

class TestApplicationUsbDevices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scannerPluggedInWhileTheStationRuns();
    void detectorTakesTheUnitPluggedIn();

private:
    std::unique_ptr<FakeUsbTree> m_tree;
    std::unique_ptr<ApplicationStation> m_station;
    std::unique_ptr<StationTest::LogCapture> m_log;
    Application *m_application = nullptr;
};

void TestApplicationUsbDevices::init()
{
    m_tree = std::make_unique<FakeUsbTree>();
    QVERIFY(m_tree->isValid());
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    QVERIFY(PreConfiguration::updateData(QStringLiteral("usbDeviceTreePath"), m_tree->rootPath()));
    m_application = m_station->makeApplication();
    m_log = std::make_unique<StationTest::LogCapture>(true);
    QVERIFY(m_application);
}

void TestApplicationUsbDevices::cleanup()
{
    m_application = nullptr;
    m_log.reset();
    m_station.reset();
    m_tree.reset();
}

void TestApplicationUsbDevices::scannerPluggedInWhileTheStationRuns()
{
    const QPointer<DUsbService> service = m_application->findChild<DUsbService *>();
    QVERIFY(service && service->deviceWatcher());
    QCOMPARE(service->deviceWatcher()->rootPath(), m_tree->rootPath());
    // The reader asked for its scanner at start, and nothing answers it yet.
    QVERIFY(waitUntil([&] { return service->pendingSubscriptions().size() == 1; }));
    QSignalSpy started(m_application, &Application::sigCmdCbStart);

    StationTest::PseudoTerminal line;
    QVERIFY(line.isValid());
    const FakeUsbTree::Device scanner
        = FakeUsbTree::device("usb-Velmar_Scanner_S9-if00", line.slaveName(), "3-1", "0c2e", "0400", "S9");
    QVERIFY(!m_tree->plug(scanner).isEmpty());
    QVERIFY(waitUntil([&] { return m_log->count(c_connected) == 1; }));
    QVERIFY(m_log->linesContaining(c_connected).constFirst().text.contains(line.slaveName()));
    QVERIFY(line.write("%START\r\n"));
    QVERIFY(started.wait(StationTest::c_eventuallyMs));

    // Removed, the scanner's port is closed; back, it reads again.
    QVERIFY(m_tree->unplug(scanner));
    QVERIFY(waitUntil([&] { return m_log->count(c_disconnected) == 1; }));
    QVERIFY(!m_tree->plug(scanner).isEmpty());
    QVERIFY(waitUntil([&] { return m_log->count(c_connected) == 2; }));
    QVERIFY(line.write("%START\r\n"));
    QVERIFY(waitUntil([&] { return started.count() == 2; }));
}

void TestApplicationUsbDevices::detectorTakesTheUnitPluggedIn()
{
    auto *detector = qobject_cast<BeUsbDeviceDetector *>(m_application->workplaceController()->property("usbDeviceDetector").value<QObject *>());
    QVERIFY(detector);
    QVERIFY(detector->enabled());
    QSignalSpy plugged(detector, &BeUsbDeviceDetector::sigRcvLastConnectedUsb);
    // An adapter that was there before is not the one the operator plugs in.
    const FakeUsbTree::Device before = FakeUsbTree::device("usb-FTDI_FT232R_B0000001-if00-port0", "/dev/full", "3-3", "0403",
        "6001", "B0000001");
    QVERIFY(!m_tree->plug(before).isEmpty());

    detector->startUsbListening(QStringLiteral("6001"));
    QVERIFY(detector->isListening());
    QVERIFY(!detector->isIdle() && !detector->isSet());
    // A unit of another product leaves the form waiting.
    QVERIFY(!m_tree->plug(FakeUsbTree::device("usb-Velmar_Scanner_S9-if00", "/dev/null", "3-1", "0c2e", "0400", "S9")).isEmpty());
    const FakeUsbTree::Device adapter = FakeUsbTree::device("usb-FTDI_FT232R_A5014B7C-if00-port0", "/dev/zero", "3-2", "0403",
        "6001", "A5014B7C");
    QVERIFY(!m_tree->plug(adapter).isEmpty());
    QVERIFY(plugged.wait(StationTest::c_eventuallyMs));
    QCOMPARE(plugged.count(), 1);
    QCOMPARE(plugged.first().first().toString(), QStringLiteral("A5014B7C;tty;0403;6001"));
    QCOMPARE(detector->usbPath(), QStringLiteral("A5014B7C;tty;0403;6001"));
    QVERIFY(detector->isSet());
    QVERIFY(!detector->isListening());

    // Stopped, it hears nothing more: the service forgets it, and a late answer would name a wait that is over.
    detector->reset();
    detector->startUsbListening(QString());
    QVERIFY(detector->isListening());
    detector->stopUsbListening();
    QVERIFY(!detector->isListening());
    const QPointer<DUsbService> service = m_application->findChild<DUsbService *>();
    QVERIFY(service);
    const auto adapterPresent = [&] {
        const QList<DUsbDevice> devices = service->devices();
        return std::any_of(devices.cbegin(), devices.cend(),
            [](const DUsbDevice &device) { return device.serialNumber == QLatin1String("A5014B7C"); });
    };
    QVERIFY(waitUntil([&] { return service->lastUsbListener() == DUsbService::ClientRegister(); }));
    QVERIFY(m_tree->unplug(adapter));
    QVERIFY(waitUntil([&] { return !adapterPresent(); }));
    QVERIFY(!m_tree->plug(adapter).isEmpty());
    QVERIFY(waitUntil(adapterPresent));
    QCOMPARE(plugged.count(), 1);
    QCOMPARE(detector->usbPath(), QString());
    QVERIFY(detector->isIdle());
}

QTEST_MAIN(TestApplicationUsbDevices)
#include "tst_application_usb_devices.moc"
