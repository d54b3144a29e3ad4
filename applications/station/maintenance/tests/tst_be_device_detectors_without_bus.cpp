// Both device detectors in a process without a plug-in manager: they exist
// and read idle, the serial one sends nothing and signals only on reset, and
// the USB one holds the chosen unit as it would on a bus.

#include <station/workplace/detectors/be_serial_device_detector.h>
#include <station/workplace/detectors/be_usb_device_detector.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <test_support/wait_helpers.h>

#include <memory>

// The test functions share the two detectors of the process, so what one leaves behind is what the
// next one finds. Qt Test runs the slots in the order they are declared.
class TstBeDeviceDetectorsWithoutBus : public QObject
{
    Q_OBJECT

private slots:
    // Stays the first slot: it is meant to make the first instance() calls of the process, which a
    // slot run earlier would take from it.
    void madeOnAWorkerThreadLiveOnTheApplicationThread();
    void serialDetectorStaysIdle();
    void usbDetectorHoldsThePath_data();
    void usbDetectorHoldsThePath();
    void usbListeningNeedsTheBus();
};

void TstBeDeviceDetectorsWithoutBus::madeOnAWorkerThreadLiveOnTheApplicationThread()
{
    // The first call of the process, from a thread that ends at once.
    QObject *serial = nullptr;
    QObject *usb = nullptr;
    // The lambda writes both pointers by reference; they are read only after wait() has returned,
    // when the thread has finished.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        serial = BeSerialDeviceDetector::instance();
        usb = BeUsbDeviceDetector::instance();
    }));
    worker->start();
    QVERIFY(worker->wait(StationTest::c_eventuallyMs));
    QVERIFY(serial);
    QVERIFY(usb);
    // A QObject belongs by default to the thread that makes it. Left on the ended worker, the
    // detectors would get no queued calls or timers.
    QCOMPARE(serial->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(usb->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(BeSerialDeviceDetector::instance(), serial);
    QCOMPARE(BeUsbDeviceDetector::instance(), usb);
}

void TstBeDeviceDetectorsWithoutBus::serialDetectorStaysIdle()
{
    BeSerialDeviceDetector *detector = BeSerialDeviceDetector::instance();
    QCOMPARE(BeSerialDeviceDetector::instance(), detector);
    QVERIFY(detector->isIdle());

    QSignalSpy status(detector, &BeSerialDeviceDetector::statusChanged);
    QSignalSpy results(detector, &BeSerialDeviceDetector::sigResultsUpdated);
    detector->startScan(QUuid::createUuid().toString());
    QVERIFY(!detector->isScanning());
    QVERIFY(detector->isIdle());
    detector->stopScan();
    // Checked before reset(), so that the single signal counted afterwards can only come from
    // reset() and not from startScan() or stopScan().
    QCOMPARE(status.count(), 0);
    detector->reset();
    QCOMPARE(status.count(), 1);
    QCOMPARE(results.count(), 0);
}

void TstBeDeviceDetectorsWithoutBus::usbDetectorHoldsThePath_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("isSet");

    QTest::newRow("a serial number") << QString() << QStringLiteral("A5014B7C") << true;
    // Setting an equal value is still expected to signal once, as the count in the test function
    // is the same for each row.
    QTest::newRow("the same value again") << QStringLiteral("A5014B7C") << QStringLiteral("A5014B7C") << true;
    QTest::newRow("kept as given") << QString() << QStringLiteral(" 0403;6001 ") << true;
    QTest::newRow("emptied") << QStringLiteral("A5014B7C") << QString() << false;
}

void TstBeDeviceDetectorsWithoutBus::usbDetectorHoldsThePath()
{
    QFETCH(QString, before);
    QFETCH(QString, set);
    QFETCH(bool, isSet);

    BeUsbDeviceDetector *detector = BeUsbDeviceDetector::instance();
    // Set before the spy exists: this brings the shared detector to a known value without counting
    // in the signals below.
    detector->setUsbPath(before);
    QSignalSpy status(detector, &BeUsbDeviceDetector::statusChanged);
    detector->setUsbPath(set);
    QCOMPARE(status.count(), 1);
    QCOMPARE(detector->usbPath(), set);
    QCOMPARE(detector->isSet(), isSet);
    QCOMPARE(detector->isIdle(), !isSet);
    QVERIFY(!detector->isListening());

    detector->reset();
    // The spy counts on from the call above: one signal for setUsbPath() and one for reset().
    QCOMPARE(status.count(), 2);
    QCOMPARE(detector->usbPath(), QString());
    QVERIFY(detector->isIdle());
    QVERIFY(!detector->isSet());
}

void TstBeDeviceDetectorsWithoutBus::usbListeningNeedsTheBus()
{
    BeUsbDeviceDetector *detector = BeUsbDeviceDetector::instance();
    QCOMPARE(detector->objectName(), QStringLiteral("BeUsbDeviceDetector"));
    QCOMPARE(BeUsbDeviceDetector::c_id, QUuid(QStringLiteral("{6b032f89-8e6f-4b64-aa50-68213291dcae}")));
    // Listening is offered, but without the bus the service cannot be asked.
    QVERIFY(detector->enabled());
    // A path is needed here so that the checks below can tell that a refused start and a stop both
    // keep it.
    detector->setUsbPath(QStringLiteral("A5014B7C"));

    QSignalSpy status(detector, &BeUsbDeviceDetector::statusChanged);
    QSignalSpy plugged(detector, &BeUsbDeviceDetector::sigRcvLastConnectedUsb);
    detector->startUsbListening(QStringLiteral("6001"));
    QVERIFY(!detector->isListening());
    QVERIFY(detector->isSet());
    detector->stopUsbListening();
    QCOMPARE(detector->usbPath(), QStringLiteral("A5014B7C"));
    // The spy was made after setUsbPath(), so neither the start without a bus nor the stop may
    // signal.
    QCOMPARE(status.count(), 0);
    QCOMPARE(plugged.count(), 0);
}

// Makes a QCoreApplication before the slots run; the thread checks above compare with its thread.
QTEST_GUILESS_MAIN(TstBeDeviceDetectorsWithoutBus)
#include "tst_be_device_detectors_without_bus.moc"
