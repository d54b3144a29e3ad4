/*
 * Runs a device plug-in under the real manager with a scripted driver beneath it, so both the
 * orders sent down and the results sent up can be compared with exact values. A test scripts or
 * pushes driver replies, sends a command through the bench, then checks the driver's records, the
 * result and the captured log. One bench and one device serve the whole run; answers and records
 * are reset before each test and each data row. Data functions pair a reply or a parameter map
 * with the outcome expected of it, and malformed replies are tied to the source file that must log
 * them.
 */
#include "tessaro_fixture.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
// Joined with a file name that has no extension, such as "d_cmd_getValue", and searched for as a
// substring of the captured log text.
const QString c_source = QStringLiteral("plugins/p_device_tessaro/source/");

// Takes any variant, not just a list, so the data rows can also wrap a number, a string or a map
// where the device expects a list.
QVariantMap valuesReply(const QVariant &values)
{
    return { { c_values, values } };
}

// For a write, ack(1) gives { values: [1] }, which the device takes as done, and ack(0) gives {
// values: [0] }, which it reports as doneOk false. Single reads use ack(1) as an ordinary one-item
// reading.
QVariantMap ack(int value)
{
    return valuesReply(QVariantList { value });
}

} // namespace

/*
 * The Tessaro device loaded from its plug-in file by the real manager,
 * above the scripted test driver: its identity, what each command asks of
 * the driver, and what it makes of the replies that no controller sends.
 */
class TestTessaroDeviceReplies : public QObject
{
    Q_OBJECT

private:
    ScriptedDriver &driver() { return m_bench.driver(m_device); }
    QVariantMap ask(const QString &command, const QVariantMap &parameters)
    {
        return m_bench.ask(m_device, command, parameters);
    }
    //! The one critical line holding \a text, which must name \a file of the plug-in's sources.
    static bool loggedOnceFrom(const LogCapture &log, const QString &text, const QString &file);

    DeviceBench m_bench;
    // Made once per run: the device is registered under this id in initTestCase, and every order
    // and every driver lookup goes through it.
    const QUuid m_device = QUuid::createUuid();

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the records or the scripted answers of the row before it.
    void init();

    void theDeviceDeclaresItsCommands();

    void deviceInformationReplies_data();
    void deviceInformationReplies();

    void aSingleReadAsksOneItem();
    void aSingleReadJudgesItsReply_data();
    void aSingleReadJudgesItsReply();
    void aRunReadJudgesItsReply_data();
    void aRunReadJudgesItsReply();

    void listeningAsksTheBlockEvery100Ms();
    void listeningDropsReadingsOfTheWrongSize();
    void aChannelWithoutSizeAcceptsAnyCount();
    void aMapReplyMayNameAnotherChannel();

    void aValueWriteJudgesItsReply_data();
    void aValueWriteJudgesItsReply();
    void valuesWritesClearTheBlinkPeriodOfOutputsOnly_data();
    void valuesWritesClearTheBlinkPeriodOfOutputsOnly();
    void aRefusedBlinkPeriodStopsTheWrite_data();
    void aRefusedBlinkPeriodStopsTheWrite();
    void aValuesWriteJudgesItsReply_data();
    void aValuesWriteJudgesItsReply();

    void setBlinkSendsHalfTheInterval_data();
    void setBlinkSendsHalfTheInterval();
    void setBlinkJudgesItsReply_data();
    void setBlinkJudgesItsReply();

    void unusableOrdersAreRefusedBeforeSending_data();
    void unusableOrdersAreRefusedBeforeSending();
};

bool TestTessaroDeviceReplies::loggedOnceFrom(const LogCapture &log, const QString &text, const QString &file)
{
    const QList<LogCapture::Line> lines = log.linesContaining(text);
    // Testing the size first keeps first() away from an empty list. A text logged twice fails as
    // surely as one that is not logged, so a device that starts repeating an error is noticed.
    return lines.size() == 1 && lines.first().type == QtCriticalMsg && lines.first().text.contains(c_source + file);
}

void TestTessaroDeviceReplies::initTestCase()
{
    // The plug-in has to be loaded before a device can be created from it. TessaroTest::element()
    // supplies the configuration from which channel names such as "DO2" become register numbers.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_tessaro")) }));
    QVERIFY(m_bench.addDevice(TessaroTest::c_tessaroPluginId, m_device, TessaroTest::element()));
}

