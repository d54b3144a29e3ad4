/*
 * Checks how a receiver device turns numbered byte deliveries into reported lines, builds
 * judgement frames, looks up presets and ends a listening. A listening test typically opens an
 * order with listen(), feeds it through push() or the pseudo-terminal, reads the result with
 * linesOf() and ends the order again. initTestCase() builds three devices that the tests share:
 * two on scripted drivers, which init() resets before each test, and one on the serial driver.
 * Because the devices outlive a test, an order left open would disturb the next one, and the test
 * that closes the port has to run last.
 */
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <utilities/usb/d_usb_device.h>
#include <usb_service/d_usb_service.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/pseudo_terminal.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QPluginLoader>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;

/*
 * One Tohnichi receiver device (built once per plug-in: RECEIVER_PLUGIN_*
 * name it) loaded from its file by the real plug-in manager. Above the
 * scripted test driver, the test pushes the driver's deliveries exactly and
 * reads what the device writes; end to end, the device sits on the real
 * serial driver whose port is a pseudo-terminal, and the test plays the
 * receiver on its master side.
 */

namespace {

const QUuid c_pluginId(QStringLiteral(RECEIVER_PLUGIN_ID));
const QUuid c_serialDriverId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
const QString c_listen = QStringLiteral("listenEventsData");
const QString c_frame = QStringLiteral("frame");
// The id the device gives a reported line. The driver's deliveries carry their own count under
// "number", and the two can differ when one delivery holds several lines.
const QString c_frameId = QStringLiteral("frameId");
const QString c_ignore = QStringLiteral("ignore");
// Compared with the start of a log line letter for letter, so this text and the device's message
// have to change together.
const QString c_noTorque = QStringLiteral("ERROR: Cannot send judgement with no torque for oderId =");

// One line as the device reports it to the tool, used both for expected rows and for what
// linesOf() reads back.
struct Line
{
    // The bytes of the line without its closing CR LF; empty when the receiver sent a bare CR LF.
    QByteArray frame;
    quint32 frameId;
};
using Lines = QList<Line>;
using Deliveries = QList<QPair<QByteArray, quint32>>;

// Lets QCOMPARE compare whole lists of lines. It sits in the namespace of Line so that
// argument-dependent lookup finds it from within the Qt templates.
bool operator==(const Line &a, const Line &b)
{
    return a.frame == b.frame && a.frameId == b.frameId;
}

} // namespace

// Needed for Lines to travel through QTest::addColumn and QFETCH: Qt registers a QList by itself
// only when its element type is a known metatype. Deliveries needs no such line, as its pair
// consists of built-in types.
Q_DECLARE_METATYPE(Line)

namespace QTest {
// Makes a failed comparison print the line instead of only reporting that values differ.
template<>
char *toString(const Line &line)
{
    // Percent-encoding keeps control and non-ASCII bytes readable: frame "a\r" with id 7 prints as
    // "7: a%0D". The copy is made with qstrdup because QtTest releases the string with delete[].
    return qstrdup(QByteArray(QByteArray::number(line.frameId) + ": " + line.frame.toPercentEncoding()).constData());
}
} // namespace QTest

// One instance serves the whole run, so the bench, the devices and the pseudo-terminal carry over
// from test to test. A test that opens a listening has to see it ended before it returns.
class TestTohnichiReceiver : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, init() before every test and every data row, and the tests
    // in the order they are declared here, so moving a slot changes when it runs.
    void initTestCase();
    void init();

    void identityAndCommands();

    void listeningAsksTheDriverWithoutValidator();
    void eachReceiverLineIsReportedOnce_data();
    void eachReceiverLineIsReportedOnce();
    void ignoreCarriesTheCallersFlag_data();
    void ignoreCarriesTheCallersFlag();
    void malformedDeliveriesKeepTheOrderListening();
    void stopEndsTheOrderAndTheDriversListening();

    void judgementFrames_data();
    void judgementFrames();
    void noTorqueJudgementWritesNothing_data();
    void noTorqueJudgementWritesNothing();
    void aFailedWriteFailsTheJudgement();

    void presetLookup_data();
    void presetLookup();

    void endToEndOnTheSerialDriver();
    void aListeningWhoseDriverEndsEndsToo_data();
    void aListeningWhoseDriverEndsEndsToo();
    // Last: the receiver's port goes for good.
    void aLostPortEndsTheListening();

