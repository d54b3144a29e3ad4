/*
 * Drives the ZELTO plug-in against a driver whose answers each test dictates, which shows the
 * exact order sent down and the handling of malformed replies. initTestCase sets up four devices
 * once, each with its own configuration; init then empties the drivers' answers and records and
 * gives "write" a default success. A test scripts an answer or pushes readings, sends an order,
 * and compares the caller's reply, the driver's records or the critical lines in the log. Tests
 * that check the log create the capture before they send the order.
 */
#include "zelto_fixture.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <device_identity.h>
#include <test_support/log_capture.h>
#include <test_support/open_orders.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
const QString c_source = QStringLiteral("plugins/p_device_zelto/source/");
// Far beyond a test's length: no keep-alive repeats a listening's last reply.
constexpr int c_listeningTimeoutMs = 600000;

QVariantMap valuesReply(const QVariant &values)
{
    return { { c_values, values } };
}

// A driver reply with one value. As the answer to a write, 1 means confirmed and 0 not echoed; for
// a listening the same shape is a reading of the alarm.
QVariantMap ack(int value)
{
    return valuesReply(QVariantList { value });
}

} // namespace

/*
 * The ZELTO device loaded from its plug-in file by the real manager, above
 * the scripted test driver: its identity, what each command asks of the
 * driver, and what it makes of the replies that no controller sends.
 */
class TestZeltoDeviceReplies : public QObject
{
    Q_OBJECT

private:
    ScriptedDriver &driver() { return m_bench.driver(m_device); }
    // A null device, the default, stands for m_device, so only tests of another configuration have
    // to name one.
    QVariantMap ask(const QString &command, const QVariantMap &parameters, const QUuid &device = QUuid())
    {
        return m_bench.ask(device.isNull() ? m_device : device, command, parameters);
    }
    //! The one critical line holding \a text, which must name \a file of the plug-in's sources.
    static bool loggedOnceFrom(const LogCapture &log, const QString &text, const QString &file);
    // Ids of the orders still open in the plug-in. Comparing them before and after an order shows
    // that a refused one leaves nothing behind.
    QList<quint64> orderIds(const QUuid &objectId) { return StationTest::openOrders(m_bench.manager().instanceOf(objectId)); }

    DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    //! Its "parameters" name other words for the modes.
    const QUuid m_configuredDevice = QUuid::createUuid();
    //! A channel table without "alarm" nor "program".
    const QUuid m_bareDevice = QUuid::createUuid();
    //! Connected through a lower element that is no driver: nothing it sends can go.
    const QUuid m_driverlessDevice = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void theDeviceSaysWhatItIs();

    void programWritesItsRegister();
    void programJudgesItsReply_data();
    void programJudgesItsReply();
    void unusablePrograms_data();
    void unusablePrograms();

    void modeWritesTheConfiguredWord_data();
    void modeWritesTheConfiguredWord();
    void modeJudgesItsReply();
    void unknownModesAreRefused_data();
    void unknownModesAreRefused();

    void readsAskTheChannelsRun();
    void readsJudgeTheirReply_data();
    void readsJudgeTheirReply();

    void listeningFollowsTheAlarmWhateverTheChannel();
    void listeningDropsMalformedReadings();
    void aTableWithoutChannelsReadsRegisterZero();

    void withoutDriverOrdersEndAtOnce_data();
    void withoutDriverOrdersEndAtOnce();
};

// Requires exactly one matching line, at critical level, whose text also contains the source path,
// so an error logged twice or from another source file fails the check. The file name goes without
// its extension because it is matched as a part of the path.
bool TestZeltoDeviceReplies::loggedOnceFrom(const LogCapture &log, const QString &text, const QString &file)
{
    const QList<LogCapture::Line> lines = log.linesContaining(text);
    return lines.size() == 1 && lines.first().type == QtCriticalMsg && lines.first().text.contains(c_source + file);
}

