/*
 * Checks, from the tool's side of the bus, what the caliper plug-in makes of numbered chunks of
 * bytes. The reading tests share one path: listen() opens the order, deliver() pushes the chunks
 * and then an end marker, and the replies gathered in the exchange are turned back into readings
 * and compared. The bench and the device live for the whole run and serve every test. init()
 * clears the driver's records before each test or data row, and cleanup() closes the listening
 * after it, so that no order stays open for the next.
 */
#include <bus_message.h>
#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <device_identity.h>
#include <device_listening.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::DeviceListening;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

// Must equal the id in the plug-in's pluginIdentity: the bench adds the device by it.
const QUuid c_caliperId(QStringLiteral("{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}"));
const QString c_listen = QStringLiteral("listenEventsData");

using Chunk = DeviceListening::Delivery;
const Chunk c_repeat = Chunk::again();

//! One reading as the tool receives it.
struct Reading
{
    double value = 0;
    uint frameId = 0;
    // qFuzzyCompare is relative, so next to 0 it would refuse the slightest rounding difference;
    // adding 1 to both sides moves the comparison away from 0. The id counts as well: 1.5 in frame
    // 5 and 1.5 in frame 6 are two readings.
    bool operator==(const Reading &other) const
    {
        return qFuzzyCompare(1 + value, 1 + other.value) && frameId == other.frameId;
    }
};

} // namespace

// Lets both lists travel as columns of the data table, through addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<Chunk>)
Q_DECLARE_METATYPE(QList<Reading>)

namespace QTest {
// Qt Test frees the returned text with delete[], so it has to be a copy made by qstrdup.
template<>
char *toString(const Reading &reading)
{
    return qstrdup(qPrintable(QStringLiteral("%1 in frame %2").arg(reading.value).arg(reading.frameId)));
}
} // namespace QTest

/*
 * The caliper receiver loaded from its file by the real manager, above the
 * scripted test driver: the listening it asks of the driver, and the
 * readings it makes of the driver's deliveries.
 */
class TestPDeviceMitutoyoCaliper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void identityAndCommands();
    void aPresetLookupIsAnUnknownCommand();
    void listeningSubscribesToTheDriver();
    void readings_data();
    void readings();
    void aLineWithoutMeasurementIsSkippedWithAWarning();
    void bytesWithoutLineEndAreBounded();
    void aDeliveryWithoutFrameIsLoggedAndListeningGoesOn();
    void stopEndsTheOrderAndTheDriversListening();

private:
    ScriptedDriver &driver() { return m_bench.driver(m_caliper); }
    QSharedPointer<DeviceBench::Exchange> listen() { return m_listening.open(); }
    //! Delivers \a chunks, then a last reading, and returns every reading up to that last one.
    QList<Reading> deliver(const QSharedPointer<DeviceBench::Exchange> &exchange, const QList<Chunk> &chunks);

    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    QUuid m_caliper = QUuid::createUuid();
    // Initialised from the two members above, so it has to stay declared after them.
    DeviceListening m_listening { m_bench, m_caliper };
};

void TestPDeviceMitutoyoCaliper::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_mitutoyo_caliper")) }));
    QVERIFY(m_bench.addDevice(c_caliperId, m_caliper));
}

void TestPDeviceMitutoyoCaliper::init()
{
    // Without this, records(c_listen).first() could be the listening of an earlier test.
    driver().clearRecords();
}

void TestPDeviceMitutoyoCaliper::cleanup()
{
    // Also runs after tests that opened no listening or closed it themselves; close() is expected
    // to succeed there too.
    QVERIFY(m_listening.close());
}

QList<Reading> TestPDeviceMitutoyoCaliper::deliver(
    const QSharedPointer<DeviceBench::Exchange> &exchange, const QList<Chunk> &chunks)
{
    // The marker's id is the highest chunk number plus 100: chunks 5 and 6 give 106. Ids can run
    // ahead of the chunk numbers, since two readings in one chunk take two ids, and the gap leaves
    // room for that.
    uint last = 0;
    for (const Chunk &chunk : chunks)
        last = qMax(last, chunk.number);
    // A reading of its own after the others: once it is in, everything the
    // chunks before it gave is in too.
    // Far enough above the chunks' numbers to stay the id of its own delivery.
    const Reading end { 999.5, last + 100 };
    // Bytes left after the last CR of the chunks head this line. The LF of "01A-0002.50\r\n" does
    // so, and the marker is still expected to read as 999.5.
    m_listening.deliver(QList<Chunk>(chunks) << Chunk { "END+999.50\r", end.frameId });

    QList<Reading> readings;
    const bool ended = StationTest::waitUntil([&] {
        // The exchange keeps every reply since the order began, so each poll rebuilds the list
        // from the start instead of adding to it.
        readings.clear();
        for (const QVariantMap &reply : exchange->replies) {
            if (!reply.contains(QStringLiteral("value")))
                continue;
            const Reading reading { reply.value("value").toDouble(), reply.value("frameId").toUInt() };
            // The order repeats its last reply while nothing new comes: the same reading, not a new one.
            if (readings.isEmpty() || !(readings.last() == reading))
                readings << reading;
        }
        return !readings.isEmpty() && readings.last() == end;
    });
    // Only a run that ended has the marker as its last element; after a timeout the list goes back
    // as it stands.
    if (ended)
        readings.removeLast();
    return readings;
}