private:
    //! Starts a listening on \a device and waits until the driver's listening is open.
    QSharedPointer<DeviceBench::Exchange> listen(const QUuid &device, const QVariantMap &parameters = {});
    //! The listening's new lines, keep-alive repeats left out.
    static Lines linesOf(const QSharedPointer<DeviceBench::Exchange> &exchange);
    // Waits for at least count lines, not exactly count; callers compare the list afterwards to
    // catch a surplus.
    bool waitForLines(const QSharedPointer<DeviceBench::Exchange> &exchange, int count);
    //! Waits until the listening on the serial driver hears the receiver's first line.
    bool hearProbe(const QSharedPointer<DeviceBench::Exchange> &exchange);
    // Delivers bytes to the one open listening of the device's scripted driver, under the given
    // delivery number.
    void push(const QUuid &device, const QByteArray &bytes, quint32 number);

    // Declared first and therefore destroyed last, after the pseudo-terminal and the owner of the
    // USB service.
    DeviceBench m_bench;
    // A device on a scripted driver with no parameters of its own, so what it does follows from
    // the instruction and the defaults alone.
    QUuid m_plain = QUuid::createUuid();
    // A device on a scripted driver whose element sets ignoreWrongSerial and presets, used to
    // check which source wins.
    QUuid m_configured = QUuid::createUuid();
    // The device on the real serial driver. It has no scripted driver, so driver(), push() and
    // listen() are not used with it.
    QUuid m_onSerial = QUuid::createUuid();
    QTemporaryDir m_root;
    StationTest::PseudoTerminal m_receiver;
    QObject m_serviceOwner;
    // Does not own the service; the pointer turns null by itself if the service is deleted.
    QPointer<DUsbService> m_service;
    // The presets of m_configured, keyed by the preset number as text. Only "2" exists, which the
    // lookup rows rely on.
    const QVariantMap m_elementPresets { { QStringLiteral("2"),
        QVariantMap { { QStringLiteral("torqueMin"), 1200 }, { QStringLiteral("torqueMax"), 1500 } } } };
};

// The order matters: the register has to name the pseudo-terminal before the USB service is given
// the file, and the service has to exist before a device on the serial driver is added.
void TestTohnichiReceiver::initTestCase()
{
    DUsbDevice::registerMetaTypes();
    QVERIFY(m_root.isValid());
    QVERIFY(m_receiver.isValid());
    QFile registerFile(m_root.filePath(QStringLiteral("usb-register.csv")));
    QVERIFY(registerFile.open(QIODevice::WriteOnly));
    // One register row that ties the adapter to the slave side of the pseudo-terminal. The usbPath
    // "TOH01;tty;0403;6015" given to m_onSerial below repeats the fourth, fifth, second and third
    // fields of this row, so both have to change together.
    registerFile.write("\"1-1.4\",\"0403\",\"6015\",\"TOH01\",\"tty\",\"/sys/devices/1-1.4\",\""
        + m_receiver.slaveName().toUtf8() + "\"\n");
    // Closing flushes the row to disk before the service is handed the path.
    registerFile.close();
    m_service = DUsbService::initService(registerFile.fileName(), &m_serviceOwner);
    QVERIFY(m_service);

    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral(RECEIVER_PLUGIN_FILE)),
        StationTest::pluginFile(QStringLiteral("plgn_driver_serial")) }));
    QVERIFY(m_bench.addDevice(c_pluginId, m_plain));
    QVERIFY(m_bench.addDevice(c_pluginId, m_configured,
        { { QStringLiteral("parameters"),
            QVariantMap { { QStringLiteral("ignoreWrongSerial"), true }, { QStringLiteral("presets"), m_elementPresets } } } }));
    QVERIFY(m_bench.addDeviceOnDriver(c_pluginId, m_onSerial, c_serialDriverId,
        { { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("usbPath"), QStringLiteral("TOH01;tty;0403;6015") } } } }));
}

// Leaves out m_onSerial, which has no scripted driver. Without the reset, a "write" answer set to
// fail in one test would still apply in the next, and records(...).first() could return an older
// test's record.
void TestTohnichiReceiver::init()
{
    for (const QUuid &device : { m_plain, m_configured }) {
        m_bench.driver(device).clearAnswers();
        m_bench.driver(device).clearRecords();
    }
}