void TestTessaroDeviceReplies::init()
{
    // Clearing comes first, otherwise it would wipe the default answer set below. That default
    // acknowledges writes, so a test that scripts only one register still gets ack(1) for the
    // other one.
    driver().clearAnswers();
    driver().clearRecords();
    driver().setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ ack(1) }));
}

void TestTessaroDeviceReplies::theDeviceDeclaresItsCommands()
{
    DAbstractPlugin *instance = m_bench.manager().instanceOf(m_device);
    QVERIFY(instance);
    QStringList names;
    QVariant typeName;
    // The names and the property are read in the thread of the instance. The blocking call returns
    // after the lambda has run, so its references to the locals stay valid; it would deadlock if
    // the instance lived in the test's own thread.
    QMetaObject::invokeMethod(instance,
        [&] {
            names = instance->commandNames();
            typeName = instance->getProperty(QStringLiteral("typeName"));
        },
        Qt::BlockingQueuedConnection);
    // The comparison depends on order and is exact: a new command must be inserted here at its
    // alphabetical place, and a removed one taken out.
    QCOMPARE(names,
        (QStringList { "connect", "getInfo", "getValue", "getValues", "init", "listenEvents", "setBlink",
            "setTessaroValue", "setValues" }));
    QCOMPARE(typeName.toString(), QString(""));

    // Only the GPIO driver listens to all its inputs at once.
    QObject context;
    const QSharedPointer<DMessenger> messenger
        = DMessenger::createAndInitMessenger(QStringLiteral("Workspace"), QUuid::createUuid(), &context);
    QVERIFY(messenger && messenger->connectToManager());
    QList<int> codes;
    // With context as the receiver, the lambda runs in the thread of the test, so codes is filled
    // and read by one thread only. The connection also ends with context, before anything could
    // call into a finished test.
    QObject::connect(messenger.data(), &DMessenger::sigReceiveABusError, &context,
        [&](qulonglong, const QUuid &source, IMessenger::EnErrorCode code, const QVariantMap &) {
            // Errors that come from other sources on the bus must not be counted as the refusal by
            // this device.
            if (source == m_device)
                codes.append(int(code));
        });
    // An unknown command is still accepted for sending and gets a non-zero id. The refusal comes
    // later as a bus error, which is why the test waits for the code instead of judging the return
    // value.
    QVERIFY(messenger->sendAnInstruction(m_device, "listenToAll", {}, 5000) != 0);
    QVERIFY(StationTest::waitUntil([&] { return !codes.isEmpty(); }));
    QCOMPARE(codes, QList<int> { IMessenger::CeUnknownCommand });
}

void TestTessaroDeviceReplies::deviceInformationReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QVariant>("information");

    // The length is given explicitly because the literal starts with zero bytes: built from the
    // pointer alone, the array would end at the first of them and be empty.
    const QByteArray info("\x00\x00\x00\x00\x00\x00\x04\xD2\x0C\x22\x05\x17", 12);
    // A reply that lacks the entry still yields an empty map under "deviceInformation", not an
    // invalid variant.
    QTest::newRow("no deviceInformation") << QVariantMap { { c_doneOk, true } } << QVariant(QVariantMap());
    // A missing port falls back to 80. The next row shows that this default covers absence only: a
    // port that is present but unreadable, "web", becomes 0.
    QTest::newRow("no httpPort")
        << QVariantMap { { "deviceInformation", QVariantMap { { "info", info }, { "ipAdress", "10.0.0.7" } } } }
        << QVariant(QVariantMap { { "softwareVersion", "1.23.4" }, { "serialNumber", "23.05.3412" },
               { "ipAdress", "10.0.0.7" }, { "httpPort", 80 } });
    QTest::newRow("a port that is no number")
        << QVariantMap { { "deviceInformation",
               QVariantMap { { "info", info }, { "ipAdress", "10.0.0.7" }, { "httpPort", "web" } } } }
        << QVariant(QVariantMap { { "softwareVersion", "1.23.4" }, { "serialNumber", "23.05.3412" },
               { "ipAdress", "10.0.0.7" }, { "httpPort", 0 } });
}

void TestTessaroDeviceReplies::deviceInformationReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariant, information);

    driver().setAnswer("deviceInformation", ScriptedDriver::replies({ reply }));
    const QVariantMap results = ask("getInfo", {});
    QCOMPARE(results.value("deviceInformation"), information);
    const QList<ScriptedDriver::Record> asked = driver().records("deviceInformation");
    // One request per getInfo, sent without parameters.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().parameters, QVariantMap());
    QCOMPARE(asked.first().replyTimeout, 3000);
}

