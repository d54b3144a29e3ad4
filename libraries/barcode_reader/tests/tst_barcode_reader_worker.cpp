#include <barcode_reader/barcode_reader_worker.h>
#include <test_support/pseudo_terminal.h>

#include <utilities/usb/d_usb_device.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

using StationTest::PseudoTerminal;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_connected = QStringLiteral("Barcode reader connected to");
const QString c_notAvailable = QStringLiteral("Barcode reader not available at");
const QString c_disconnected = QStringLiteral("Barcode reader is disconnected");
const QByteArray c_sentinel = "SENTINEL\r\n";

/*!
 * A worker on a thread of its own, wired as the service wires it. What it
 * hands over is recorded on the test's thread as "command:" or "text:"
 * followed by the text, in the order it was emitted.
 */
class WorkerBench : public QObject
{
public:
    explicit WorkerBench(const QString &prefix)
    {
        m_thread.setObjectName(QStringLiteral("BarcodeReaderThread"));
        worker = new BarcodeReader(prefix);
        connect(&m_thread, &QThread::started, worker, &BarcodeReader::sltThreadStarted);
        connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
        connect(worker, &BarcodeReader::sigReceiveBarcodeCommand, this,
                [this](const QString &command) { events.append(QStringLiteral("command:") + command); });
        connect(worker, &BarcodeReader::sigReceiveBarcodeText, this,
                [this](const QString &text) { events.append(QStringLiteral("text:") + text); });
        connect(worker, &BarcodeReader::sigUSBServiceSubscribe, this,
                [this](const QVariantMap &params) { subscriptions.append(params); });
        worker->moveToThread(&m_thread);
        m_thread.start();
    }

    ~WorkerBench() override
    {
        m_thread.quit();
        m_thread.wait();
    }

    void open(const QString &path)
    {
        QMetaObject::invokeMethod(worker, "sltReaderConnected", Qt::QueuedConnection, Q_ARG(QString, path));
    }
    void close() { QMetaObject::invokeMethod(worker, "sltReaderDisconnected", Qt::QueuedConnection); }

    //! Opens \a path and waits for the worker's log line saying whether it could.
    bool openAndWait(LogCapture &log, const QString &path, const QString &outcome = c_connected)
    {
        const int before = log.count(outcome);
        open(path);
        return waitUntil([&] { return log.count(outcome) > before; });
    }

    /*!
     * Writes \a bytes so that the worker takes them in one read of their
     * own: its thread is held while they reach the line, and the next write
     * waits until they have been read. A split scan thus really comes in
     * several reads, and joined scans in one, however the machine runs.
     */
    bool writeInOneRead(PseudoTerminal &line, const QByteArray &bytes)
    {
        const auto parked = std::make_shared<QSemaphore>();
        const auto resume = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            worker, [parked, resume] {
                parked->release();
                resume->acquire();
            },
            Qt::QueuedConnection);
        parked->acquire();
        const bool arrived = line.write(bytes) && waitUntil([&] { return line.unreadBytes() == bytes.size(); });
        resume->release();
        return arrived && waitUntil([&] { return line.unreadBytes() == 0; });
    }

    /*!
     * Writes the sentinel scan and waits for it, so that everything written
     * before it has been handed over; the sentinel is then dropped.
     */
    bool drain(PseudoTerminal &line)
    {
        if (!line.write(c_sentinel))
            return false;
        if (!waitUntil([&] { return !events.isEmpty() && events.last().endsWith(QString::fromLatin1(c_sentinel)); }))
            return false;
        events.removeLast();
        return true;
    }

    BarcodeReader *worker = nullptr;
    QStringList events;
    QList<QVariantMap> subscriptions;

private:
    QThread m_thread;
};

} // namespace

class TestBarcodeReaderWorker : public QObject
{
    Q_OBJECT

private slots:
    void scansAreClassified_data();
    void scansAreClassified();
    void scanWithoutSuffixEndsAfterTheQuietGap();
    void quietGapRunsFromTheLastRead();
    void longerSilenceEndsTheScan();
    void subscriptionHoldsTheFourScannerHints();
    void quietGapDefaults();
    void failedOpenIsLoggedAndTheNextRequestRetries();
    void openWhileOpenKeepsReadingTheOpenPort();
    void closeIsLoggedAlsoWhenClosed();
};