QSharedPointer<DeviceBench::Exchange> TestTohnichiReceiver::listen(const QUuid &device, const QVariantMap &parameters)
{
    ScriptedDriver &driver = m_bench.driver(device);
    const auto exchange = m_bench.send(device, c_listen, parameters);
    // A push before the driver's order is open would reach nobody, so the wait comes first. It
    // asks for exactly one open order, which means a listening left over from an earlier test also
    // shows up here. On a timeout the result is null, and callers check it with QVERIFY.
    if (!StationTest::waitUntil([&] { return driver.openOrders(c_listen) == 1; }))
        return {};
    return exchange;
}

Lines TestTohnichiReceiver::linesOf(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    Lines lines;
    // The last reply that carried a frame. Two equal lines from the receiver still count twice
    // because their ids differ: "FDD,1" with id 4 and "FDD,1" with id 5 are unequal maps, while
    // "FDD,1" with id 4 again is taken for a repeat.
    QVariantMap previous;
    for (const QVariantMap &reply : exchange->replies) {
        // An order repeats its last reply as its keep-alive.
        if (reply == previous || !reply.contains(c_frame))
            continue;
        previous = reply;
        lines.append({ reply.value(c_frame).toByteArray(), reply.value(c_frameId).toUInt() });
    }
    return lines;
}

bool TestTohnichiReceiver::waitForLines(const QSharedPointer<DeviceBench::Exchange> &exchange, int count)
{
    return StationTest::waitUntil([&] { return linesOf(exchange).size() >= count; });
}

bool TestTohnichiReceiver::hearProbe(const QSharedPointer<DeviceBench::Exchange> &exchange)
{
    // The driver's listening opens somewhat after the device's: the receiver
    // repeats a first line until it is heard.
    return StationTest::waitUntil(
        [&] {
            // Checked before writing, so no further probe is sent once a line has arrived.
            if (!linesOf(exchange).isEmpty())
                return true;
            m_receiver.write("probe\r\n");
            // Gives each probe 200 ms to come through before the outer wait sends the next one.
            // Several probes can therefore be under way when the first is heard, and callers have
            // to expect more than one.
            return StationTest::waitUntil([&] { return !linesOf(exchange).isEmpty(); }, 200);
        },
        StationTest::c_eventuallyMs);
}

void TestTohnichiReceiver::push(const QUuid &device, const QByteArray &bytes, quint32 number)
{
    // The count returned has to be 1: exactly one open listening took the delivery. A failed
    // QCOMPARE marks the test as failed but returns only from this helper, so the calling test
    // goes on.
    QCOMPARE(m_bench.driver(device).push(c_listen,
                 { { c_frame, bytes }, { QStringLiteral("number"), QVariant::fromValue(number) } }),
        1);
}

void TestTohnichiReceiver::identityAndCommands()
{
    DAbstractPlugin *instance = m_bench.manager().instanceOf(m_plain);
    QVERIFY(instance);
    QCOMPARE(instance->pluginUuid(), c_pluginId);
    QCOMPARE(instance->pluginName(), QStringLiteral(RECEIVER_PLUGIN_NAME));
    QCOMPARE(int(instance->pluginType()), 0x44657669);
    bool found = false;
    const QVariant typeName = instance->getProperty(QStringLiteral("typeName"), &found);
    QVERIFY(found);
    QCOMPARE(typeName.toString(), QString());

    // The interface id is read from the file's metadata, which QPluginLoader provides without
    // loading the library.
    QPluginLoader loader(StationTest::pluginFile(QStringLiteral(RECEIVER_PLUGIN_FILE)));
    QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral(RECEIVER_PLUGIN_IID));

    QStringList declared = m_bench.manager().manager()->getElement(m_plain)->pluginCommandList();
    // Sorted so that only the set of commands counts, not the order in which the plug-in declares
    // them. A command added or dropped fails the comparison.
    declared.sort();
    QCOMPARE(declared,
        QStringList({ "connect", "getPresetData", "init", "listenEventsData", "sendJudgement" }));
}

void TestTohnichiReceiver::listeningAsksTheDriverWithoutValidator()
{
    const auto exchange = listen(m_plain);
    QVERIFY(exchange);
    ScriptedDriver &driver = m_bench.driver(m_plain);
    QVERIFY(driver.waitForRecords(c_listen, 1));
    const ScriptedDriver::Record record = driver.records(c_listen).first();
    // The whole map is compared, so any extra parameter passed to the driver, such as a validator,
    // fails here.
    QCOMPARE(record.parameters, QVariantMap({ { QStringLiteral("subscription"), true } }));
    QCOMPARE(record.replyTimeout, 2000);
    QVERIFY(m_bench.stopAndWait(exchange));
}

