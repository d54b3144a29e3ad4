/*
 * Plays both neighbours of the EzTester device: the tool that sends commands and, through the
 * scripted driver, the serial side that delivers bytes. Line tests open a listening with listen(),
 * feed chunks through deliver() and compare the lines that come back. deliver() closes its input
 * with a marker line, so a test knows when all earlier bytes have been handled. init() empties the
 * records and cleanup() ends the listening around each test and each data row, so no order carries
 * over.
 */
#include <bus_message.h>
#include <bus_relay.h>
#include <plugins_management/commands/d_abstract_command.h>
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

// Must equal the id in PDeviceEzTester::pluginIdentity, whose header is not included here.
const QUuid c_ezTesterId(QStringLiteral("{022e20c5-5578-49c1-b6f6-8af66c395ed1}"));
const QString c_listen = QStringLiteral("listenEventsData");
const QString c_frame = QStringLiteral("frame");

// Tester lines of 35 bytes, and one of 30, which makes no line of its own.
const QByteArray c_line1("0001 12.34 N.m = 1.23 12:34 01Jan24");
const QByteArray c_line2("0002 12.50 N.m = 1.25 12:35 01Jan24");
const QByteArray c_shortLine("0001 12.34 N.m = 12:34 01Jan24");
//! The line the test sends after the others: once it is in, everything before it is.
const QByteArray c_lastLine("9999 99.99 N.m = 9.99 23:59 31Dec99");

using Chunk = DeviceListening::Delivery;
// Stands for the previous delivery sent once more, with the same bytes and number.
const Chunk c_repeat = Chunk::again();

} // namespace

// Lets QTest keep chunk lists in a data column and QFETCH read them. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<Chunk>)

/*
 * The EzTester device loaded from its file by the real manager, above the
 * scripted test driver: the listening it asks of the driver, the lines it
 * makes of the driver's deliveries, its judgement and its presets.
 */
class TestPDeviceEzTester : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void identityAndCommands();
    void listeningSubscribesToTheDriver();
    void lines_data();
    void lines();
    void aLineIsReportedAtItsCrBeforeTheLfComes();
    void bytesWithoutLineEndAreBounded();
    void aDeliveryWithoutFrameIsLoggedAndListeningGoesOn();
    void stopEndsTheOrderAndTheDriversListening();
    void aJudgementWithoutTorqueFails_data();
    void aJudgementWithoutTorqueFails();
    void aJudgementWritesNothing();
    void presets_data();
    void presets();

private:
    ScriptedDriver &driver() { return m_bench.driver(m_tester); }
    // The result can be null when the listening does not open, so the tests check it before use.
    QSharedPointer<DeviceBench::Exchange> listen() { return m_listening.open(); }
    //! The lines received so far, each once (the order's keep-alive repeats the last one).
    static QByteArrayList lines(const QSharedPointer<DeviceBench::Exchange> &exchange);
    //! Delivers \a chunks, then the last line, and returns every line before that last one.
    QByteArrayList deliver(const QSharedPointer<DeviceBench::Exchange> &exchange, const QList<Chunk> &chunks);

    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    const QUuid m_tester = QUuid::createUuid();
    // Declared after m_bench and m_tester, because members are initialised in this order and it is
    // built from both.
    DeviceListening m_listening { m_bench, m_tester };
};

void TestPDeviceEzTester::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_eztester")) }));
    // Keys are preset numbers as text. "5" deliberately holds a string in place of a map, and "1"
    // is left out, for the rows of presets_data().
    const QVariantMap presets { { "3", QVariantMap { { "torqueMin", 10 }, { "torqueMax", 12 } } },
        { "5", QStringLiteral("no preset") } };
    QVERIFY(m_bench.addDevice(c_ezTesterId, m_tester, { { "presets", presets } }));
}

void TestPDeviceEzTester::init()
{
    driver().clearRecords();
    m_relay->clear();
}

void TestPDeviceEzTester::cleanup()
{
    // Runs after each test and data row, including failed ones and those that never listened or
    // have already closed, so close() must succeed with nothing open.
    QVERIFY(m_listening.close());
}

