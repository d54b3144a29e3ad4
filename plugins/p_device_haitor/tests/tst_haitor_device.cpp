/*
 * Checks the device plug-in from outside: commands go in through the bench, raw bytes are
 * delivered as if the driver had heard them, and the replies are compared. Each test adds a device
 * of its own to the shared bench, opens a listening with listen() and closes it with
 * stopAndWait(). The readings come back as maps in exchange->replies, in their order of arrival.
 * Replies come on their own time, so a test waits for a count of them before it reads the list or
 * changes a property that the next event will carry.
 */
#include "haitor_scripted_bench.h"

#include <device_identity.h>
#include <test_support/log_capture.h>

#include <QtTest>

using HaitorTest::HaitorScriptedBench;
using StationTest::DeviceBench;

/*
 * The Haitor device loaded from its built file above the scripted test
 * driver: what it says of itself, and its listening, which turns every
 * "RE:F:" reading line of the wrench into one "eventData" update.
 */
class TestHaitorDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theDeviceSaysWhatItIs();
    void readingsBecomeEvents_data();
    void readingsBecomeEvents();
    void aSplitReadingCarriesTheNumberThatCompletedIt();
    void theReadingCarriesTheCurrentProgram();
    void aFloodWithoutLineEndIsDiscardedAndListeningGoesOn();
    void theStopEndsTheDriverListening();

private:
    //! Opens a listening like the Norbar tool does; its driver listening open.
    QSharedPointer<DeviceBench::Exchange> listen(const QUuid &device);
    static QVariantMap event(const QVariantMap &reply) { return reply.value(QStringLiteral("eventData")).toMap(); }

    HaitorScriptedBench m_bench;
};

void TestHaitorDevice::initTestCase()
{
    // When this fails Qt Test runs none of the test functions, so they may rely on a started
    // bench.
    QVERIFY(m_bench.start());
}

QSharedPointer<DeviceBench::Exchange> TestHaitorDevice::listen(const QUuid &device)
{
    auto exchange = m_bench.bench().send(device, QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, 4000);
    // Waiting here lets a caller deliver bytes as soon as it has the exchange. A failure is told
    // by a null pointer, which the callers check with QVERIFY: that macro leaves by a bare return
    // and cannot stand in a function that returns a value.
    if (!m_bench.waitForListenings(device, 1))
        return {};
    return exchange;
}