void TestZeltoDeviceReplies::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_zelto")) }));
    QVERIFY(m_bench.addDevice(ZeltoTest::c_zeltoPluginId, m_device, ZeltoTest::element()));
    // The slave word is given as the string "2": a word may be configured as text, and the mode
    // test expects it to be written as the number 2.
    QVERIFY(m_bench.addDevice(ZeltoTest::c_zeltoPluginId, m_configuredDevice,
        ZeltoTest::element({ { "modeMasterValue", 5 }, { "modeSlaveValue", "2" } })));
    // The table holds only "mode", which leaves "alarm" and "program" without a register. 70000
    // exceeds 65535, the largest 16-bit word, so an order for master mode has to be refused before
    // it reaches the driver.
    QVERIFY(m_bench.addDevice(ZeltoTest::c_zeltoPluginId, m_bareDevice,
        { { "channels", QVariantList { QVariantMap { { "id", "mode" }, { "register", 11 } } } },
            { "parameters", QVariantMap { { "modeMasterValue", 70000 } } } }));
    QVERIFY(m_bench.addUpper(
        ZeltoTest::c_zeltoPluginId, m_driverlessDevice, { { "device", m_configuredDevice } }, ZeltoTest::element()));
}

void TestZeltoDeviceReplies::init()
{
    // The drivers live as long as the test case, so answers and records of one test would
    // otherwise leak into the next. The answer 1 lets a write succeed in tests that script
    // nothing; reads get no default and are scripted where they are needed.
    for (ScriptedDriver *driver : m_bench.drivers()) {
        driver->clearAnswers();
        driver->clearRecords();
        driver->setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ ack(1) }));
    }
}

void TestZeltoDeviceReplies::theDeviceSaysWhatItIs()
{
    DAbstractPlugin *instance = m_bench.manager().instanceOf(m_device);
    QVERIFY(instance);
    const StationTest::DeviceIdentity expected { ZeltoTest::c_zeltoPluginId, QStringLiteral("Plugin Device ZELTO"),
        QStringLiteral("fr.velmar.rd.box.PDeviceZELTO"), QStringLiteral("PDeviceZELTO"), false,
        { "connect", "getValues", "init", "mode", "program", "startListening" } };
    QString mismatch;
    // The check runs in the thread that owns the instance. The blocking call waits for it, which
    // makes it valid to capture the locals by reference; made from the instance's own thread, it
    // would deadlock.
    QMetaObject::invokeMethod(instance,
        [&] {
            mismatch = StationTest::deviceIdentityMismatch(
                instance, StationTest::pluginFile(QStringLiteral("plgn_device_zelto")), expected);
        },
        Qt::BlockingQueuedConnection);
    QCOMPARE(mismatch, QString());
}

void TestZeltoDeviceReplies::programWritesItsRegister()
{
    QCOMPARE(ask("program", { { "program", 7 } }), (QVariantMap { { c_doneOk, true } }));
    const QList<ScriptedDriver::Record> writes = driver().records("write");
    QCOMPARE(writes.size(), 1);
    // The whole map is compared, so an extra or a missing key fails too.
    QCOMPARE(writes.first().parameters,
        (QVariantMap { { "register", 10 }, { "registerType", "singleRegister" }, { "data", 7u } }));
    QCOMPARE(writes.first().replyTimeout, 2000);
}

void TestZeltoDeviceReplies::programJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("line");

    // A value of 1 is success and 0 is failure. A reply without "values" counts as done unless it
    // says "doneOk" false, while a "values" entry that is empty or no list fails the order and is
    // logged.
    QTest::newRow("echoed") << ack(1) << true << QString();
    QTest::newRow("not echoed") << ack(0) << false << QString();
    QTest::newRow("no values") << QVariantMap() << true << QString();
    QTest::newRow("a write the driver could not do") << QVariantMap { { c_doneOk, false } } << false << QString();
    QTest::newRow("empty list") << valuesReply(QVariantList()) << false << "ERROR: Reply Values list is empty";
    QTest::newRow("not a list") << valuesReply(5) << false
                                << "ERROR: Values list in reply data is not in the correct format";
}

void TestZeltoDeviceReplies::programJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, doneOk);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("write", ScriptedDriver::replies({ reply }));
    QCOMPARE(ask("program", { { "program", 3 } }), (QVariantMap { { c_doneOk, doneOk } }));
    // A refusal reported by the driver is no error of the plug-in: only the two malformed replies
    // may log one.
    if (line.isEmpty())
        QVERIFY(log.linesContaining("ERROR:").isEmpty());
    else
        QVERIFY(loggedOnceFrom(log, line, "d_zelto_write_command"));
}