void TestPDeviceMitutoyoCaliper::identityAndCommands()
{
    // The interface id is spelled as in Q_PLUGIN_METADATA, not as the class name, and has to
    // change together with it. The comparison is made on a text, so that a failure prints what
    // differs.
    QCOMPARE(StationTest::deviceIdentityMismatch(m_bench.manager().instanceOf(m_caliper),
                 StationTest::pluginFile(QStringLiteral("plgn_device_mitutoyo_caliper")),
                 { c_caliperId, QStringLiteral("Plugin Device Mitutoyo Caliper"),
                     QStringLiteral("fr.velmar.rd.box.PDeviceMitoyoCaliper"), QStringLiteral("PDeviceMitutoyoCaliper"),
                     false, { "connect", "init", "listenEventsData" } }),
        QString());
}

// The refusal shows in two places: the order ends without a reply, and the caliper puts an error
// on the bus. Each is waited for separately, so the test does not depend on which comes first.
void TestPDeviceMitutoyoCaliper::aPresetLookupIsAnUnknownCommand()
{
    const auto exchange = m_bench.send(m_caliper, QStringLiteral("getPresetData"), { { "pset_id", 1 } });
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended; }));
    QVERIFY(exchange->replies.isEmpty());
    QList<int> codes;
    QVERIFY(StationTest::waitUntil([&] {
        codes.clear();
        // The relay carries the messages of all endpoints, so only errors sent by the caliper
        // itself count.
        for (const StationTest::BusMessage &error : m_relay->received(IMessenger::Error))
            if (error.src == m_caliper)
                codes << error.body.value(QStringLiteral("errorCode")).toInt();
        return !codes.isEmpty();
    }));
    QCOMPARE(codes, QList<int> { IMessenger::CeUnknownCommand });
}

void TestPDeviceMitutoyoCaliper::listeningSubscribesToTheDriver()
{
    QVERIFY(listen());
    // init() emptied the records, so the first one belongs to the order just opened.
    const ScriptedDriver::Record record = driver().records(c_listen).first();
    QCOMPARE(record.parameters, (QVariantMap { { "subscription", true } }));
    QCOMPARE(record.replyTimeout, 2000);
}

// The ids expected here grow strictly: a reading takes its chunk's number, or the id after the
// last one given if that number is used up. Chunk 5 with two readings gives 5 and 6, so the
// reading of chunk 6 gets 7. In the same way a first chunk numbered 0 gives id 1.
void TestPDeviceMitutoyoCaliper::readings_data()
{
    QTest::addColumn<QList<Chunk>>("chunks");
    QTest::addColumn<QList<Reading>>("expected");

    QTest::newRow("one reading with prefix and unit")
        << QList<Chunk> { { "01A+0012.30 mm\r", 7 } } << QList<Reading> { { 12.3, 7 } };
    QTest::newRow("a reading split over two chunks is reported once, at its CR")
        << QList<Chunk> { { "01A+00", 3 }, { "12.30 mm\r", 4 } } << QList<Reading> { { 12.3, 4 } };
    QTest::newRow("two readings in one chunk have an id each")
        << QList<Chunk> { { "-0.05\r+1.50\r", 5 } } << QList<Reading> { { -0.05, 5 }, { 1.5, 6 } };
    QTest::newRow("two equal readings in one chunk are two measurements")
        << QList<Chunk> { { "+1.50\r+1.50\r", 5 } } << QList<Reading> { { 1.5, 5 }, { 1.5, 6 } };
    QTest::newRow("a reading after two of one chunk keeps its own id") << QList<Chunk> { { "+1.00\r+2.00\r", 5 },
        { "+3.00\r", 6 } } << QList<Reading> { { 1.0, 5 }, { 2.0, 6 }, { 3.0, 7 } };
    QTest::newRow("an LF after the CR heads the next reading without changing it")
        << QList<Chunk> { { "01A+0001.25\r\n", 1 }, { "01A-0002.50\r\n", 2 } }
        << QList<Reading> { { 1.25, 1 }, { -2.5, 2 } };
    // The number alone decides: the second chunk 3 is dropped with its 2.0, and chunk 4 goes on as
    // usual.
    QTest::newRow("a repeated number is ignored even with other bytes")
        << QList<Chunk> { { "+1.00\r", 3 }, { "+2.00\r", 3 }, { "+3.00\r", 4 } }
        << QList<Reading> { { 1.0, 3 }, { 3.0, 4 } };
    // The repeat arrives while "+1.2" still waits for its CR. Those bytes must be kept once and
    // not added again, so that "5\r" completes them to 1.25.
    QTest::newRow("a delivery repeated by the driver is ignored")
        << QList<Chunk> { { "+1.00\r+1.2", 3 }, c_repeat, { "5\r", 4 } } << QList<Reading> { { 1.0, 3 }, { 1.25, 4 } };
    QTest::newRow("the first chunk is taken whatever its number")
        << QList<Chunk> { { "+3.25\r", 2 } } << QList<Reading> { { 3.25, 2 } };
    QTest::newRow("the first chunk numbered 0 is taken, as the first id")
        << QList<Chunk> { { "+0.75\r", 0 } } << QList<Reading> { { 0.75, 1 } };
    QTest::newRow("bytes after the last CR wait for the next chunk")
        << QList<Chunk> { { "+1.00\r+2.", 1 }, { "50\r", 2 } } << QList<Reading> { { 1.0, 1 }, { 2.5, 2 } };
    QTest::newRow("a measured zero is a reading") << QList<Chunk> { { "01A+0000.00\r", 1 } }
                                                  << QList<Reading> { { 0.0, 1 } };
}