// The rows fix the id rule: a line takes the number of the delivery that completes it, or the last
// id plus one if that is larger. A delivery with the same number as the one before it is dropped
// whole.
void TestTohnichiReceiver::eachReceiverLineIsReportedOnce_data()
{
    QTest::addColumn<Deliveries>("deliveries");
    QTest::addColumn<Lines>("lines");

    // The line is complete only with the third delivery, so it carries id 7, not 5 or 6.
    QTest::newRow("a line in three chunks, its CR LF split")
        << Deliveries { { "12,34", 5 }, { "5\r", 6 }, { "\n", 7 } } << Lines { { "12,345", 7 } };
    QTest::newRow("CR LF with nothing buffered") << Deliveries { { "\r\n", 3 } } << Lines { { "", 3 } };
    QTest::newRow("the rest of a chunk starts the next line")
        << Deliveries { { "1\r\n2", 3 }, { "3\r\n", 4 } } << Lines { { "1", 3 }, { "23", 4 } };
    // Delivery 8 holds two lines, which get 8 and 9. Delivery 9 is new, but its number is already
    // used as an id, so its line gets 10. Delivery 12 is ahead of the last id and keeps its
    // number.
    QTest::newRow("two lines in one chunk, each with an id of its own")
        << Deliveries { { "1\r\n2\r\n", 8 }, { "3\r\n", 9 }, { "4\r\n", 12 } }
        << Lines { { "1", 8 }, { "2", 9 }, { "3", 10 }, { "4", 12 } };
    QTest::newRow("two equal lines in one chunk")
        << Deliveries { { "FDD,1\r\nFDD,1\r\n", 4 } } << Lines { { "FDD,1", 4 }, { "FDD,1", 5 } };
    QTest::newRow("a repeated number is dropped, even with other bytes")
        << Deliveries { { "A\r\n", 4 }, { "B\r\n", 4 }, { "C\r\n", 5 } } << Lines { { "A", 4 }, { "C", 5 } };
    QTest::newRow("a first delivery numbered 2 is taken") << Deliveries { { "X\r\n", 2 } } << Lines { { "X", 2 } };
    // Number 0 must not be mistaken for a repeat of an initial value. The ids still start at 1,
    // which pushes the line of delivery 1 on to 2.
    QTest::newRow("a first delivery numbered 0 is taken") << Deliveries { { "X\r\n", 0 }, { "Y\r\n", 1 } }
                                                          << Lines { { "X", 1 }, { "Y", 2 } };
    QTest::newRow("a split CR LF, then more in the same chunk")
        << Deliveries { { "ab\r", 1 }, { "\ncd\r\n", 2 } } << Lines { { "ab", 2 }, { "cd", 3 } };
}

// Also proves that nothing is reported too often: since the closing line is handled last, a
// surplus line would stand before it in the list.
void TestTohnichiReceiver::eachReceiverLineIsReportedOnce()
{
    QFETCH(Deliveries, deliveries);
    QFETCH(Lines, lines);

    const auto exchange = listen(m_plain);
    QVERIFY(exchange);
    for (const auto &delivery : deliveries)
        push(m_plain, delivery.first, delivery.second);
    // A last line, so that the test knows every delivery before it was handled.
    push(m_plain, "end\r\n", 1000);
    // The expected lines plus the closing "end", whose number 1000 lies above every id in the
    // rows, so it is not dropped as a repeat.
    QVERIFY(waitForLines(exchange, lines.size() + 1));
    Lines got = linesOf(exchange);
    QCOMPARE(got.takeLast().frame, QByteArray("end"));
    QCOMPARE(got, lines);
    // The replies are checked directly rather than through linesOf(), so keep-alive repeats are
    // covered too. Neither the instruction nor the element sets the flag here, hence false.
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(reply.value(c_ignore), QVariant(false));
    QVERIFY(m_bench.stopAndWait(exchange));
}