void TestTessaroDeviceReplies::aSingleReadAsksOneItem()
{
    driver().setAnswer("read", ScriptedDriver::replies({ ack(1) }));
    QCOMPARE(ask("getValue", { { "channel", "FAR" } }).value("value"), QVariant(1));
    const QList<ScriptedDriver::Record> reads = driver().records("read");
    QCOMPARE(reads.size(), 1);
    // No "dataSize": the driver reads one item.
    QCOMPARE(reads.first().parameters, (QVariantMap { { "register", 4464 }, { "registerType", "holdingRegisters" } }));
    QCOMPARE(reads.first().replyTimeout, 3000);
}

void TestTessaroDeviceReplies::aSingleReadJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");

    // An empty list draws the same line as two values, since the reply must hold exactly one.
    // Anyone rewording the message has to change both rows.
    QTest::newRow("two values") << valuesReply(QVariantList { 1, 0 })
                                << "ERROR: replyData contains more than 1 wanted value";
    QTest::newRow("no value") << valuesReply(QVariantList()) << "ERROR: replyData contains more than 1 wanted value";
    QTest::newRow("not a list") << valuesReply(5) << "ERROR: replyData values is not a list";
    QTest::newRow("no values") << QVariantMap { { c_doneOk, true } }
                               << "ERROR: replyData does not contain a values field";
}

void TestTessaroDeviceReplies::aSingleReadJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);

    // Capturing starts before the order is sent, so nothing logged while the reply is handled is
    // missed.
    LogCapture log;
    driver().setAnswer("read", ScriptedDriver::replies({ reply }));
    const auto exchange = m_bench.send(m_device, "getValue", { { "channel", "DI3" } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // A bad reading is still answered, so the caller is not left waiting; the failure shows in the
    // absence of "value".
    QVERIFY(!exchange->replies.first().contains("value"));
    QVERIFY(loggedOnceFrom(log, line, "d_cmd_getValue"));
    // The line carries the whole reply.
    QVERIFY(log.linesContaining(line).first().message().endsWith(convVariantMapToString(reply)));
}

void TestTessaroDeviceReplies::aRunReadJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<QString>("line");

    // Unlike a single read, a run read does not compare the count with what it asked for: POINTS
    // requests 9 items, yet an empty list passes through without an error line.
    QTest::newRow("an empty list, as it is") << valuesReply(QVariantList()) << QVariant(QVariantList()) << QString();
    // Logging does not imply refusal here: the text "x" is reported as not being a list and is
    // handed to the caller all the same.
    QTest::newRow("not a list: logged, then taken by the default rule")
        << valuesReply("x") << QVariant("x") << "ERROR: replyData values is not a list";
    // The expected invalid variant is what value() returns for a key that is absent from the
    // reply.
    QTest::newRow("no values") << QVariantMap { { c_doneOk, true } } << QVariant()
                               << "ERROR: replyData does not contain a values field";
}

void TestTessaroDeviceReplies::aRunReadJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariant, values);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("read", ScriptedDriver::replies({ reply }));
    const auto exchange = m_bench.send(m_device, "getValues", { { "channel", "POINTS" } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(c_values), values);
    QCOMPARE(driver().records("read").first().parameters,
        (QVariantMap { { "register", 100 }, { "dataSize", 9 }, { "registerType", "holdingRegisters" } }));
    // A row with an empty line demands silence, so an accepted reply must not leave any "ERROR:"
    // in the log.
    if (line.isEmpty())
        QVERIFY(log.linesContaining("ERROR:").isEmpty());
    else
        QVERIFY(loggedOnceFrom(log, line, "d_cmd_getValues"));
}

void TestTessaroDeviceReplies::listeningAsksTheBlockEvery100Ms()
{
    // Sent with send() and not ask(), because a listening order stays open and has to be ended by
    // stopAndWait().
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "POINTS" } });
    QVERIFY(driver().waitForRecords("listen", 1));
    const ScriptedDriver::Record listen = driver().records("listen").first();
    // The whole block is asked in one recurring order: register 100, 9 items, every 100 ms. A read
    // through getValues asks for the same block without the interval.
    QCOMPARE(listen.parameters,
        (QVariantMap { { "register", 100 }, { "dataSize", 9 }, { "registerType", "holdingRegisters" },
            { "recurrentInterval", 100 } }));
    QCOMPARE(listen.replyTimeout, 3000);
    QVERIFY(m_bench.stopAndWait(exchange));
    // Stopping the order at the device must also reach the driver, otherwise the driver would go
    // on polling for nobody.
    QVERIFY(driver().waitForRecords("stopListening", 1));
}

