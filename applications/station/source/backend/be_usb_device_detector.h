#pragma once

#include "device_detector_endpoint.h"

#include <QObject>
#include <QString>
#include <QUuid>

/*!
 * The station's one USB device detector, which the USB device form of the
 * workplace editor uses to hold the identification of the chosen unit (the
 * serial number of the configured unit, or empty text).
 *
 * It is an endpoint of its own on the plug-in bus ("BeUsbDeviceDetector",
 * id c_id), but listening for newly plugged units is switched off in this
 * station: \c enabled is false, startUsbListening() and stopUsbListening()
 * do nothing, \c isListening stays false and sigRcvLastConnectedUsb() is
 * never emitted. The status follows the path alone: idle while it is empty,
 * set otherwise.
 *
 * QML reaches it through the application's property usbDeviceDetector; it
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
    bool enabled() const { return false; }

public slots:
    //! Holds \a usbPath as it is and tells the status, also when it did not change.
    void setUsbPath(const QString &usbPath);
    //! Empties the path and tells the status.
    void reset();
    //! Listening is switched off in this station: nothing happens.
    void startUsbListening(const QString &productId);
    //! Listening is switched off in this station: nothing happens.
    void stopUsbListening();

signals:
    void statusChanged();
    //! Declared for the USB device form; this station does not emit it.
    void sigRcvLastConnectedUsb(const QString &usbPath);

private:
    BeUsbDeviceDetector();

    DeviceDetectorEndpoint m_endpoint;
    //! A pending listen instruction; never sent in this station.
    qulonglong m_listenId = 0;
    QString m_usbPath;
};