// The instruction's ignoreWrongSerial comes first, then the element's, then false. The last row
// shows that an explicit false in the instruction overrides the true of m_configured.
void TestTohnichiReceiver::ignoreCarriesTheCallersFlag_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("ignore");

    QTest::newRow("found nowhere") << false << QVariantMap() << false;
    QTest::newRow("as a tool sends it") << false << QVariantMap { { "subscription", true } } << false;
    QTest::newRow("from the instruction") << false << QVariantMap { { "ignoreWrongSerial", true } } << true;
    QTest::newRow("from the element") << true << QVariantMap { { "subscription", true } } << true;
    QTest::newRow("the instruction before the element") << true << QVariantMap { { "ignoreWrongSerial", false } }
                                                        << false;
}

void TestTohnichiReceiver::ignoreCarriesTheCallersFlag()
{
    QFETCH(bool, configured);
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, ignore);

    const QUuid device = configured ? m_configured : m_plain;
    const auto exchange = listen(device, parameters);
    QVERIFY(exchange);
    push(device, "FDD,1,11.25,N.m,123456,OK,0001\r\n", 40);
    QVERIFY(waitForLines(exchange, 1));
    // The first reply has to be the line itself; anything the device reported before it would fail
    // this check and the next.
    QCOMPARE(exchange->replies.first().value(c_ignore), QVariant(ignore));
    QCOMPARE(exchange->replies.first().value(c_frame).toByteArray(), QByteArray("FDD,1,11.25,N.m,123456,OK,0001"));
    QVERIFY(m_bench.stopAndWait(exchange));
}

// The deliveries are numbered 1, 2 and 3, so none of them can be passed over as a repeat; what is
// left out is left out for its content.
void TestTohnichiReceiver::malformedDeliveriesKeepTheOrderListening()
{
    StationTest::LogCapture log;
    const auto exchange = listen(m_plain);
    QVERIFY(exchange);
    // A delivery with a number but no frame: it is logged once and the order stays open.
    QCOMPARE(m_bench.driver(m_plain).push(c_listen, { { QStringLiteral("number"), 1 } }), 1);
    QVERIFY(StationTest::waitUntil(
        [&] { return log.count(QStringLiteral("ERROR: replyData contains no frame for instructionId =")) == 1; }));

    // A receiver at the wrong speed: bytes without a line end never grow past the bound.
    push(m_plain, QByteArray(5000, '\xfe'), 2);
    push(m_plain, "12,3\r\n", 3);
    QVERIFY(waitForLines(exchange, 1));
    // The frame is "12,3" alone: none of the 5000 earlier bytes may be left in front of it.
    QCOMPARE(linesOf(exchange), Lines({ { "12,3", 3 } }));
    // Read only after the line of delivery 3 has arrived, so delivery 2 has been handled by then
    // and its log entry is there.
    const auto discarded = log.linesContaining(QStringLiteral("bytes without a line end discarded"));
    QCOMPARE(discarded.size(), 1);
    QCOMPARE(discarded.first().type, QtCriticalMsg);
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestTohnichiReceiver::stopEndsTheOrderAndTheDriversListening()
{
    ScriptedDriver &driver = m_bench.driver(m_plain);
    const auto exchange = listen(m_plain);
    QVERIFY(exchange);
    push(m_plain, "partial", 7);
    QVERIFY(m_bench.stopAndWait(exchange));
    QVERIFY(exchange->errors.isEmpty());
    // Stopping has to reach the driver as a command of its own; ending only the device's order
    // would leave the driver listening.
    QVERIFY(driver.waitForRecords(QStringLiteral("stopListening"), 1));
    QVERIFY(StationTest::waitUntil([&] { return driver.openOrders(c_listen) == 0; }));
    // Bytes without a line end are dropped with the order, not reported as a last line.
    QVERIFY(linesOf(exchange).isEmpty());

    // A new order starts with a buffer of its own.
    const auto next = listen(m_plain);
    QVERIFY(next);
    // Uses number 7 again on purpose. A kept buffer would give "partial9", and a kept last number
    // would drop the delivery as a repeat.
    push(m_plain, "9\r\n", 7);
    QVERIFY(waitForLines(next, 1));
    QCOMPARE(linesOf(next), Lines({ { "9", 7 } }));
    QVERIFY(m_bench.stopAndWait(next));
}

// The frame is "AT168,", the torque digit, the angle digit if there is one, then CR LF. Torque 2
// with angle 1 gives "AT168,21", while an angle of -1 counts as absent, so torque 0 gives
// "AT168,0".
void TestTohnichiReceiver::judgementFrames_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("torque 2, angle 1") << QVariantMap { { "torque", 2 }, { "angle", 1 } } << QByteArray("AT168,21\r\n");
    QTest::newRow("torque 0, no angle") << QVariantMap { { "torque", 0 } } << QByteArray("AT168,0\r\n");
    QTest::newRow("torque 0, angle -1") << QVariantMap { { "torque", 0 }, { "angle", -1 } } << QByteArray("AT168,0\r\n");
    QTest::newRow("torque 0, angle 1") << QVariantMap { { "torque", 0 }, { "angle", 1 } } << QByteArray("AT168,01\r\n");
    QTest::newRow("torque 7") << QVariantMap { { "torque", 7 } } << QByteArray("AT168,7\r\n");
}

