#pragma once

#include <barcode_reader/barcodelib_global.h>

#include <utilities/usb/d_usb_device.h>
#include <utilities/kernel/station_timings.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class DBarcodeFrameAssembler;
class QSerialPort;
class QTimer;

/*!
 * The barcode scanner's serial port, read on a thread of its own.
 *
 * DBarcodeReader makes the worker, moves it to "BarcodeReaderThread" and
 * wires it with queued connections; everything the worker hands over is a
 * copy. When the thread starts, the worker asks for a subscription to the
 * USB device service with one hint per known scanner product id
 * (sigUSBServiceSubscribe()). It opens and closes the port on request and
 * never writes to it. The port is opened for reading and writing at 115200
 * baud, 8 data bits, no parity, one stop bit and no flow control.
 *
 * Bytes are gathered into scans: a scan ends with CR LF, or, for scanners
 * that send no suffix, when the line has been quiet for quietGap() ms. A
 * scan that begins with the command prefix is a barcode command
 * (sigReceiveBarcodeCommand(), without the prefix); any other is text
 * (sigReceiveBarcodeText()). Bytes are decoded as UTF-8 up to the first
 * zero byte; line ends and white space are kept.
 */
class BARCODELIB_EXPORT BarcodeReader : public QObject
{
    Q_OBJECT

public:
    //! The quiet time after which bytes without a line end make a scan, in ms.
    static constexpr int DefaultQuietGap = 50;
    /*!
     * The quiet gap of the workers made from now on, a station timing. Tests
     * lengthen it so that a scan split over several writes stays one scan
     * however slowly the machine runs; a value of 0 or less gives
     * DefaultQuietGap.
     */
    static constexpr StationTiming QuietGapTiming { "barcodeReader.quietGap", DefaultQuietGap };

    //! \a commandPrefix is compared byte for byte, in Latin-1; an empty one makes every scan a command.
    explicit BarcodeReader(const QString &commandPrefix, QObject *parent = nullptr);
    ~BarcodeReader() override;

    //! The USB product ids taken for a scanner, in the order of the hints.
    QStringList hintProductIds() const { return m_hintProductIds; }
    //! The hints sent with the subscription; empty until the thread has started.
    QList<DUsbDevice> hintRecords() const { return m_hintRecords; }

    //! This worker's quiet gap, in ms.
    int quietGap() const;
    //! Sets this worker's quiet gap; call it on the worker's thread.
    void setQuietGap(int ms);
    //! The quiet gap of the workers made from now on (QuietGapTiming).
    static int defaultQuietGap();

    //! Builds the hints and asks for the subscription; connected to the thread's started signal.
    void sltThreadStarted();

    /*!
     * Takes one read of the port: hands over the scans it completes, and
     * starts the quiet gap when bytes without a line end are left. The gap
     * runs from the last read: bytes that keep coming within it join the
     * held scan, however many reads they take.
     */
    void takeRead(const QByteArray &bytes);

public slots:
    //! Takes what the port has received (takeRead()); connected to its readyRead signal.
    void readData();
    //! Opens the port named \a usbPath.
    void sltReaderConnected(QString usbPath);
    //! Closes the port, open or not, and drops the bytes of an unfinished scan.
    void sltReaderDisconnected();

signals:
    //! A scan that began with the prefix: what followed it.
    void sigReceiveBarcodeCommand(QString command);
    //! Any other scan, as it came.
    void sigReceiveBarcodeText(QString text);
    //! The subscription request: "hintList" holds the hints as a QList<DUsbDevice>.
    void sigUSBServiceSubscribe(QVariantMap params);

private:
    void sltQuietGapElapsed();
    //! What is left of the quiet gap since the last read, in ms.
    int untilQuiet() const;
    void handOver(const QByteArray &scan);
    //! The text of \a bytes from byte \a from on, up to the first zero byte.
    static QString toText(const QByteArray &bytes, int from);

    QList<DUsbDevice> m_hintRecords;
    QStringList m_hintProductIds;
    QSerialPort *m_serialPort = nullptr;
    QByteArray m_commandPrefix;
    std::unique_ptr<DBarcodeFrameAssembler> m_assembler;
    QTimer *m_quietTimer = nullptr;
    int m_quietGap = DefaultQuietGap;
    //! Runs from the last read that left bytes held.
    QElapsedTimer m_sinceLastRead;
};
