#pragma once

#include <station/workplace/detectors/device_detector_endpoint.h>

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

/*!
 * The station's one serial device detector, the back end of the search
 * popup of the wireless device form in the workplace editor: it asks a
 * wireless torque device to scan its radio or Bluetooth neighbourhood and
 * hands the units found to the form.
 *
 * It is an endpoint of its own on the plug-in bus ("BeSerialDeviceDetector",
 * id c_id). startScan() sends the element the instruction "startDetection"
 * without parameters; the device replies, as often as it likes, with
 * "lastResults", the whole current list of units, each a map with "sn"
 * (serial number or name), "mac" (address) and, from devices that measure
 * it, "rssi" (signal level in dBm); each such reply of the running scan
 * comes out as sigResultsUpdated(), and what a stopped scan still sends is
 * dropped. The scan runs until stopScan() or reset(), which send the device
 * the stop it declared ("stopListening"): neither a reply nor the reply
 * time-out ends it.
 *
 * Without a bus (no plug-in manager when the detector was made), the
 * detector reads idle and startScan() does nothing.
 *
 * QML reaches it through the workplace controller's property serialDeviceDetector;
 * it cannot be created from QML.
 *
 * \code
 * detector->startScan(elementId);   // isScanning, "startDetection" sent
 * // sigResultsUpdated([{ "sn": "T-17", "mac": "00:11:22:33:44:55", "rssi": -61 }])
 * detector->stopScan();             // isIdle, "stopListening" sent
 * \endcode
 */
class BeSerialDeviceDetector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY statusChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY statusChanged)

public:
    //! The detector's endpoint id on the bus.
    static const QUuid c_id;
    //! How long the runner waits for the device's replies, in ms.
    static constexpr int c_scanReplyTimeoutMs = 9000;

    //! The detector, made on the first call (from any thread), kept until the process
    //! ends; it lives on the application's thread, where the bus replies reach it.
    static BeSerialDeviceDetector *instance();
    //! Registers the type, uncreatable, in the QML module "App" 1.0; later calls do nothing.
    static void registerClasse();

    ~BeSerialDeviceDetector() override;

    bool isIdle() const { return m_scanId == 0; }
    bool isScanning() const { return m_scanId != 0; }

    //! Tells whether the element of an object id is connected.
    using ConnectionCheck = std::function<bool(const QUuid &objectId)>;
    /*!
     * Hands the detector the station's connection check (the workspace's,
     * through whoever owns it); an empty check takes it back, as its owner
     * must before it goes. It may come before or after the detector is made.
     */
    static void setConnectionCheck(ConnectionCheck check);

    /*!
     * Whether the element \a objectId is connected, as the check handed
     * with setConnectionCheck() tells; false, with a critical log line,
     * while no check is handed.
     */
    bool isDeviceConnected(const QUuid &objectId) const;

public slots:
    //! Starts a scan through the element \a deviceId; nothing while a scan runs or without a bus.
    void startScan(const QString &deviceId);
    //! Stops the running scan; nothing while idle.
    void stopScan();
    //! Stops the running scan, if any, and tells the status again in every case.
    void reset();

signals:
    void statusChanged();
    //! The units the device found so far, the whole list each time.
    void sigResultsUpdated(const QVariantList &results);
    //! Declared for the device form; this station does not emit it.
    void sigToolDetected(const QVariantMap &toolData);
    //! Declared for the device form; this station does not emit it.
    void sigConnectionResult(bool success);

private:
    BeSerialDeviceDetector();

    bool replyScan(qulonglong instructionId, const QVariantMap &reply);
    //! Sends the stop of the running scan and goes idle.
    void stopRunningScan();

    DeviceDetectorEndpoint m_endpoint;
    //! The running scan's instruction id, 0 while idle.
    qulonglong m_scanId = 0;
};