void TestTohnichiReceiver::judgementFrames()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, frame);

    ScriptedDriver &driver = m_bench.driver(m_plain);
    // Set before the judgement is sent, so that the driver's answer is ready when the device
    // writes.
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { "cmd_success", true } } }));
    const auto exchange = m_bench.send(m_plain, QStringLiteral("sendJudgement"), parameters);
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended || !exchange->replies.isEmpty(); }));
    QVERIFY(exchange->errors.isEmpty());
    // A reply without doneOk counts as success; only an explicit false fails the check.
    QVERIFY(exchange->replies.last().value(QStringLiteral("doneOk"), true).toBool());
    QVERIFY(driver.waitForRecords(QStringLiteral("write"), 1));
    const ScriptedDriver::Record write = driver.records(QStringLiteral("write")).first();
    QCOMPARE(write.parameters.value(c_frame).toByteArray(), frame);
    QCOMPARE(write.parameters.value(QStringLiteral("timeout")), QVariant(500));
    QCOMPARE(write.replyTimeout, 3000);
}

// Each of these counts as no torque: a missing value, a negative one and text that is no number.
// Torque 0 is not among them, as it is a valid judgement.
void TestTohnichiReceiver::noTorqueJudgementWritesNothing_data()
{
    QTest::addColumn<QVariantMap>("parameters");

    QTest::newRow("no torque") << QVariantMap();
    QTest::newRow("no torque, an angle") << QVariantMap { { "angle", 1 } };
    QTest::newRow("torque -1") << QVariantMap { { "torque", -1 }, { "angle", 0 } };
    QTest::newRow("a torque that is no number") << QVariantMap { { "torque", "high" } };
}

void TestTohnichiReceiver::noTorqueJudgementWritesNothing()
{
    QFETCH(QVariantMap, parameters);

    StationTest::LogCapture log;
    ScriptedDriver &driver = m_bench.driver(m_plain);
    // The driver would accept a write, so the refusal asserted below has to come from the device
    // itself.
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { "cmd_success", true } } }));
    const QVariantMap reply = m_bench.ask(m_plain, QStringLiteral("sendJudgement"), parameters);
    QCOMPARE(reply.value(QStringLiteral("doneOk")), QVariant(false));
    const auto lines = log.linesContaining(c_noTorque);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().message().startsWith(c_noTorque + QLatin1Char(' ')));

    // The device writes in order: the next judgement's frame is the first one.
    QCOMPARE(m_bench.ask(m_plain, QStringLiteral("sendJudgement"), { { "torque", 1 } }).value("doneOk", true),
        QVariant(true));
    QVERIFY(driver.waitForRecords(QStringLiteral("write"), 1));
    const auto writes = driver.records(QStringLiteral("write"));
    // The single record is the second judgement's "AT168,1". A frame written for the refused one
    // would make it two, and would come first.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().parameters.value(c_frame).toByteArray(), QByteArray("AT168,1\r\n"));
}

// Torque 0 is valid on its own, so the false doneOk can only come from the driver's error on the
// write.
void TestTohnichiReceiver::aFailedWriteFailsTheJudgement()
{
    m_bench.driver(m_plain).setAnswer(QStringLiteral("write"), ScriptedDriver::error(6));
    const QVariantMap reply = m_bench.ask(m_plain, QStringLiteral("sendJudgement"), { { "torque", 0 } });
    QCOMPARE(reply.value(QStringLiteral("doneOk")), QVariant(false));
}