void TestHaitorDevice::theDeviceSaysWhatItIs()
{
    const QUuid device = m_bench.addDevice();
    QVERIFY(!device.isNull());
    StationTest::DeviceIdentity expected;
    expected.pluginId = HaitorScriptedBench::pluginId();
    expected.name = QStringLiteral("Plugin Device Haitor");
    expected.iid = QStringLiteral("fr.velmar.rd.box.PDeviceHaitor");
    expected.className = QStringLiteral("PDeviceHaitor");
    expected.commands = QStringList { "checkSerialId", "connect", "getPresetData", "init", "listProgram",
        "listenEventsData", "searchAndConnect", "sendInitConfig", "setKeepAlive", "setKeepAliveFonction", "setLock",
        "setProgram", "startDetection" };
    QCOMPARE(StationTest::deviceIdentityMismatch(m_bench.bench().manager().instanceOf(device),
                 StationTest::pluginFile(QStringLiteral("plgn_device_haitor")), expected),
        QString());
    QCOMPARE(int(m_bench.bench().manager().instanceOf(device)->pluginType()), 0x44657669);

    // The listening asks the driver for the module's frames under its validator.
    auto exchange = listen(device);
    QVERIFY(exchange);
    QVERIFY(m_bench.driver(device).waitForRecords(QStringLiteral("listenEventsData"), 1));
    const auto records = m_bench.driver(device).records(QStringLiteral("listenEventsData"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().parameters.value(QStringLiteral("subscription")), QVariant(true));
    // The length is given because the first byte is NUL: without it the literal would be taken as
    // an empty text.
    QCOMPARE(records.first().parameters.value(QStringLiteral("validator")).toByteArray(), QByteArray("\x00\x03", 2));
    QCOMPARE(records.first().replyTimeout, 2000);
    QVERIFY(m_bench.bench().stopAndWait(exchange));
}

void TestHaitorDevice::readingsBecomeEvents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each expected event: the seven texts, in field order.
    QTest::addColumn<QList<QStringList>>("events");

    const QStringList standard { "12", "C", "OK", "35", "OK", "4", "OK" };
    QTest::newRow("one reading") << QByteArray("RE:F:12,C,OK,35,OK,4,OK\r\n") << QList<QStringList> { standard };
    QTest::newRow("two readings in one frame")
        << QByteArray("RE:F:12,C,OK,35,OK,4,OK\r\nRE:F:14.5,CC,NOK,40,OK,5,OK\r\n")
        << QList<QStringList> { standard, { "14.5", "CC", "NOK", "40", "OK", "5", "OK" } };
    QTest::newRow("six fields") << QByteArray("RE:F:12,C,OK,35,OK,4\r\n") << QList<QStringList>();
    QTest::newRow("eight fields: the eighth ignored")
        << QByteArray("RE:F:12,C,OK,35,OK,4,OK,extra\r\n") << QList<QStringList> { standard };
    QTest::newRow("prefix in lower case") << QByteArray("re:f:12,C,OK,35,OK,4,OK\r\n") << QList<QStringList>();
    QTest::newRow("an acknowledgement") << QByteArray("OK:1\r\n") << QList<QStringList>();
    // The outer blanks go before the prefix is looked for, and the trailing one does not stay in
    // the seventh field; the blank in " C" lies inside the line and stays.
    QTest::newRow("blanks around the line, a blank after a comma kept")
        << QByteArray("  RE:F:12, C,OK,35,OK,4,OK \r\n")
        << QList<QStringList> { { "12", " C", "OK", "35", "OK", "4", "OK" } };
    QTest::newRow("empty fields") << QByteArray("RE:F:,,,,,,\r\n") << QList<QStringList> { QStringList { "", "", "", "", "", "", "" } };
    // The length counts 23 bytes of reading, the NUL, four of "junk" and CR LF: 30. Without it the
    // array would end at the NUL and the line would lose its end.
    QTest::newRow("a NUL ends the text") << QByteArray("RE:F:12,C,OK,35,OK,4,OK\0junk\r\n", 30)
                                         << QList<QStringList> { standard };
    // Only the pair CR LF cuts. The text up to it is one line with six commas, so the lone CR and
    // the second prefix fall into the seventh field, while the LF just before the pair is trimmed
    // like a blank.
    QTest::newRow("CR alone or LF alone ends nothing")
        << QByteArray("RE:F:12,C,OK,35,OK,4,OK\rRE:F:1\n\r\n")
        << QList<QStringList> { { "12", "C", "OK", "35", "OK", "4", "OK\rRE:F:1" } };
    QTest::newRow("garbage between readings")
        << QByteArray("\x01\x02\xff\r\nRE:F:12,C,OK,35,OK,4,OK\r\nRESP x\r\n") << QList<QStringList> { standard };
}

void TestHaitorDevice::readingsBecomeEvents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, events);
    // These keys stand in the order of the texts in a row, since one index walks both lists.
    static const QStringList keys { "convertedTorque", "direction", "torqueStatus", "snugTorqueAngle", "angleStatus",
        "readingNumber", "readingStatus" };

    const QUuid device = m_bench.addDevice();
    auto exchange = listen(device);
    QVERIFY(exchange);
    QCOMPARE(m_bench.deliver(device, bytes), 1);
    // A reading after them shows that everything before it was handled.
    QCOMPARE(m_bench.deliver(device, "RE:F:0,X,END,0,OK,0,OK\r\n"), 1);
    // One reply more than the row's events: that of the closing reading. For a row without events
    // it is the only one, so the wait ends with a reply and not with a time-out that would prove
    // little.
    QVERIFY(m_bench.bench().waitForReplies(exchange, events.size() + 1));
    // The closing reading took the last number, so the bytes under test went out under the one
    // before. Both events of the row with two readings must carry that same number.
    const int number = m_bench.lastNumber() - 1;
    QCOMPARE(exchange->replies.size(), events.size() + 1);
    for (int i = 0; i < events.size(); ++i) {
        const QVariantMap data = event(exchange->replies.at(i));
        QCOMPARE(data.size(), 9);
        for (int field = 0; field < keys.size(); ++field)
            QCOMPARE(data.value(keys.at(field)), QVariant(events.at(i).at(field)));
        QCOMPARE(data.value(QStringLiteral("eventCountNo")), QVariant(number));
        QCOMPARE(data.value(QStringLiteral("progId")), QVariant(0));
    }
    QCOMPARE(event(exchange->replies.last()).value(QStringLiteral("torqueStatus")), QVariant("END"));
    QVERIFY(m_bench.bench().stopAndWait(exchange));
}