void TestBarcodeReaderWorker::scansAreClassified_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("events");

    using Writes = QList<QByteArray>;
    QTest::newRow("command") << "%" << Writes{ "%START\r\n" } << QStringList{ "command:START\r\n" };
    QTest::newRow("text keeps its line end") << "%" << Writes{ "AB1234\r\n" } << QStringList{ "text:AB1234\r\n" };
    QTest::newRow("prefix not at the start") << "%" << Writes{ "A%B\r\n" } << QStringList{ "text:A%B\r\n" };
    QTest::newRow("zero byte ends the text")
        << "%" << Writes{ QByteArray("AB\0CD\r\n", 7) } << QStringList{ "text:AB" };
    QTest::newRow("empty prefix: every scan is a command")
        << "" << Writes{ "AB1234\r\n" } << QStringList{ "command:AB1234\r\n" };
    QTest::newRow("split scan is one scan")
        << "%" << Writes{ "%LNG-", "fr\r\n" } << QStringList{ "command:LNG-fr\r\n" };
    QTest::newRow("split in three, prefix alone")
        << "%" << Writes{ "%", "LNG-fr\r", "\n" } << QStringList{ "command:LNG-fr\r\n" };
    QTest::newRow("joined scans are two scans")
        << "%" << Writes{ "AB1234\r\n%START\r\n" } << QStringList{ "text:AB1234\r\n", "command:START\r\n" };
    QTest::newRow("garbage is text")
        << "%" << Writes{ "\xff\xfe\r\n" }
        << QStringList{ QStringLiteral("text:") + QChar(QChar::ReplacementCharacter)
                        + QChar(QChar::ReplacementCharacter) + QStringLiteral("\r\n") };
}

void TestBarcodeReaderWorker::scansAreClassified()
{
    QFETCH(QString, prefix);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, events);

    // However slowly the parts of a split scan come, they stay one scan.
    const StationTimings::Override longGap { { BarcodeReader::QuietGapTiming, 600000 } };
    PseudoTerminal line;
    QVERIFY(line.isValid());
    LogCapture log;
    WorkerBench bench(prefix);
    QVERIFY(bench.openAndWait(log, line.slaveName()));

    for (const QByteArray &part : writes)
        QVERIFY(bench.writeInOneRead(line, part));
    QVERIFY(bench.drain(line));
    QCOMPARE(bench.events, events);
}