void TestTessaroDeviceReplies::listeningDropsReadingsOfTheWrongSize()
{
    LogCapture log;
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "POINTS" } });
    // Readings are pushed only once the driver holds the order open, because a push needs an open
    // order to answer.
    QVERIFY(StationTest::waitUntil([&] { return driver().openOrders("listen") == 1; }));
    QVariantList nine;
    for (int i = 0; i < 9; ++i)
        nine.append(i);
    const QVariantList eight = nine.mid(0, 8);
    // Differs from the first reading in one item, 50 in place of 0, so its arrival cannot be
    // confused with a repeat of the first.
    QVariantList changed = nine;
    changed[0] = 50;

    driver().push("listen", valuesReply(nine));
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // Three unusable readings follow: 8 items where 9 are expected, a reply without values, and a
    // text in place of a list. The good reading pushed after them acts as a marker: once it has
    // come through, those before it have been dealt with.
    driver().push("listen", valuesReply(eight));
    driver().push("listen", { { c_doneOk, true } });
    driver().push("listen", valuesReply("text"));
    driver().push("listen", valuesReply(changed));
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().value(c_values) == QVariant(changed); }));

    // The keep-alive may repeat a reading; none of the refused ones came through.
    for (const QVariantMap &reply : exchange->replies)
        QVERIFY(reply == valuesReply(nine) || reply == valuesReply(changed));
    // Three refused readings are expected to leave four different messages, so readings and
    // messages do not match one to one. Each message must occur exactly once.
    QCOMPARE(log.count("ERROR: Command returns unwaited number of data : 8 expected 9 , receivedData ="), 1);
    QCOMPARE(log.count("ERROR: Command returns unwaited number of data : 0 expected 9"), 1);
    QVERIFY(loggedOnceFrom(log, "ERROR: Invalid reply format", "d_cmd_listenEvents"));
    QVERIFY(loggedOnceFrom(log, "ERROR: Reply data format not managed", "d_cmd_listenEvents"));
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestTessaroDeviceReplies::aChannelWithoutSizeAcceptsAnyCount()
{
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "ANY" } });
    QVERIFY(driver().waitForRecords("listen", 1));
    // Without a configured size the driver is asked for one item, but that 1 is not used to judge
    // the readings: lists of 3, 0 and 1 items all come through below.
    QCOMPARE(driver().records("listen").first().parameters.value("dataSize"), QVariant(1));
    QVERIFY(StationTest::waitUntil([&] { return driver().openOrders("listen") == 1; }));
    for (const QVariantList &reading : { QVariantList { 1, 2, 3 }, QVariantList(), QVariantList { 4 } }) {
        driver().push("listen", valuesReply(reading));
        // Waiting inside the loop makes sure each reading is seen before the next one replaces it
        // as the last reply. The emptiness test guards last() until the first reply is there.
        QVERIFY(StationTest::waitUntil(
            [&] { return !exchange->replies.isEmpty() && exchange->replies.last().value(c_values) == QVariant(reading); }));
    }
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestTessaroDeviceReplies::aMapReplyMayNameAnotherChannel()
{
    LogCapture log;
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "POINTS" } });
    QVERIFY(StationTest::waitUntil([&] { return driver().openOrders("listen") == 1; }));
    // From now on a reading is judged by the size of OTHER, 2.
    const QVariantMap named { { "parameters", QVariantMap { { "channel", "OTHER" } } }, { c_values, QVariantList { 1, 0 } } };
    driver().push("listen", valuesReply(named));
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value(c_values), QVariant(QVariantList { 1, 0 }));
    // This map names no channel, so the size of OTHER still applies: 3 items are refused with "3
    // expected 2", although the order was placed for POINTS, whose size is 9. A plain list of 2
    // items then passes for the same reason.
    driver().push("listen", valuesReply(QVariantMap { { c_values, QVariantList { 1, 2, 3 } } }));
    driver().push("listen", valuesReply(QVariantList { 0, 1 }));
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().value(c_values) == QVariant(QVariantList { 0, 1 }); }));
    QCOMPARE(log.count("ERROR: Command returns unwaited number of data : 3 expected 2"), 1);
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestTessaroDeviceReplies::aValueWriteJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("line");

    QTest::newRow("acknowledged") << ack(1) << true << QString();
    // A well-formed reply of 0 is a plain failure and not a format error, so this row expects no
    // particular log line.
    QTest::newRow("not echoed") << ack(0) << false << QString();
    QTest::newRow("no values") << QVariantMap() << false << "ERROR: Reply data is not in the correct format";
    QTest::newRow("not a list") << valuesReply(5) << false
                                << "ERROR: Values list in reply data is not in the correct format";
    QTest::newRow("empty list") << valuesReply(QVariantList()) << false << "ERROR: Reply Values list is empty";
}

