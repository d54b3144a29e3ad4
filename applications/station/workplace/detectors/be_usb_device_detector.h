#pragma once

#include <station/workplace/detectors/device_detector_endpoint.h>

#include <QObject>
#include <QString>
#include <QUuid>

/*!
 * The station's one USB device detector, through which the USB device form
 * of the workplace editor takes the unit the operator plugs in, and which
 * holds the identification of the chosen unit (the serial number of the
 * configured unit, or a unit's usbPath text).
 *
 * It is an endpoint of its own on the plug-in bus ("BeUsbDeviceDetector",
 * id c_id). startUsbListening() asks the USB device service for the next
 * unit plugged in ("listenLastUsbConnected", filtered by product when one
 * is given); while it waits the detector is listening. The service's answer
 * names the unit by its usbPath text ("serial;subsystem;vendor;product"),
 * which becomes the path and is emitted as sigRcvLastConnectedUsb(). A
 * reply that holds "cmd_success" is only an acknowledgement and is
 * ignored. stopUsbListening() ends the wait. Otherwise the status follows
 * the path: idle while it is empty, set otherwise.
 *
 * QML reaches it through the workplace controller's property usbDeviceDetector; it
 * cannot be created from QML.
 */
class BeUsbDeviceDetector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY statusChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY statusChanged)
    Q_PROPERTY(bool isSet READ isSet NOTIFY statusChanged)
    Q_PROPERTY(QString usbPath READ usbPath NOTIFY statusChanged)
    Q_PROPERTY(bool enabled READ enabled CONSTANT)

public:
    //! The detector's endpoint id on the bus.
    static const QUuid c_id;

    //! The detector, made on the first call (from any thread), kept until the process
    //! ends; it lives on the application's thread, where the bus replies reach it.
    static BeUsbDeviceDetector *instance();
    //! Registers the type, uncreatable, in the QML module "App" 1.0; later calls do nothing.
    static void registerClasse();

    ~BeUsbDeviceDetector() override;

    bool isIdle() const { return !isListening() && m_usbPath.isEmpty(); }
    bool isListening() const { return m_listenId != 0; }
    bool isSet() const { return !isListening() && !m_usbPath.isEmpty(); }
    QString usbPath() const { return m_usbPath; }
    bool enabled() const { return true; }

public slots:
    //! Holds \a usbPath as it is and tells the status, also when it did not change.
    void setUsbPath(const QString &usbPath);
    //! Empties the path and tells the status.
    void reset();
    /*!
     * Waits for the next unit plugged in, of the product \a productId when it
     * is not empty; nothing when a wait is running already or the bus was
     * not reached.
     */
    void startUsbListening(const QString &productId);
    //! Ends the wait; nothing while none runs.
    void stopUsbListening();

signals:
    void statusChanged();
    //! The unit the operator plugged in while the detector listened, as its usbPath text.
    void sigRcvLastConnectedUsb(const QString &usbPath);

private:
    BeUsbDeviceDetector();

    bool replyListening(qulonglong instructionId, const QVariantMap &reply);

    DeviceDetectorEndpoint m_endpoint;
    //! The pending listen instruction; 0 while none runs.
    qulonglong m_listenId = 0;
    QString m_usbPath;
};