void TestBarcodeReaderWorker::scanWithoutSuffixEndsAfterTheQuietGap()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    LogCapture log;
    WorkerBench bench(QStringLiteral("%"));
    QVERIFY(bench.openAndWait(log, line.slaveName()));

    QVERIFY(line.write("AB1234"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.events, QStringList{ "text:AB1234" }, StationTest::c_eventuallyMs);
    QVERIFY(line.write("%START"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.events.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(bench.events.last(), QStringLiteral("command:START"));
}

void TestBarcodeReaderWorker::quietGapRunsFromTheLastRead()
{
    // The worker runs on this thread and is handed its reads directly, so
    // that the second read is known to come inside the gap the first one
    // started: this thread's timers fire in the order of their deadlines,
    // and the second read's is set before the first read arms the gap.
    BarcodeReader worker(QStringLiteral("%"));
    const int gap = 200;
    worker.setQuietGap(gap);
    QStringList scans;
    QElapsedTimer sinceSecondRead;
    qint64 quietBeforeScan = -1;
    connect(&worker, &BarcodeReader::sigReceiveBarcodeText, this, [&](const QString &text) {
        scans.append(text);
        quietBeforeScan = sinceSecondRead.elapsed();
    });
    QTimer secondRead;
    secondRead.setSingleShot(true);
    secondRead.setTimerType(Qt::PreciseTimer);
    connect(&secondRead, &QTimer::timeout, this, [&] {
        sinceSecondRead.start();
        worker.takeRead("12");
        worker.takeRead("34");
    });
    secondRead.start(gap / 2);
    worker.takeRead("AB");

    QTRY_COMPARE_WITH_TIMEOUT(scans, QStringList{ "AB1234" }, StationTest::c_eventuallyMs);
    // Never before the line has been quiet for the whole gap.
    QVERIFY2(quietBeforeScan >= gap, qPrintable(QString::number(quietBeforeScan)));
}

void TestBarcodeReaderWorker::longerSilenceEndsTheScan()
{
    BarcodeReader worker(QStringLiteral("%"));
    QStringList scans;
    connect(&worker, &BarcodeReader::sigReceiveBarcodeCommand, this,
            [&](const QString &command) { scans.append(QStringLiteral("command:") + command); });
    connect(&worker, &BarcodeReader::sigReceiveBarcodeText, this,
            [&](const QString &text) { scans.append(QStringLiteral("text:") + text); });

    worker.takeRead("%LNG");
    QTRY_COMPARE_WITH_TIMEOUT(scans, QStringList{ "command:LNG" }, StationTest::c_eventuallyMs);
    worker.takeRead("-fr");
    QTRY_COMPARE_WITH_TIMEOUT(scans, (QStringList{ "command:LNG", "text:-fr" }), StationTest::c_eventuallyMs);

    // A scan ended by its line end leaves no gap behind; one cut off by the
    // port closing is dropped, and the next read starts a gap of its own.
    worker.takeRead("AB\r\n%ST");
    worker.sltReaderDisconnected();
    worker.takeRead("%OK");
    QTRY_COMPARE_WITH_TIMEOUT(scans.size(), 4, StationTest::c_eventuallyMs);
    QCOMPARE(scans.mid(2), (QStringList{ "text:AB\r\n", "command:OK" }));
}

void TestBarcodeReaderWorker::subscriptionHoldsTheFourScannerHints()
{
    WorkerBench bench(QStringLiteral("%"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.subscriptions.size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap params = bench.subscriptions.first();
    QCOMPARE(params.keys(), QStringList{ "hintList" });
    const QVariant hintList = params.value(QStringLiteral("hintList"));
    QCOMPARE(hintList.userType(), qMetaTypeId<QList<DUsbDevice>>());
    QCOMPARE(QString::fromLatin1(hintList.typeName()), QStringLiteral("QList<DUsbDevice>"));

    const QList<DUsbDevice> hints = hintList.value<QList<DUsbDevice>>();
    QStringList productIds;
    for (const DUsbDevice &hint : hints) {
        productIds.append(hint.productId);
        QCOMPARE(hint.subsystem, QStringLiteral("tty"));
        // Null fields match anything in the service.
        QVERIFY(hint.serialNumber.isNull());
        QVERIFY(hint.busPath.isNull());
        QVERIFY(hint.vendorId.isNull());
        QVERIFY(hint.devicePaths.isEmpty());
    }
    QCOMPARE(productIds, (QStringList{ "1701", "4204", "0400", "8802" }));
}

void TestBarcodeReaderWorker::quietGapDefaults()
{
    QCOMPARE(BarcodeReader::DefaultQuietGap, 50);
    QCOMPARE(BarcodeReader::defaultQuietGap(), 50);
    {
        const StationTimings::Override longGap { { BarcodeReader::QuietGapTiming, 700 } };
        QCOMPARE(BarcodeReader(QString()).quietGap(), 700);
    }
    {
        const StationTimings::Override noGap { { BarcodeReader::QuietGapTiming, -1 } };
        QCOMPARE(BarcodeReader::defaultQuietGap(), 50);
    }
    BarcodeReader worker((QString()));
    QCOMPARE(worker.quietGap(), 50);
    QCOMPARE(worker.hintProductIds(), (QStringList{ "1701", "4204", "0400", "8802" }));
}

void TestBarcodeReaderWorker::failedOpenIsLoggedAndTheNextRequestRetries()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    LogCapture log;
    WorkerBench bench(QStringLiteral("%"));
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-scanner"));
    QVERIFY(bench.openAndWait(log, missing, c_notAvailable));
    const LogCapture::Line failure = log.linesContaining(c_notAvailable).constFirst();
    QCOMPARE(failure.type, QtCriticalMsg);
    QVERIFY(failure.text.contains(missing));

    QVERIFY(bench.openAndWait(log, line.slaveName()));
    QVERIFY(log.linesContaining(c_connected).constFirst().text.contains(line.slaveName()));
    QVERIFY(line.write("%START\r\n"));
    QVERIFY(bench.drain(line));
    QCOMPARE(bench.events, QStringList{ "command:START\r\n" });
}

void TestBarcodeReaderWorker::openWhileOpenKeepsReadingTheOpenPort()
{
    PseudoTerminal line;
    PseudoTerminal other;
    QVERIFY(line.isValid() && other.isValid());
    LogCapture log;
    WorkerBench bench(QStringLiteral("%"));
    QVERIFY(bench.openAndWait(log, line.slaveName()));
    QVERIFY(bench.openAndWait(log, other.slaveName(), c_notAvailable));
    QVERIFY(log.linesContaining(c_notAvailable).constFirst().text.contains(other.slaveName()));

    QVERIFY(line.write("AB1234\r\n"));
    QVERIFY(bench.drain(line));
    QCOMPARE(bench.events, QStringList{ "text:AB1234\r\n" });
}

void TestBarcodeReaderWorker::closeIsLoggedAlsoWhenClosed()
{
    LogCapture log;
    WorkerBench bench(QStringLiteral("%"));
    bench.close();
    QVERIFY(waitUntil([&] { return log.count(c_disconnected) == 1; }));
    const LogCapture::Line line = log.linesContaining(c_disconnected).constFirst();
    QCOMPARE(line.type, QtDebugMsg);
    QVERIFY(line.text.contains(QStringLiteral("VERBOSE:")));
}

QTEST_GUILESS_MAIN(TestBarcodeReaderWorker)
#include "tst_barcode_reader_worker.moc"