void TestTessaroDeviceReplies::aValueWriteJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, doneOk);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("write", ScriptedDriver::replies({ reply }));
    // The whole result map is compared, so the device may not add anything beside doneOk.
    QCOMPARE(ask("setTessaroValue", { { "channel", "DO1" }, { "value", true } }), (QVariantMap { { c_doneOk, doneOk } }));
    const QList<ScriptedDriver::Record> writes = driver().records("write");
    // A single write is expected even though DO1 has a blink period register, 40 in the setBlink
    // tests: this command leaves it alone, whereas setValues clears it first on DO2.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().parameters,
        (QVariantMap { { "register", 3 }, { "registerType", "coilsRegister" }, { "data", true } }));
    QCOMPARE(writes.first().replyTimeout, 3000);
    if (!line.isEmpty())
        QVERIFY(loggedOnceFrom(log, line, "d_cmd_setValue"));
}

void TestTessaroDeviceReplies::valuesWritesClearTheBlinkPeriodOfOutputsOnly_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<QList<QVariantMap>>("writes");

    // Two writes in this order: 0 to register 41, which ends the blinking, then the value to
    // register 4. Swapping them would break the rule that a refused clearing leaves the output
    // unwritten.
    QTest::newRow("DO2: its blink period first")
        << "DO2" << QVariant(QVariantList { 1 })
        << QList<QVariantMap> { { { "register", 41 }, { "registerType", "singleRegister" }, { "data", 0 }, { "size", 1 } },
               { { "register", 4 }, { "registerType", "multipleCoils" }, { "data", QVariantList { 1 } }, { "size", 1 } } };
    // Channel names are case-sensitive: "do2" is a channel of its own on register 7, written
    // without a blink period being cleared, although its register type is also multipleCoils.
    QTest::newRow("do2 is no digital output")
        << "do2" << QVariant(QVariantList { 1 })
        << QList<QVariantMap> { { { "register", 7 }, { "registerType", "multipleCoils" }, { "data", QVariantList { 1 } },
               { "size", 1 } } };
    // The number is passed down as 9, not wrapped into the list [9], and its size is still 1.
    QTest::newRow("AO1, one number as given")
        << "AO1" << QVariant(9)
        << QList<QVariantMap> { { { "register", 110 }, { "registerType", "multipleRegisters" }, { "data", 9 }, { "size", 1 } } };
    // The size sent is not the count of the values given: two values go out with size 10.
    QTest::newRow("size 10") << "CMD10" << QVariant(QVariantList { 1, 2 })
                             << QList<QVariantMap> { { { "register", 130 }, { "registerType", "multipleRegisters" },
                                    { "data", QVariantList { 1, 2 } }, { "size", 10 } } };
}

void TestTessaroDeviceReplies::valuesWritesClearTheBlinkPeriodOfOutputsOnly()
{
    QFETCH(QString, channel);
    QFETCH(QVariant, values);
    QFETCH(QList<QVariantMap>, writes);

    QCOMPARE(ask("setValues", { { "channel", channel }, { c_values, values } }), (QVariantMap { { c_doneOk, true } }));
    QList<QVariantMap> sent;
    // The default ack(1) from init() answers every write here, so a clearing write succeeds and
    // the value write can follow. Comparing the complete list checks content, number and order
    // together.
    for (const ScriptedDriver::Record &record : driver().records("write")) {
        sent.append(record.parameters);
        QCOMPARE(record.replyTimeout, 3000);
    }
    QCOMPARE(sent, writes);
}

