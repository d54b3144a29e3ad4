/*
 * Reads the scanner's serial port and turns its bytes into command and text signals. Each read
 * goes from readData() to takeRead(), through the frame assembler and on to handOver(), which
 * picks the signal by prefix. Bytes left without a line end wait in the assembler until the quiet
 * timer hands them over. The assembler, the timer and the time of the last read are shared without
 * a lock, so after the move to the worker's thread these methods must run there.
 */
#include <barcode_reader/barcode_reader_worker.h>

#include "d_barcode_frame_assembler.h"

#include <utilities/logging/d_utilities_log.h>

#include <QSerialPort>
#include <QTimer>

// The port and the timer are children of the worker, so moveToThread() takes them along and their
// signals arrive on its thread.
BarcodeReader::BarcodeReader(const QString &commandPrefix, QObject *parent)
    : QObject(parent)
    , m_hintProductIds({ QStringLiteral("1701"), QStringLiteral("4204"), QStringLiteral("0400"),
                         QStringLiteral("8802") })
    , m_serialPort(new QSerialPort(this))
    , m_commandPrefix(commandPrefix.toLatin1())
    , m_assembler(std::make_unique<DBarcodeFrameAssembler>())
    , m_quietTimer(new QTimer(this))
    , m_quietGap(defaultQuietGap())
{
    m_quietTimer->setSingleShot(true);
    connect(m_quietTimer, &QTimer::timeout, this, &BarcodeReader::sltQuietGapElapsed);
    connect(m_serialPort, &QSerialPort::readyRead, this, &BarcodeReader::readData);
}

BarcodeReader::~BarcodeReader()
{
    m_serialPort->close();
}

int BarcodeReader::quietGap() const
{
    return m_quietGap;
}

void BarcodeReader::setQuietGap(int ms)
{
    m_quietGap = ms > 0 ? ms : DefaultQuietGap;
    // A running wait is re-armed with the new gap counted from the last read: 30 ms into it, a new
    // gap of 80 leaves 50.
    if (m_quietTimer->isActive())
        m_quietTimer->start(untilQuiet());
}

int BarcodeReader::untilQuiet() const
{
    return int(qMax<qint64>(0, m_quietGap - m_sinceLastRead.elapsed()));
}

int BarcodeReader::defaultQuietGap()
{
    const int ms = QuietGapTiming.ms();
    return ms > 0 ? ms : DefaultQuietGap;
}

void BarcodeReader::sltThreadStarted()
{
    // Cleared first so that a second start does not double the hints.
    m_hintRecords.clear();
    for (const QString &productId : qAsConst(m_hintProductIds)) {
        DUsbDevice hint;
        hint.subsystem = QStringLiteral("tty");
        hint.productId = productId;
        m_hintRecords.append(hint);
    }
    QVariantMap params;
    params.insert(QString::fromLatin1(DUsbDeviceKeys::hintList), QVariant::fromValue(m_hintRecords));
    emit sigUSBServiceSubscribe(params);
}

void BarcodeReader::readData()
{
    takeRead(m_serialPort->readAll());
}

void BarcodeReader::takeRead(const QByteArray &bytes)
{
    const QList<QByteArray> scans = m_assembler->append(bytes);
    for (const QByteArray &scan : scans)
        handOver(scan);
    if (!m_assembler->hasPending()) {
        m_quietTimer->stop();
        return;
    }
    // The gap is measured from the last read. A scanner sends a code in many
    // small reads, and restarting the timer at each one would register it
    // with the event loop anew every time: the timer armed by the first read
    // stays armed, and when it fires it waits out what is left of the gap.
    m_sinceLastRead.start();
    if (!m_quietTimer->isActive())
        m_quietTimer->start(m_quietGap);
}

void BarcodeReader::sltQuietGapElapsed()
{
    if (!m_assembler->hasPending())
        return;
    // Reads came after the one that armed the timer.
    const int left = untilQuiet();
    // With a gap of 50 ms and reads at 0 and 30, the timer fires at 50, finds 30 ms left, and
    // hands the scan over at 80.
    if (left > 0) {
        m_quietTimer->start(left);
        return;
    }
    handOver(m_assembler->takePending());
}

void BarcodeReader::handOver(const QByteArray &scan)
{
    if (scan.startsWith(m_commandPrefix))
        emit sigReceiveBarcodeCommand(toText(scan, m_commandPrefix.size()));
    else
        emit sigReceiveBarcodeText(toText(scan, 0));
}

QString BarcodeReader::toText(const QByteArray &bytes, int from)
{
    // With the prefix "%", the bytes "%GO" and a zero byte give from = 1 and zero = 3, so two
    // bytes, "GO", are decoded. The startsWith() test in handOver() keeps from within the scan.
    const int zero = bytes.indexOf('\0', from);
    return QString::fromUtf8(bytes.constData() + from, (zero < 0 ? bytes.size() : zero) - from);
}

void BarcodeReader::sltReaderConnected(QString usbPath)
{
    if (m_serialPort->isOpen()) {
        // The open port keeps being read until it is asked to close.
        D_LOG(critical) << "Barcode reader not available at " << usbPath << ":" << "the port is already open";
        return;
    }
    m_serialPort->setPortName(usbPath);
    m_serialPort->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    m_serialPort->setDataBits(QSerialPort::Data8);
    m_serialPort->setParity(QSerialPort::NoParity);
    m_serialPort->setStopBits(QSerialPort::OneStop);
    m_serialPort->setFlowControl(QSerialPort::NoFlowControl);
    if (m_serialPort->open(QIODevice::ReadWrite)) {
        D_LOG(debug) << "VERBOSE:" << "Barcode reader connected to " << usbPath;
    } else {
        D_LOG(critical) << "Barcode reader not available at " << usbPath << ":" << m_serialPort->errorString();
    }
}

void BarcodeReader::sltReaderDisconnected()
{
    m_serialPort->close();
    m_quietTimer->stop();
    // Bytes kept here would become the start of the first scan read after the next connection.
    m_assembler->clear();
    D_LOG(debug) << "VERBOSE:" << "Barcode reader is disconnected";
}