void TestZeltoDeviceReplies::unusablePrograms_data()
{
    QTest::addColumn<QVariant>("program");

    QTest::newRow("16") << QVariant(16);
    QTest::newRow("65535") << QVariant(65535);
    QTest::newRow("-1") << QVariant(-1);
    // Numbers beyond 32 bits, whose low bits would make a position.
    QTest::newRow("2^32") << QVariant(Q_INT64_C(4294967296));
    // Cut to 32 bits, 4294967299 - 4294967296 leaves 3, a valid program: the range check has to
    // see the full 64-bit number.
    QTest::newRow("2^32 + 3") << QVariant(Q_INT64_C(4294967299));
    // Converted without a look at the success flag, "seven" would become 0, which is a valid
    // program.
    QTest::newRow("no number") << QVariant("seven");
}

void TestZeltoDeviceReplies::unusablePrograms()
{
    QFETCH(QVariant, program);

    LogCapture log;
    const QList<quint64> before = orderIds(m_device);
    const QVariantMap reply = ask("program", { { "program", program } });
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    QVERIFY(loggedOnceFrom(log, "ERROR: ZELTO device: Expected a program from 0 to 15 but got", "d_cmd_setProgram"));
    // The order may close a little after its reply arrives, hence the wait instead of a single
    // comparison.
    QVERIFY(StationTest::waitUntil([&] { return orderIds(m_device) == before; }));
    QCOMPARE(driver().records().size(), 0);
}

void TestZeltoDeviceReplies::modeWritesTheConfiguredWord_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("word");

    QTest::newRow("master: 1") << m_device << QVariantMap { { "mode", "master" } } << 1;
    QTest::newRow("slave: 0") << m_device << QVariantMap { { "mode", "slave" } } << 0;
    QTest::newRow("none: slave") << m_device << QVariantMap() << 0;
    // The configured words 5 and 2 differ from both defaults, 1 and 0, so a device that ignored
    // its parameters would fail.
    QTest::newRow("a configured master word") << m_configuredDevice << QVariantMap { { "mode", "master" } } << 5;
    QTest::newRow("a configured slave word") << m_configuredDevice << QVariantMap { { "mode", "slave" } } << 2;
}

void TestZeltoDeviceReplies::modeWritesTheConfiguredWord()
{
    QFETCH(QUuid, device);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, word);

    QCOMPARE(ask("mode", parameters, device), (QVariantMap { { c_doneOk, true } }));
    const QList<ScriptedDriver::Record> writes = m_bench.driver(device).records("write");
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().parameters,
        (QVariantMap { { "register", 11 }, { "registerType", "singleRegister" }, { "data", uint(word) } }));
    QCOMPARE(writes.first().replyTimeout, 2000);
}

