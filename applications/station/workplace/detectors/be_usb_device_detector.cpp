/*
 * Waits on the USB service for the next unit plugged in and keeps its path. startUsbListening()
 * sends the request and stores its id in m_listenId; replyListening() accepts only the reply with
 * that id, clears it, stores the path and announces it. Stopping sets the id to 0 as well, which
 * is how a late reply is told apart.
 */
#include <station/workplace/detectors/be_usb_device_detector.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <usb_service/d_usb_service.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>

const QUuid BeUsbDeviceDetector::c_id { QStringLiteral("{6b032f89-8e6f-4b64-aa50-68213291dcae}") };

BeUsbDeviceDetector *BeUsbDeviceDetector::instance()
{
    // Thread-safe first construction; never deleted before the process ends.
    static BeUsbDeviceDetector *const detector = [] {
        auto *made = new BeUsbDeviceDetector;
        DeviceDetectorEndpoint::moveToApplicationThread(made);
        return made;
    }();
    return detector;
}

void BeUsbDeviceDetector::registerClasse()
{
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
    // Clears the path only: a listening in progress keeps its id, and its reply fills the path
    // again.
    m_usbPath.clear();
    emit statusChanged();
}

void BeUsbDeviceDetector::startUsbListening(const QString &productId)
{
    DInstructionRunner *runner = m_endpoint.runner();
    if (isListening() || !runner)
        return;
    QVariantMap parameters;
    // An empty product id is left out of the parameters instead of being sent as an empty value.
    if (!productId.isEmpty())
        parameters.insert(QStringLiteral("productId"), productId);
    // The service answers once a unit arrives, however long the operator takes.
    m_listenId = runner->sendAnInstruction(DUsbService::serviceId(), QStringLiteral("listenLastUsbConnected"),
        parameters, DReplyCallback(this, &BeUsbDeviceDetector::replyListening), -1, DErrorCallback());
    emit statusChanged();
}

void BeUsbDeviceDetector::stopUsbListening()
{
    if (!isListening())
        return;
    // Cleared before the stop is sent, so a reply already on its way no longer matches and is
    // dropped by replyListening().
    m_listenId = 0;
    // The service answers nothing to it: no runner waits for a reply.
    if (const QSharedPointer<DMessenger> messenger = m_endpoint.messenger())
        messenger->sendAnInstruction(DUsbService::serviceId(), QStringLiteral("stopListening"), QVariantMap(),
            DMessenger::DefaultReplyTimeout);
    emit statusChanged();
}

bool BeUsbDeviceDetector::replyListening(qulonglong instructionId, const QVariantMap &reply)
{
    // A reply carrying "cmd_success" does not end the listening: the id stays, and a later reply
    // with the path is still accepted.
    if (instructionId != m_listenId || reply.contains(QStringLiteral("cmd_success")))
        return true;
    // Cleared before any signal goes out, so a slot that runs on statusChanged() already finds
    // this listening over.
    m_listenId = 0;
    const QString usbPath = reply.value(QString::fromLatin1(DUsbDeviceKeys::usbDev)).toString();
    // Stores the path before the signal below, so its receivers find the stored path equal to the
    // one they are given.
    setUsbPath(usbPath);
    emit sigRcvLastConnectedUsb(usbPath);
    return true;
}