void TestHaitorDevice::aSplitReadingCarriesTheNumberThatCompletedIt()
{
    const QUuid device = m_bench.addDevice();
    auto exchange = listen(device);
    QVERIFY(exchange);
    m_bench.deliver(device, "RE:F:12,C,", 7);
    // A repeat of that delivery, even with other bytes, adds nothing.
    m_bench.deliver(device, "RE:F:99,C,", 7);
    // This ends the first reading and leaves "RE:F:1" waiting. The event must bear 8, the delivery
    // that brought CR LF, not 7, where the reading began.
    m_bench.deliver(device, "OK,35,OK,4,OK\r\nRE:F:1", 8);
    QVERIFY(m_bench.bench().waitForReplies(exchange, 1));
    QVariantMap data = event(exchange->replies.first());
    QCOMPARE(data.value(QStringLiteral("convertedTorque")), QVariant("12"));
    QCOMPARE(data.value(QStringLiteral("eventCountNo")), QVariant(8));
    // The bytes after the last line end wait for their end.
    m_bench.deliver(device, "3,C,OK,35,OK,4,OK\r\n", 9);
    QVERIFY(m_bench.bench().waitForReplies(exchange, 2));
    data = event(exchange->replies.at(1));
    QCOMPARE(data.value(QStringLiteral("convertedTorque")), QVariant("13"));
    QCOMPARE(data.value(QStringLiteral("eventCountNo")), QVariant(9));
    QCOMPARE(exchange->replies.size(), 2);
    QVERIFY(m_bench.bench().stopAndWait(exchange));
}

void TestHaitorDevice::theReadingCarriesTheCurrentProgram()
{
    const QUuid device = m_bench.addDevice();
    auto exchange = listen(device);
    QVERIFY(exchange);
    // Set after the listening opened: the program is looked up when a reading is handled, not kept
    // from the start.
    m_bench.setProperty(device, QStringLiteral("currentProgId"), 5);
    m_bench.deliver(device, "RE:F:12,C,OK,35,OK,4,OK\r\n");
    QVERIFY(m_bench.bench().waitForReplies(exchange, 1));
    QCOMPARE(event(exchange->replies.last()).value(QStringLiteral("progId")), QVariant(5));
    // A program change between two readings shows in the second.
    m_bench.setProperty(device, QStringLiteral("currentProgId"), 2);
    m_bench.deliver(device, "RE:F:13,C,OK,35,OK,5,OK\r\n");
    QVERIFY(m_bench.bench().waitForReplies(exchange, 2));
    QCOMPARE(event(exchange->replies.last()).value(QStringLiteral("progId")), QVariant(2));
    QVERIFY(m_bench.bench().stopAndWait(exchange));
}

void TestHaitorDevice::aFloodWithoutLineEndIsDiscardedAndListeningGoesOn()
{
    const QUuid device = m_bench.addDevice();
    auto exchange = listen(device);
    QVERIFY(exchange);
    StationTest::LogCapture log;
    // Just at the bound: kept, and the reading it ends is taken whole.
    m_bench.deliver(device, QByteArray(65536 - 5, 'x'));
    // The leading CR LF closes the 65531 bytes of 'x', a line that is no reading, so the single
    // reply is that of the reading behind it.
    m_bench.deliver(device, "\r\nRE:F:1,C,OK,35,OK,4,OK\r\n");
    QVERIFY(m_bench.bench().waitForReplies(exchange, 1));
    QVERIFY(!log.contains(QStringLiteral("without a line end")));
    // Past it: dropped with a critical line, and the next reading still comes.
    m_bench.deliver(device, "RE:F:2,C,OK,35,");
    // 15 bytes already wait, so the total is 65551, past 65536.
    m_bench.deliver(device, QByteArray(65536, 'x'));
    m_bench.deliver(device, "RE:F:3,C,OK,35,OK,4,OK\r\n");
    QVERIFY(m_bench.bench().waitForReplies(exchange, 2));
    // Had the flood been kept, the line would begin with "RE:F:2,C,OK,35," and still have seven
    // fields, giving an event with torque 2. The 3 shows that the old start was dropped with the
    // flood.
    QCOMPARE(event(exchange->replies.at(1)).value(QStringLiteral("convertedTorque")), QVariant("3"));
    QVERIFY(log.contains(QStringLiteral("without a line end")));
    QVERIFY(m_bench.bench().stopAndWait(exchange));
}

// listen() has already seen one listening open at the driver, so the count of 0 is the work of the
// stop.
void TestHaitorDevice::theStopEndsTheDriverListening()
{
    const QUuid device = m_bench.addDevice();
    auto exchange = listen(device);
    QVERIFY(exchange);
    QVERIFY(m_bench.bench().stopAndWait(exchange));
    QVERIFY(m_bench.waitForListenings(device, 0));
}

QTEST_MAIN(TestHaitorDevice)
#include "tst_haitor_device.moc"