void TestZeltoDeviceReplies::modeJudgesItsReply()
{
    LogCapture log;
    // Two failures in a row share one capture: a 0 and an empty list both fail the order, and the
    // line looked for belongs to the second.
    driver().setAnswer("write", ScriptedDriver::replies({ ack(0) }));
    QCOMPARE(ask("mode", { { "mode", "master" } }), (QVariantMap { { c_doneOk, false } }));
    driver().setAnswer("write", ScriptedDriver::replies({ valuesReply(QVariantList()) }));
    QCOMPARE(ask("mode", { { "mode", "master" } }), (QVariantMap { { c_doneOk, false } }));
    QVERIFY(loggedOnceFrom(log, "ERROR: Reply Values list is empty", "d_zelto_write_command"));
    // A done write logs nothing, no unmanaged result among it.
    log.clear();
    driver().setAnswer("write", ScriptedDriver::replies({ ack(1) }));
    QCOMPARE(ask("mode", { { "mode", "slave" } }), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(log.count("WARNING"), 0);
    QCOMPARE(log.count("ERROR"), 0);
}

void TestZeltoDeviceReplies::unknownModesAreRefused_data()
{
    QTest::addColumn<QUuid>("device");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("line");

    // The names are compared with case, so "Master" is refused. An empty name is not the same as
    // an absent one, which gives slave mode.
    QTest::newRow("Master") << m_device << "Master" << "ERROR: ZELTO device: Expected master or slave but got \"Master\"";
    QTest::newRow("empty") << m_device << "" << "ERROR: ZELTO device: Expected master or slave but got \"\"";
    // The mode name is valid here and the configured word is not: cut to 16 bits, 70000 would
    // become 4464 (70000 - 65536), so it is refused instead.
    QTest::newRow("a configured word above 65535")
        << m_bareDevice << "master" << "ERROR: ZELTO device: the parameter \"modeMasterValue\" is no 16-bit number:";
}

void TestZeltoDeviceReplies::unknownModesAreRefused()
{
    QFETCH(QUuid, device);
    QFETCH(QString, mode);
    QFETCH(QString, line);

    LogCapture log;
    const auto exchange = m_bench.send(device, "mode", { { "mode", mode } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(c_doneOk), QVariant(false));
    QVERIFY(loggedOnceFrom(log, line, "d_cmd_setMode"));
    // A refused order must not reach the driver at all: records of each kind are counted, not only
    // writes.
    QCOMPARE(m_bench.driver(device).records().size(), 0);
}

void TestZeltoDeviceReplies::readsAskTheChannelsRun()
{
    driver().setAnswer("read", ScriptedDriver::replies({ valuesReply(QVariantList { 1, 2, 3, 4 }) }));
    QCOMPARE(ask("getValues", { { "channel", "BLOCK" } }).value(c_values), QVariant(QVariantList { 1, 2, 3, 4 }));
    const QList<ScriptedDriver::Record> reads = driver().records("read");
    QCOMPARE(reads.size(), 1);
    // One read covers the run from 30 to 33: "dataSize" comes from the channel's "size" and
    // "registerType" from its "readRegisterType".
    QCOMPARE(reads.first().parameters,
        (QVariantMap { { "register", 30 }, { "dataSize", 4 }, { "registerType", "holdingRegisters" } }));
    // A read gives the driver longer than a write or a listening, which both use 2000.
    QCOMPARE(reads.first().replyTimeout, 3000);
}

void TestZeltoDeviceReplies::readsJudgeTheirReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");

    // Unlike a write, a read without "values" is an error even when "doneOk" is true, since there
    // is no reading to hand to the caller.
    QTest::newRow("no values") << QVariantMap { { c_doneOk, true } }
                               << "ERROR: replyData does not contain a values field";
    QTest::newRow("not a list") << valuesReply(5) << "ERROR: replyData values is not a list";
}

void TestZeltoDeviceReplies::readsJudgeTheirReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("read", ScriptedDriver::replies({ reply }));
    const auto exchange = m_bench.send(m_device, "getValues", { { "channel", "alarm" } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // No list reaches the caller as the alarm's reading.
    QVERIFY(exchange->replies.first().value(c_values).userType() != QMetaType::QVariantList);
    QVERIFY(loggedOnceFrom(log, line, "d_cmd_getValues"));
}

void TestZeltoDeviceReplies::listeningFollowsTheAlarmWhateverTheChannel()
{
    const auto exchange = m_bench.send(m_device, "startListening", { { "channel", "other" } }, c_listeningTimeoutMs);
    // The order has to reach the driver before its parameters are looked at: first() on an empty
    // list is not allowed.
    QVERIFY(driver().waitForRecords("listen", 1));
    const ScriptedDriver::Record listen = driver().records("listen").first();
    QCOMPARE(listen.parameters, (QVariantMap { { "register", 20 }, { "registerType", "holdingRegisters" } }));
    QCOMPARE(listen.replyTimeout, 2000);
    // Readings are pushed only once the driver holds the order open; before that there would be no
    // order to answer.
    QVERIFY(StationTest::waitUntil([&] { return driver().openOrders("listen") == 1; }));

    // Of the four readings 0, 1, 1, 0 the third equals the second, so three replies are awaited
    // before the stop.
    driver().push("listen", ack(0));
    driver().push("listen", ack(1));
    driver().push("listen", ack(1));
    driver().push("listen", ack(0));
    QVERIFY(m_bench.waitForReplies(exchange, 3));
    QVERIFY(m_bench.stopAndWait(exchange));
    // The end of the caller's order must also end the driver's listening, through a
    // "stopListening" order of its own.
    QVERIFY(driver().waitForRecords("stopListening", 1));

    QList<QVariant> seen;
    for (const QVariantMap &reply : exchange->replies)
        seen.append(reply.value(c_values));
    // The repeated reading is sent once; the order's last reply repeats the last one.
    QCOMPARE(seen, (QList<QVariant> { QVariantList { 0 }, QVariantList { 1 }, QVariantList { 0 }, QVariantList { 0 } }));
    QVERIFY(exchange->replies.last().contains("orderFinished"));
}

void TestZeltoDeviceReplies::listeningDropsMalformedReadings()
{
    LogCapture log;
    const auto exchange = m_bench.send(m_device, "startListening", {}, c_listeningTimeoutMs);
    QVERIFY(StationTest::waitUntil([&] { return driver().openOrders("listen") == 1; }));
    driver().push("listen", ack(1));
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    // Both malformed readings are pushed between two good ones: the second reply then shows that
    // they were dropped and that the listening went on after them.
    driver().push("listen", valuesReply(5));
    driver().push("listen", { { c_doneOk, true } });
    driver().push("listen", ack(0));
    QVERIFY(m_bench.waitForReplies(exchange, 2));
    QCOMPARE(exchange->replies.at(0).value(c_values), QVariant(QVariantList { 1 }));
    QCOMPARE(exchange->replies.at(1).value(c_values), QVariant(QVariantList { 0 }));
    QVERIFY(loggedOnceFrom(log, "ERROR: reply does not have the correct format", "d_cmd_listenEvents"));
    QVERIFY(loggedOnceFrom(log, "ERROR: reply does not contain values", "d_cmd_listenEvents"));
    QVERIFY(m_bench.stopAndWait(exchange));
    QCOMPARE(exchange->replies.size(), 3);
}

void TestZeltoDeviceReplies::aTableWithoutChannelsReadsRegisterZero()
{
    ScriptedDriver &bare = m_bench.driver(m_bareDevice);
    const auto exchange = m_bench.send(m_bareDevice, "startListening", { { "channel", "alarm" } });
    QVERIFY(bare.waitForRecords("listen", 1));
    // A channel that the table lacks is not refused: the order goes down with register 0, and the
    // read further on with a "dataSize" of 0 as well.
    QCOMPARE(bare.records("listen").first().parameters, (QVariantMap { { "register", 0 }, { "registerType", "" } }));
    QVERIFY(m_bench.stopAndWait(exchange));

    // init scripts only writes, so this driver needs its own answer for the read.
    bare.setAnswer("read", ScriptedDriver::replies({ ack(0) }));
    QCOMPARE(ask("getValues", { { "channel", "alarm" } }, m_bareDevice).value(c_values), QVariant(QVariantList { 0 }));
    QCOMPARE(bare.records("read").first().parameters,
        (QVariantMap { { "register", 0 }, { "dataSize", 0 }, { "registerType", "" } }));
}

void TestZeltoDeviceReplies::withoutDriverOrdersEndAtOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");

    QTest::newRow("getValues") << "getValues" << QVariantMap { { "channel", "alarm" } };
    QTest::newRow("program") << "program" << QVariantMap { { "program", 2 } };
    QTest::newRow("mode") << "mode" << QVariantMap { { "mode", "master" } };
    QTest::newRow("startListening") << "startListening" << QVariantMap();
}

void TestZeltoDeviceReplies::withoutDriverOrdersEndAtOnce()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);

    const QList<quint64> before = orderIds(m_driverlessDevice);
    // Long enough that only the order's own end can answer within the wait.
    const auto exchange = m_bench.send(m_driverlessDevice, command, parameters, c_listeningTimeoutMs);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value(c_doneOk), QVariant(false));
    // The failed orders must be gone too, the listening included, although its time-out is still
    // far away.
    QVERIFY(StationTest::waitUntil([&] { return orderIds(m_driverlessDevice) == before; }));
}

QTEST_GUILESS_MAIN(TestZeltoDeviceReplies)
#include "tst_zelto_device_replies.moc"
