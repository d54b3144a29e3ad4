#pragma once

#include <barcode_reader/barcodelib_global.h>

#include <utilities/usb/d_usb_device.h>
#include <utilities/usb/i_usb_listener.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QString>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

class DInstructionRunner;
class DMessenger;

/*!
 * The barcode reader service: what an operator scans becomes bus commands.
 *
 * The service is the bus endpoint "BarcodeReader", {eca66712-9618-4455-9bdc-7f569f013a9d}.
 * Other components configure it with three bus commands and hear from it
 * only by bus commands:
 *
 * - "RecordCommand" {"pattern", "destination", "commandName"}: a scan that
 *   begins with the command prefix is matched, trimmed, against every
 *   recorded pattern (in the order of their texts, not anchored); each match
 *   sends "commandName" to "destination" with "rawData" (the scan after the
 *   prefix), "param0" (the whole match) and one key per further capture
 *   group: its name, or "param<i>".
 * - "SetLoginPattern" {"pattern", "destination", "commandName",
 *   "commandParameter"}: any other scan that is exactly the pattern followed
 *   by CR LF sends "commandName" with the login under "commandParameter"
 *   ("login" when absent) and "rawData".
 * - "SetTextDestination" {"destination", "commandName"}: every other scan
 *   is sent as "text" and "rawData". Until a login pattern is accepted,
 *   no scan is taken for a login.
 *
 * A refused configuration command is logged and changes nothing. The
 * scanner's serial port is read by a BarcodeReader worker on the thread
 * "BarcodeReaderThread". The port is found through the USB device service
 * ("subscribe" with the worker's hints); its reply and its "usbConnect"
 * notification open the port, and its "usbDisconnect" about the device
 * whose port is open closes it. Notifications of any other sender, and
 * the departure of any other device, change nothing.
 *
 * The service lives on the thread that makes it; a plug-in manager must be
 * running, since the endpoint connects to its relay at construction.
 */
class BARCODELIB_EXPORT DBarcodeReader : public QObject, public virtual IUsbListener
{
    Q_OBJECT

public:
    //! The service's endpoint id.
    static const QUuid Id;
    //! The USB device service it subscribes to.
    static const QUuid UsbServiceId;
    //! The reply time-out of the subscription, in ms.
    static constexpr int SubscribeTimeout = 9000;
    //! How long destruction waits for the worker's thread, in ms.
    static constexpr int ThreadStopTimeout = 2000;

    //! \a commandPrefix tells commands from other scans; the station uses "%".
    DBarcodeReader(const QString &commandPrefix, QObject *parent = nullptr);
    ~DBarcodeReader() override;

    /*!
     * Hands the port of a connected scanner to the worker: the device path
     * of "usbDev" under /dev, else its first one, and keeps the device as
     * the scanner's. False, and nothing changes, when "cmd_success" is
     * false or the device has no path.
     */
    bool sendReaderConnect(const QVariantMap &data);
    //! The reply of the subscription: sendReaderConnect(\a reply).
    bool rcvUSBDevicePath(quint64 instructionId, const QVariantMap &reply);

    void onUsbConnect(const QUuid &sender, const QString &code, const QVariantMap &data) override;
    void onUsbDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data) override;

signals:
    //! Asks the worker to open the serial port \a usbPath.
    void sigReaderConnected(QString usbPath);
    //! Asks the worker to close the serial port.
    void sigReaderDisconnected();

private slots:
    void sltReceiveBarcodeCommand(QString command);
    void sltReceiveBarcodeText(QString text);
    void sltUSBServiceSubscribe(QVariantMap params);

private:
    void cmdRecordCommand(const QUuid &sender, const QString &code, const QVariantMap &data);
    void cmdSetTextDestination(const QUuid &sender, const QString &code, const QVariantMap &data);
    void cmdSetLoginPattern(const QUuid &sender, const QString &code, const QVariantMap &data);
    void startWorker(const QString &commandPrefix);
    //! Whether \a data holds anything; logs when it does not.
    bool isFilled(const QVariantMap &data) const;
    //! Whether \a data holds "destination" and "commandName"; logs each one missing.
    bool hasDestinationAndName(const QVariantMap &data) const;

    QSharedPointer<DMessenger> m_messenger;
    QRegularExpression m_commandExpression;
    QMap<QString, QVariantMap> m_recordedCommands;
    QPointer<QThread> m_workerThread;
    QUuid m_textDestination;
    QString m_textCommandName;
    QRegularExpression m_loginExpression;
    QVariantMap m_loginRecord;
    QPointer<DInstructionRunner> m_instructionRunner;
    QUuid m_myUuid;
    //! The device whose port was last handed to the worker; empty once it left.
    DUsbDevice m_device;
};