QByteArrayList TestPDeviceEzTester::lines(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    QByteArrayList lines;
    for (const QVariantMap &reply : exchange->replies) {
        // Other replies, such as the final one with "orderFinished", carry no line.
        if (!reply.contains(c_frame))
            continue;
        const QByteArray line = reply.value(c_frame).toByteArray();
        // Drops a line equal to the one before it. A tester line that really came twice in a row
        // is therefore counted once too, so a row about repeats needs a different line in between.
        if (lines.isEmpty() || lines.last() != line)
            lines << line;
    }
    return lines;
}

QByteArrayList TestPDeviceEzTester::deliver(const QSharedPointer<DeviceBench::Exchange> &exchange, const QList<Chunk> &chunks)
{
    // The marker is 35 bytes long and so makes a line of its own, unless a short rest is still
    // waiting: then the two join and the marker is never seen alone.
    m_listening.deliver(QList<Chunk>(chunks) << Chunk { c_lastLine + "\r\n", 1000 });
    QByteArrayList received;
    // On a time-out the lines received so far are returned as they are, so the caller's comparison
    // shows them in its failure message.
    if (!StationTest::waitUntil([&] {
            received = lines(exchange);
            return !received.isEmpty() && received.last() == c_lastLine;
        }))
        return received;
    // Takes the marker off again, so callers compare just their own lines.
    received.removeLast();
    return received;
}

void TestPDeviceEzTester::identityAndCommands()
{
    QCOMPARE(StationTest::deviceIdentityMismatch(m_bench.manager().instanceOf(m_tester),
                 StationTest::pluginFile(QStringLiteral("plgn_device_eztester")),
                 { c_ezTesterId, QStringLiteral("Plugin Device EzTester"), QStringLiteral("fr.velmar.rd.box.PDeviceEzTester"),
                     QStringLiteral("PDeviceEzTester"), false,
                     { "connect", "getPresetData", "init", "listenEventsData", "sendJudgement" } }),
        QString());

    // The commands of the receivers' library, under the tester's own classes. They
    // were made with the instance, before it answered its initialisation.
    QMap<QString, QString> classOfCommand;
    // Finds the commands as QObject children of the device instance, which works because
    // receiverCommands() gives them the device as parent.
    for (const DAbstractCommand *command : m_bench.manager().instanceOf(m_tester)->findChildren<DAbstractCommand *>())
        classOfCommand.insert(command->commandName(), QString::fromLatin1(command->metaObject()->className()));
    QCOMPARE(classOfCommand.value(QStringLiteral("listenEventsData")), QStringLiteral("EzTesterDevice::DCmdListenEz"));
    QCOMPARE(classOfCommand.value(QStringLiteral("sendJudgement")), QStringLiteral("EzTesterDevice::DCmdSendJudgementEz"));
    QCOMPARE(classOfCommand.value(QStringLiteral("getPresetData")), QStringLiteral("EzTesterDevice::DCmdGetPresetDataEz"));
}

void TestPDeviceEzTester::listeningSubscribesToTheDriver()
{
    QVERIFY(listen());
    const ScriptedDriver::Record record = driver().records(c_listen).first();
    QCOMPARE(record.parameters, (QVariantMap { { "subscription", true } }));
    // The reply time-out the device itself sets for its instruction to the driver.
    QCOMPARE(record.replyTimeout, 2000);
}

void TestPDeviceEzTester::lines_data()
{
    QTest::addColumn<QList<Chunk>>("chunks");
    QTest::addColumn<QByteArrayList>("expected");

    // 35 bytes exceed the limit of 30, so the CR ends the line. The LF then meets an empty line
    // and is dropped.
    QTest::newRow("a line ended by CR LF") << QList<Chunk> { { c_line1 + "\r\n", 1 } } << QByteArrayList { c_line1 };
    QTest::newRow("two lines in one chunk, in order")
        << QList<Chunk> { { c_line1 + "\r\n" + c_line2 + "\r\n", 1 } } << QByteArrayList { c_line1, c_line2 };
    // With no second line-end byte to drop, both lines still come out, so neither CR nor LF waits
    // for the other.
    QTest::newRow("a lone CR or LF ends a line too")
        << QList<Chunk> { { c_line1 + "\r" + c_line2 + "\n", 1 } } << QByteArrayList { c_line1, c_line2 };
    // At the first CR 30 bytes are waiting, which is not more than the limit, so they stay. The
    // next 35 join them, and one line of 65 bytes comes out.
    QTest::newRow("a line of 30 bytes runs on into the next one")
        << QList<Chunk> { { c_shortLine + "\r\n", 1 }, { c_line2 + "\r\n", 2 } }
        << QByteArrayList { c_shortLine + c_line2 };
    // The first 10 bytes wait without a line end until the other 25 arrive.
    QTest::newRow("a line in two deliveries") << QList<Chunk> { { c_line1.left(10), 1 }, { c_line1.mid(10) + "\r\n", 2 } }
                                      << QByteArrayList { c_line1 };
    // The number is not looked at: a repeated delivery is assembled again.
    QTest::newRow("a fragment delivered twice under one number is taken twice")
        << QList<Chunk> { { "0003 11.00 N.m", 4 }, c_repeat, { " = 1.10 12:36 01Jan24\r\n", 5 } }
        << QByteArrayList { "0003 11.00 N.m0003 11.00 N.m = 1.10 12:36 01Jan24" };
    // The second line stands between the two equal ones on purpose, since lines() would otherwise
    // merge them and hide the repeat.
    QTest::newRow("a line delivered again under its number is reported again")
        << QList<Chunk> { { c_line1 + "\r\n", 3 }, { c_line2 + "\r\n", 4 }, { c_line1 + "\r\n", 3 } }
        << QByteArrayList { c_line1, c_line2, c_line1 };
}