void TestTessaroDeviceReplies::aRefusedBlinkPeriodStopsTheWrite_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");

    QTest::newRow("not cleared") << ack(0) << QString();
    // Expected to fail without a prescribed message, while the same reply to the value write
    // itself must log a format error, as the rows of aValuesWriteJudgesItsReply show.
    QTest::newRow("no values") << QVariantMap() << QString();
    QTest::newRow("empty list") << valuesReply(QVariantList()) << "ERROR: Reply Values list is empty";
    QTest::newRow("not a list") << valuesReply(5) << "ERROR: Values list in reply data is not in the correct format";
}

void TestTessaroDeviceReplies::aRefusedBlinkPeriodStopsTheWrite()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);

    LogCapture log;
    // Only the blink period register of DO2 gets the bad reply. Register 4 would still be
    // acknowledged, so a doneOk of false can come only from the clearing step.
    driver().setAnswer("write", 41, ScriptedDriver::replies({ reply }));
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, QVariantList { 1 } } }),
        (QVariantMap { { c_doneOk, false } }));
    // The single record is the write to register 41; the value never went out to register 4.
    QCOMPARE(driver().records("write").size(), 1);
    if (!line.isEmpty())
        QVERIFY(loggedOnceFrom(log, line, "d_cmd_setValues"));
}

void TestTessaroDeviceReplies::aValuesWriteJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("line");

    QTest::newRow("acknowledged") << ack(1) << true << QString();
    QTest::newRow("not echoed") << ack(0) << false << QString();
    QTest::newRow("no values: the controller refused") << QVariantMap() << false
                                                       << "ERROR: Reply data is not in the correct format";
    QTest::newRow("empty list") << valuesReply(QVariantList()) << false << "ERROR: Reply Values list is empty";
    QTest::newRow("not a list") << valuesReply(5) << false
                                << "ERROR: Values list in reply data is not in the correct format";
}

void TestTessaroDeviceReplies::aValuesWriteJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, doneOk);
    QFETCH(QString, line);

    LogCapture log;
    // The mirror of the previous test: register 41 keeps the default acknowledgement, and the
    // scripted reply meets the value write on register 4. Hence two records, even in the rows that
    // fail.
    driver().setAnswer("write", 4, ScriptedDriver::replies({ reply }));
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, QVariantList { 1 } } }),
        (QVariantMap { { c_doneOk, doneOk } }));
    QCOMPARE(driver().records("write").size(), 2);
    if (!line.isEmpty())
        QVERIFY(loggedOnceFrom(log, line, "d_cmd_setValues"));
}

void TestTessaroDeviceReplies::setBlinkSendsHalfTheInterval_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("data");

    // The value sent is interval / 2 in integer arithmetic: 1000 gives 500, and -3 gives -1, where
    // rounding down would give -2. A missing interval counts as 0.
    QTest::newRow("1000") << QVariantMap { { "interval", 1000 } } << 500;
    QTest::newRow("-3 rounds toward zero") << QVariantMap { { "interval", -3 } } << -1;
    QTest::newRow("no interval") << QVariantMap() << 0;
    QTest::newRow("the duty cycle is not read") << QVariantMap { { "interval", 1000 }, { "dutyCycle", 10 } } << 500;
    // "values" acts as a switch: true leaves the half interval of 500 in place, while 0 sends 0
    // whatever the interval is. The rows without the entry behave as if it were switched on.
    QTest::newRow("values true blinks") << QVariantMap { { "interval", 1000 }, { "values", true } } << 500;
    QTest::newRow("values 0 is always off") << QVariantMap { { "interval", 1000 }, { "values", 0 } } << 0;
}

void TestTessaroDeviceReplies::setBlinkSendsHalfTheInterval()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, data);

    // The channel is added here so the rows hold only what varies. QFETCH gives a local copy, so
    // the row's own data stays unchanged.
    parameters.insert("channel", "DO1");
    QCOMPARE(ask("setBlink", parameters), (QVariantMap { { c_doneOk, true } }));
    const QList<ScriptedDriver::Record> writes = driver().records("write");
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().parameters,
        (QVariantMap { { "register", 40 }, { "registerType", "singleRegister" }, { "data", data }, { "size", 1 } }));
    QCOMPARE(writes.first().replyTimeout, 3000);
}

