// The serial device detector inside a real station: the application hands it
// to the screens, it joins the application's bus, and its connection check
// asks the application about the workspace's elements. One process per case,
// since the detector is made once per process.
#include <station/shell/tests/application/application_workspace_fixture.h>

#include <station/workplace/detectors/be_serial_device_detector.h>
#include <station/workplace/detectors/be_usb_device_detector.h>
#include <test_support/log_capture.h>
#include <station/workplace/workplace_controller.h>

#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;

class TstSerialDeviceDetectorApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applicationHandsOutTheDetectors();
    void connectionCheckAsksTheApplication();

private:
    //! Makes the application over the workspace test plug-ins; null when its workspace did not load.
    Application *makeStation();

    std::unique_ptr<ApplicationStation> m_station;
};

void TstSerialDeviceDetectorApplication::init()
{
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
}

void TstSerialDeviceDetectorApplication::cleanup()
{
    m_station.reset();
}

Application *TstSerialDeviceDetectorApplication::makeStation()
{
    if (!ApplicationTest::writeElementsFile())
        return nullptr;
    Application *application = m_station->makeApplication();
    int count = 0;
    if (!ApplicationTest::loadPlugins(*m_station, *application, ApplicationTest::c_workspacePlugins, &count)
        || !StationTest::waitUntil([&] { return application->workspaceLoaded(); }, StationTest::c_eventuallyMs))
        return nullptr;
    return application;
}

void TstSerialDeviceDetectorApplication::applicationHandsOutTheDetectors()
{
    Application *application = makeStation();
    QVERIFY(application);

    QObject *serial = application->workplaceController()->property("serialDeviceDetector").value<QObject *>();
    QCOMPARE(serial, BeSerialDeviceDetector::instance());
    QObject *usb = application->workplaceController()->property("usbDeviceDetector").value<QObject *>();
    QCOMPARE(usb, BeUsbDeviceDetector::instance());

    // Made on the station's bus: a scan goes out (here to an element that
    // does not scan; the detector waits for the user to stop it).
    auto *detector = BeSerialDeviceDetector::instance();
    detector->startScan(QUuid::createUuid().toString());
    QVERIFY(detector->isScanning());
    detector->stopScan();
    QVERIFY(detector->isIdle());
}

void TstSerialDeviceDetectorApplication::connectionCheckAsksTheApplication()
{
    Application *application = makeStation();
    QVERIFY(application);
    const pDElement press = getPluginsManager()->getElement(QStringLiteral("Press"));
    QVERIFY(press);
    const QUuid pressId = press->objectId();
    QVERIFY(StationTest::waitUntil([&] { return application->workplaceController()->checkToolConnectionStatus(pressId); }));

    StationTest::LogCapture log;
    BeSerialDeviceDetector *detector = BeSerialDeviceDetector::instance();
    QVERIFY(detector->isDeviceConnected(pressId));
    QVERIFY(!detector->isDeviceConnected(QUuid::createUuid()));
    QVERIFY(!detector->isDeviceConnected(QUuid()));
    QCOMPARE(log.count(QStringLiteral("no connection check")), 0);

    // The application takes its check back when it goes: the detector,
    // which lives on, never calls into a deleted application.
    m_station->destroyApplication();
    QVERIFY(!detector->isDeviceConnected(pressId));
    QCOMPARE(log.count(QStringLiteral("no connection check")), 1);
}

QTEST_MAIN(TstSerialDeviceDetectorApplication)
#include "tst_serial_device_detector_application.moc"