void TestPDeviceEzTester::lines()
{
    QFETCH(QList<Chunk>, chunks);
    QFETCH(QByteArrayList, expected);
    // Each row opens its own order, and so starts with an empty line buffer.
    const auto exchange = listen();
    QVERIFY(exchange);
    QCOMPARE(deliver(exchange, chunks), expected);
    // Each reply holds the line and nothing else.
    for (const QVariantMap &reply : exchange->replies)
        if (reply.contains(c_frame))
            QCOMPARE(reply.keys(), QStringList { c_frame });
}

void TestPDeviceEzTester::aLineIsReportedAtItsCrBeforeTheLfComes()
{
    const auto exchange = listen();
    QVERIFY(exchange);
    // Sent without the marker, whose bytes would follow the CR and hide whether the line came out
    // at the CR alone.
    m_listening.deliver({ { c_line1 + "\r", 1 } });
    QTRY_COMPARE_WITH_TIMEOUT(lines(exchange), QByteArrayList { c_line1 }, StationTest::c_eventuallyMs);
    // The LF that completes the CR LF does not head the next line.
    QCOMPARE(deliver(exchange, { { "\n" + c_line2 + "\r\n", 2 } }), (QByteArrayList { c_line1, c_line2 }));
}

void TestPDeviceEzTester::bytesWithoutLineEndAreBounded()
{
    LogCapture log;
    const auto exchange = listen();
    QVERIFY(exchange);
    // The first 3000 bytes are within the limit of 4096. The next 2000 make 5000, so the waiting
    // bytes are discarded, and the line that follows comes out without any noise in front.
    const QByteArray noise(5000, 'x');
    QCOMPARE(deliver(exchange, { { noise.left(3000), 1 }, { noise.mid(3000), 2 }, { c_line1 + "\r\n", 3 } }),
        QByteArrayList { c_line1 });
    const QList<LogCapture::Line> discarded = log.linesContaining(QStringLiteral("without a line end discarded"));
    // One overflow gives one critical line, not one for each chunk.
    QCOMPARE(discarded.size(), 1);
    QCOMPARE(discarded.first().type, QtCriticalMsg);
}

void TestPDeviceEzTester::aDeliveryWithoutFrameIsLoggedAndListeningGoesOn()
{
    LogCapture log;
    const auto exchange = listen();
    QVERIFY(exchange);
    // A delivery with a number but no "frame", pushed directly to the open order.
    driver().push(c_listen, { { "number", 1 } });
    // The next line still arrives, so the faulty delivery has not ended the order. It also ensures
    // that the log is read after that delivery was handled.
    QCOMPARE(deliver(exchange, { { c_line1 + "\r\n", 2 } }), QByteArrayList { c_line1 });
    QCOMPARE(log.count(QStringLiteral("ERROR: replyData contains no frame for instructionId =")), 1);
    // Dealt with here: it is not offered to the command's results.
    QVERIFY(!log.contains(QStringLiteral("Try to set unmanaged result key")));
}