void TestTessaroDeviceReplies::setBlinkJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("line");

    QTest::newRow("acknowledged") << ack(1) << true << QString();
    QTest::newRow("not echoed") << ack(0) << false << QString();
    // A reply without values counts as success here, and silently. The same empty map makes
    // setTessaroValue and setValues fail with a format error, so the reply checks of these
    // commands cannot simply be merged.
    QTest::newRow("no values") << QVariantMap() << true << QString();
    QTest::newRow("empty list") << valuesReply(QVariantList()) << false << "ERROR: Reply Values list is empty";
    QTest::newRow("not a list") << valuesReply(5) << false
                                << "ERROR: Values list in reply data is not in the correct format";
}

void TestTessaroDeviceReplies::setBlinkJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, doneOk);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("write", ScriptedDriver::replies({ reply }));
    QCOMPARE(ask("setBlink", { { "channel", "DO1" }, { "interval", 1000 } }), (QVariantMap { { c_doneOk, doneOk } }));
    // Stricter than the write tests above: the rows without a line, including the unechoed 0, must
    // not log any error at all.
    if (line.isEmpty())
        QVERIFY(log.linesContaining("ERROR:").isEmpty());
    else
        QVERIFY(loggedOnceFrom(log, line, "d_cmd_setBlink"));
}

void TestTessaroDeviceReplies::unusableOrdersAreRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("file");

    // Carries the parameters of all the commands tested with it, so the unknown channel DO9 is the
    // one thing left to refuse.
    const QVariantMap unknown { { "channel", "DO9" }, { "value", 1 }, { c_values, QVariantList { 1 } }, { "interval", 500 } };
    QTest::newRow("getValue") << "getValue" << unknown << "d_cmd_getValue";
    QTest::newRow("getValue without channel") << "getValue" << QVariantMap() << "d_cmd_getValue";
    QTest::newRow("getValues") << "getValues" << unknown << "d_cmd_getValues";
    QTest::newRow("listenEvents") << "listenEvents" << unknown << "d_cmd_listenEvents";
    QTest::newRow("listenEvents without channel") << "listenEvents" << QVariantMap { { "channel", "" } }
                                                  << "d_cmd_listenEvents";
    QTest::newRow("setTessaroValue") << "setTessaroValue" << unknown << "d_cmd_setValue";
    QTest::newRow("setTessaroValue without value") << "setTessaroValue" << QVariantMap { { "channel", "DO1" } }
                                                   << "d_cmd_setValue";
    QTest::newRow("setValues") << "setValues" << unknown << "d_cmd_setValues";
    // DO3 has no blink period register, so the clearing that precedes a values write on an output
    // is impossible, and the order is refused as a whole. setBlink is refused on DO3 for the same
    // lack.
    QTest::newRow("setValues on an output without blink period")
        << "setValues" << QVariantMap { { "channel", "DO3" }, { c_values, QVariantList { 1 } } } << "d_cmd_setValues";
    QTest::newRow("setValues without values") << "setValues" << QVariantMap { { "channel", "DO2" } } << "d_cmd_setValues";
    QTest::newRow("setBlink without blink period") << "setBlink" << QVariantMap { { "channel", "DO3" }, { "interval", 500 } }
                                                   << "d_cmd_setBlink";
}

void TestTessaroDeviceReplies::unusableOrdersAreRefusedBeforeSending()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, file);

    LogCapture log;
    const auto exchange = m_bench.send(m_device, command, parameters);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    const QVariantMap reply = exchange->replies.last();
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QVERIFY(!reply.contains("value"));
    QVERIFY(!reply.contains(c_values));
    // A refused listening must also be closed: without "orderFinished" the caller would believe
    // that readings may still come.
    if (command == "listenEvents")
        QVERIFY(reply.contains("orderFinished"));
    // Polls the log because the line may show up after the reply. Only the severity and the source
    // file are checked, not the wording, so messages can be reworded without touching these rows.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<LogCapture::Line> lines = log.lines();
        return std::any_of(lines.cbegin(), lines.cend(), [&](const LogCapture::Line &line) {
            return line.type == QtCriticalMsg && line.text.contains(c_source + file);
        });
    }));
    // Called without a command name, records() covers every kind of order, so not even a read or a
    // blink clearing may have reached the driver.
    QCOMPARE(driver().records().size(), 0);
}

// Runs with a core application and no GUI, which still provides the event loop needed by the
// queued calls and signals. The .moc include below is required because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestTessaroDeviceReplies)
#include "tst_tessaro_device_replies.moc"