void TestPDeviceMitutoyoCaliper::readings()
{
    QFETCH(QList<Chunk>, chunks);
    QFETCH(QList<Reading>, expected);
    LogCapture log;
    const auto exchange = listen();
    QVERIFY(exchange);
    QCOMPARE(deliver(exchange, chunks), expected);
    // Each chunk taken is written to the log as it came.
    QVERIFY(log.contains(QStringLiteral("frame = ")));
    // Five bytes end before the CR in the first chunk of every row, so the check does not depend
    // on how the log shows control characters.
    QVERIFY(log.contains(QString::fromLatin1(chunks.first().frame.left(5))));
}

void TestPDeviceMitutoyoCaliper::aLineWithoutMeasurementIsSkippedWithAWarning()
{
    LogCapture log;
    const auto exchange = listen();
    QVERIFY(exchange);
    // "+12" has a CR but no decimal part, and is expected to give no reading. It must not disturb
    // the next line either, which keeps its own number 2 as id.
    QCOMPARE(deliver(exchange, { { "+12\r", 1 }, { "01A+0004.50\r", 2 } }), (QList<Reading> { { 4.5, 2 } }));
    const QList<LogCapture::Line> warnings = log.linesContaining(QStringLiteral("No measured value"));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().type, QtWarningMsg);
    QVERIFY(warnings.first().text.contains(QStringLiteral("+12")));
}

void TestPDeviceMitutoyoCaliper::bytesWithoutLineEndAreBounded()
{
    LogCapture log;
    const auto exchange = listen();
    QVERIFY(exchange);
    // 5000 bytes, a digit and a point among them, never ended by a CR.
    const QByteArray noise = QByteArray(2500, 'x') + "7.7" + QByteArray(2497, 'x');
    // The noise comes as 3000 and then 2000 bytes, with "7.7" inside the first part. Neither that
    // number nor the rest of the noise may show up as a reading or spoil the 12.3 that follows,
    // and the whole 5000 bytes are to be reported once, not once per chunk.
    QCOMPARE(deliver(exchange, { { noise.left(3000), 1 }, { noise.mid(3000), 2 }, { "01A+0012.30\r", 3 } }),
        (QList<Reading> { { 12.3, 3 } }));
    const QList<LogCapture::Line> discarded = log.linesContaining(QStringLiteral("without a line end discarded"));
    QCOMPARE(discarded.size(), 1);
    QCOMPARE(discarded.first().type, QtCriticalMsg);
}

void TestPDeviceMitutoyoCaliper::aDeliveryWithoutFrameIsLoggedAndListeningGoesOn()
{
    LogCapture log;
    const auto exchange = listen();
    QVERIFY(exchange);
    // Pushed straight to the driver, because this delivery has a number but no "frame" entry. The
    // listening must survive it: chunk 2 is still read.
    driver().push(c_listen, { { "number", 1 } });
    QCOMPARE(deliver(exchange, { { "+1.50\r", 2 } }), (QList<Reading> { { 1.5, 2 } }));
    QCOMPARE(log.count(QStringLiteral("ERROR: replyData contains no frame for instructionId =")), 1);
}

void TestPDeviceMitutoyoCaliper::stopEndsTheOrderAndTheDriversListening()
{
    const auto exchange = listen();
    QVERIFY(exchange);
    QCOMPARE(deliver(exchange, { { "+1.50\r", 1 } }), (QList<Reading> { { 1.5, 1 } }));
    QVERIFY(m_listening.close());
    // The end of the order comes as a reply, so it has to be the last one in the exchange, after
    // the readings.
    QVERIFY(exchange->replies.last().contains(QStringLiteral("orderFinished")));
    QVERIFY(exchange->errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestPDeviceMitutoyoCaliper)
#include "tst_p_device_mitutoyo_caliper.moc"