// The key is pset_id as plain decimal text, 1 if none is given. The instruction's presets replace
// the element's as a whole; the two are not merged.
void TestTohnichiReceiver::presetLookup_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("preset");

    const QVariantMap three { { "torqueMin", 10 }, { "torqueMax", 12 } };
    // The entry "4" holds text instead of a map, for the row where the key exists but yields no
    // data.
    const QVariantMap presets { { "3", three }, { "1", three }, { "4", "not a map" } };
    QTest::newRow("from the instruction") << false << QVariantMap { { "pset_id", 3 }, { "presets", presets } } << true
                                          << three;
    QTest::newRow("no pset_id asks for 1") << false << QVariantMap { { "presets", presets } } << true << three;
    QTest::newRow("\"03\" is not 3") << false
                                     << QVariantMap { { "pset_id", 3 }, { "presets", QVariantMap { { "03", three } } } }
                                     << false << QVariantMap();
    QTest::newRow("a missing key") << false << QVariantMap { { "pset_id", 9 }, { "presets", presets } } << false
                                   << QVariantMap();
    // Success means that the key was found. The entry converts to an empty map, so the reply is a
    // success with no preset values.
    QTest::newRow("an entry that is no map") << false << QVariantMap { { "pset_id", 4 }, { "presets", presets } }
                                             << true << QVariantMap();
    QTest::newRow("presets that are no map")
        << false << QVariantMap { { "pset_id", 3 }, { "presets", QVariantList { three } } } << false << QVariantMap();
    QTest::newRow("no presets anywhere") << false << QVariantMap { { "pset_id", 1 } } << false << QVariantMap();
    QTest::newRow("from the element") << true << QVariantMap { { "pset_id", 2 } } << true
                                      << m_elementPresets.value("2").toMap();
    // The element does have preset 2, but the instruction's presets hold only 1, 3 and 4 and hide
    // it, so the lookup fails.
    QTest::newRow("the instruction before the element")
        << true << QVariantMap { { "pset_id", 2 }, { "presets", presets } } << false << QVariantMap();
}

void TestTohnichiReceiver::presetLookup()
{
    QFETCH(bool, configured);
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, success);
    QFETCH(QVariantMap, preset);

    const auto exchange = m_bench.send(configured ? m_configured : m_plain, QStringLiteral("getPresetData"), parameters);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    const QVariantMap reply = exchange->replies.first();
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(success));
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap(), preset);
    // A lookup that finds nothing is still a command carried out: cmd_success is false, but doneOk
    // must not be.
    QVERIFY(reply.value(QStringLiteral("doneOk"), true).toBool());
    QVERIFY(m_bench.manager().manager()->getElement(m_plain)->pluginCommandList().contains("getPresetData"));
    QVERIFY(exchange->errors.isEmpty());
}

void TestTohnichiReceiver::endToEndOnTheSerialDriver()
{
    // Empties the master side, so that bytes written before this test are not taken for the
    // judgement frame below.
    m_receiver.readAvailable();
    const auto exchange = m_bench.send(m_onSerial, c_listen, { { QStringLiteral("subscription"), true } });
    QVERIFY(hearProbe(exchange));
    QCOMPARE(linesOf(exchange).first().frame, QByteArray("probe"));
    // Lines up to here are probes; what follows is measured from this count.
    const int heard = linesOf(exchange).size();

    // A line in two writes, two lines in one: each reaches the tool once, with an id of its own.
    QVERIFY(m_receiver.write("FDD,1,11.2"));
    // Makes sure the first part has been read before the rest is written. Otherwise the two writes
    // could arrive as one chunk and the split line would not be tested.
    QVERIFY(StationTest::waitUntil([&] { return m_receiver.unreadBytes() == 0; }));
    QVERIFY(m_receiver.write("5,N.m,123456,OK,0001\r\nFDD,1,9.50,N.m,123456,OK,0002\r\n"));
    QVERIFY(StationTest::waitUntil([&] {
        const Lines lines = linesOf(exchange);
        // The count alone is not enough, as late probes can raise it; the last line has to be the
        // one ending in 0002.
        return lines.size() >= heard + 2 && lines.last().frame.endsWith("0002");
    }));
    Lines lines = linesOf(exchange).mid(heard);
    // The probe may have been heard more than once before the wait saw it.
    while (!lines.isEmpty() && lines.first().frame == "probe")
        lines.removeFirst();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).frame, QByteArray("FDD,1,11.25,N.m,123456,OK,0001"));
    QCOMPARE(lines.at(1).frame, QByteArray("FDD,1,9.50,N.m,123456,OK,0002"));
    QVERIFY(lines.at(1).frameId > lines.at(0).frameId);

    const auto judgement = m_bench.send(m_onSerial, QStringLiteral("sendJudgement"), { { "torque", 2 }, { "angle", 1 } });
    QByteArray written;
    // The frame can arrive in pieces, so the bytes are collected until the 10 of "AT168,21\r\n"
    // are there.
    QVERIFY(StationTest::waitUntil([&] {
        written += m_receiver.readAvailable();
        return written.size() >= 10;
    }));
    QCOMPARE(written, QByteArray("AT168,21\r\n"));
    QVERIFY(StationTest::waitUntil([&] { return !judgement->replies.isEmpty() || judgement->ended; }));
    QVERIFY(judgement->errors.isEmpty());
    QVERIFY(judgement->replies.last().value(QStringLiteral("doneOk"), true).toBool());

    QVERIFY(m_bench.stopAndWait(exchange));
    // Stopped, the device hears nothing more, and its driver still writes.
    const int before = linesOf(exchange).size();
    QCOMPARE(m_bench.ask(m_onSerial, QStringLiteral("sendJudgement"), { { "torque", 0 } }).value("doneOk", true),
        QVariant(true));
    written.clear();
    QVERIFY(StationTest::waitUntil([&] {
        written += m_receiver.readAvailable();
        // "AT168,0\r\n" is 9 bytes, one fewer than the frame above because there is no angle
        // digit.
        return written.size() >= 9;
    }));
    QCOMPARE(written, QByteArray("AT168,0\r\n"));
    QCOMPARE(linesOf(exchange).size(), before);
}