void TestPDeviceEzTester::stopEndsTheOrderAndTheDriversListening()
{
    const auto exchange = listen();
    QVERIFY(exchange);
    QCOMPARE(deliver(exchange, { { c_line1 + "\r\n", 1 } }), QByteArrayList { c_line1 });
    // Closed here and not left to cleanup(), so that the final reply can be examined.
    QVERIFY(m_listening.close());
    QVERIFY(exchange->replies.last().contains(QStringLiteral("orderFinished")));
    QVERIFY(exchange->errors.isEmpty());
}

void TestPDeviceEzTester::aJudgementWithoutTorqueFails_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // A torque of -1 counts as no torque code, just like a missing one. The angle makes no
    // difference.
    QTest::newRow("torque -1") << QVariantMap { { "torque", -1 }, { "angle", 0 } };
    QTest::newRow("no torque") << QVariantMap { { "angle", 1 } };
}

void TestPDeviceEzTester::aJudgementWithoutTorqueFails()
{
    QFETCH(QVariantMap, parameters);
    LogCapture log;
    const QVariantMap reply = m_bench.ask(m_tester, QStringLiteral("sendJudgement"), parameters);
    QCOMPARE(reply.value(QStringLiteral("doneOk")), QVariant(false));

    // The line names the order the tool's instruction made.
    quint64 orderId = 0;
    // init() has emptied the relay, so the device's acknowledgements found here belong to this
    // test. The loop keeps the last one.
    for (const StationTest::BusMessage &ack : m_relay->received(IMessenger::Acknowledge))
        if (ack.src == m_tester)
            orderId = ack.body.value(QStringLiteral("orderId")).toULongLong();
    QVERIFY(orderId != 0);
    const QList<LogCapture::Line> failures =
        log.linesContaining(QStringLiteral("ERROR: Cannot send judgement with no torque for oderId ="));
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures.first().message().endsWith(QString::number(orderId)));
    // The log text also names the source file, which shows that the failure comes from the
    // receivers' judgement command.
    QVERIFY(failures.first().text.contains(QStringLiteral("d_cmd_send_judgement")));
}

void TestPDeviceEzTester::aJudgementWritesNothing()
{
    // Torque 0 is a valid code; it must not be taken for a missing one.
    const auto exchange = m_bench.send(m_tester, QStringLiteral("sendJudgement"), { { "torque", 0 }, { "angle", 1 } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // Its answer is the order's end, not a refusal.
    const QVariantMap reply = exchange->replies.first();
    // The default of true lets a final reply without "doneOk" pass; an explicit false fails.
    QVERIFY(reply.value(QStringLiteral("doneOk"), true).toBool());
    QVERIFY(!reply.contains(QStringLiteral("errDetails")));
    QVERIFY(exchange->errors.isEmpty());
    // The driver takes instructions in order: once the next one is in, a write would be too.
    QVERIFY(listen());
    // Without the listening sent just before, an empty list could merely mean that a write had not
    // arrived yet.
    QVERIFY(driver().records(QStringLiteral("write")).isEmpty());
}

void TestPDeviceEzTester::presets_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("preset");
    QTest::newRow("a configured preset") << QVariantMap { { "pset_id", 3 } } << true
                                         << QVariantMap { { "torqueMin", 10 }, { "torqueMax", 12 } };
    // The configuration holds "3" and "5", so number 4 finds no entry and the command reports
    // failure with an empty map.
    QTest::newRow("an unknown number") << QVariantMap { { "pset_id", 4 } } << false << QVariantMap();
    QTest::newRow("without a number, preset 1") << QVariantMap() << false << QVariantMap();
    // The entry "5" exists, so the lookup succeeds, but its string converts to an empty map.
    QTest::newRow("an entry that is no map") << QVariantMap { { "pset_id", 5 } } << true << QVariantMap();
    // Preset 1 is not configured, so success here shows that the instruction's own "presets" were
    // used.
    QTest::newRow("presets in the instruction")
        << QVariantMap { { "pset_id", 1 }, { "presets", QVariantMap { { "1", QVariantMap { { "angleMax", 90 } } } } } }
        << true << QVariantMap { { "angleMax", 90 } };
}

void TestPDeviceEzTester::presets()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, success);
    QFETCH(QVariantMap, preset);
    const QVariantMap reply = m_bench.ask(m_tester, QStringLiteral("getPresetData"), parameters);
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(success));
    // A missing "presetData" also converts to an empty map, so the failing rows accept a reply
    // without that key.
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap(), preset);
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPDeviceEzTester)
#include "tst_p_device_eztester.moc"
