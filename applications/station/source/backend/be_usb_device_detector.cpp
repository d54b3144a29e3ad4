/*
 * Creates the single detector on first use, opens its bus endpoint and announces each write to the
 * USB path through statusChanged().
 */
#include "be_usb_device_detector.h"

#include <models/q_object_list_model.h>

#include <QQmlEngine>

// Built during static initialisation and read by the constructor, so instance() must not be called
// from another file's static initialiser.
const QUuid BeUsbDeviceDetector::c_id { QStringLiteral("{6b032f89-8e6f-4b64-aa50-68213291dcae}") };

BeUsbDeviceDetector *BeUsbDeviceDetector::instance()
{
    // Thread-safe first construction; never deleted before the process ends.
    static BeUsbDeviceDetector *const detector = [] {
        auto *made = new BeUsbDeviceDetector;
        // The object starts on the thread of the first caller, and its constructor has already
        // opened the endpoint by the time it is moved.
        DeviceDetectorEndpoint::moveToApplicationThread(made);
        return made;
    }();
    return detector;
}

void BeUsbDeviceDetector::registerClasse()
{
    // The static local makes the registration run once, even with several threads calling.
    static const bool registered = [] {
        qmlRegisterUncreatableType<BeUsbDeviceDetector>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeUsbDeviceDetector", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

BeUsbDeviceDetector::BeUsbDeviceDetector()
{
    setObjectName(QStringLiteral("BeUsbDeviceDetector"));
    m_endpoint.open(this, c_id);
}

BeUsbDeviceDetector::~BeUsbDeviceDetector() = default;

void BeUsbDeviceDetector::setUsbPath(const QString &usbPath)
{
    m_usbPath = usbPath;
    emit statusChanged();
}

void BeUsbDeviceDetector::reset()
{
    m_usbPath.clear();
    emit statusChanged();
}

void BeUsbDeviceDetector::startUsbListening(const QString &productId)
{
    Q_UNUSED(productId)
}

void BeUsbDeviceDetector::stopUsbListening() { }