void TestTohnichiReceiver::aListeningWhoseDriverEndsEndsToo_data()
{
    QTest::addColumn<QString>("driverEnd");
    QTest::newRow("the driver's listening ends by itself") << "finish";
    QTest::newRow("the driver's listening ends undone") << "abort";
    QTest::newRow("the driver fails it with an Error after its acknowledgement") << "error";
}

void TestTohnichiReceiver::aListeningWhoseDriverEndsEndsToo()
{
    QFETCH(QString, driverEnd);
    ScriptedDriver &driver = m_bench.driver(m_plain);
    QSharedPointer<DeviceBench::Exchange> exchange;
    // listen() does not fit this case: it waits to see an open order, and this one may already be
    // over. The driver's record of the command shows instead that the order arrived.
    if (driverEnd == QLatin1String("error")) {
        // The driver takes the order, then answers it with an Error naming it.
        driver.setAnswer(c_listen, ScriptedDriver::orderError(int(IMessenger::CeGeneralError)));
        exchange = m_bench.send(m_plain, c_listen, {});
        QVERIFY(driver.waitForRecords(c_listen, 1));
    } else {
        exchange = listen(m_plain);
        QVERIFY(exchange);
        if (driverEnd == QLatin1String("finish"))
            QCOMPARE(driver.finish(c_listen), 1);
        else
            QCOMPARE(driver.abort(c_listen), 1);
    }

    // The tool above hears that its listening has ended, and that it did not ask for it.
    QVERIFY(StationTest::waitUntil(
        [&] { return !exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")); }));
    // False even when the driver's listening finished normally: the tool did not ask for the end,
    // so for the tool the listening was not carried through.
    QCOMPARE(exchange->replies.last().value(QStringLiteral("doneOk")), QVariant(false));
    // No order may stay open on the shared scripted driver, since the next listen() expects to
    // count exactly one.
    QVERIFY(StationTest::waitUntil([&] { return driver.openOrders(c_listen) == 0; }));
}

void TestTohnichiReceiver::aLostPortEndsTheListening()
{
    m_receiver.readAvailable();
    const auto exchange = m_bench.send(m_onSerial, c_listen, { { QStringLiteral("subscription"), true } });
    QVERIFY(hearProbe(exchange));

    // The receiver's adapter goes: the driver closes the port, and the listening on it ends.
    m_receiver.closeMaster();
    // The test sends no stop here, so the end reported to the tool can only come from the lost
    // port.
    QVERIFY(StationTest::waitUntil(
        [&] { return !exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")); }));
    QCOMPARE(exchange->replies.last().value(QStringLiteral("doneOk")), QVariant(false));
}

QTEST_GUILESS_MAIN(TestTohnichiReceiver)
#include "tst_tohnichi_receiver.moc"
