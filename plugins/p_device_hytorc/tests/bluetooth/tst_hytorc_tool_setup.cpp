/*
 * Plays the tool's side of the HCP exchange by hand and checks what the device writes and what it
 * replies. A test sends an instruction through m_bench, the device opens a listening on its
 * scripted driver and writes its frames there, and a ScriptedHcpTool on the same driver hands back
 * the tool's reply. replyWith() then picks the device's answer out of the exchange. The plug-in
 * and its two devices are loaded once and shared, so init() resets the drivers before each data
 * row and cleanup() waits until the listening has closed.
 */
#include "device_replies.h"
#include "scripted_hcp_tool.h"

#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <test_support/hytorc_peer/hytorc_tool_emulator.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using HytorcBluetoothTest::replyWith;
using HytorcBluetoothTest::ScriptedHcpTool;
using StationTest::DeviceBench;
using StationTest::HytorcToolEmulator;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_hytorcId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QString c_listen = QStringLiteral("listenEventsData");
const QString c_write = QStringLiteral("write");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_address = QStringLiteral("AA:BB:CC:DD:EE:FF");

//! The payload of an HCP frame, by its length field.
QByteArray payloadOf(const QByteArray &frame)
{
    // Four header bytes and two checksum bytes are the least a frame can have. Anything shorter
    // gives an empty payload, which also keeps the at() calls below within bounds.
    if (frame.size() < 6)
        return QByteArray();
    // The length has ten bits: the low two of byte 2, then byte 3. For a frame starting 00 01 8C
    // 13 that is 0 * 256 + 19, the size of "GET STATE BATTERY" with its line end. The quint8 casts
    // keep bytes above 127 from turning negative where char is signed.
    const int length = (quint8(frame.at(2)) & 0x03) * 256 + quint8(frame.at(3));
    return frame.mid(4, length);
}

QVariantMap listening(const QString &validator)
{
    // A command without a validator is expected to open its listening with no parameters at all,
    // not with an empty validator or a lone subscription.
    if (validator.isEmpty())
        return {};
    return { { "subscription", true }, { "validator", validator } };
}

} // namespace

/*
 * The HYTORC device's identification, keep-alive and settings, loaded from
 * its file by the real manager above the scripted test driver, the test
 * playing the tool's HCP frames through the driver's deliveries.
 */
class TestHytorcToolSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checkSerialId_data();
    void checkSerialId();
    void keepAliveGoesToTheDriver_data();
    void keepAliveGoesToTheDriver();
    void toolInfoExchange();
    void toolInfoErrorLine();
    void settingTexts_data();
    void settingTexts();
    void settingErrorLine_data();
    void settingErrorLine();
    void lockPropertyFollowsTheTool();
    void refusedAccessLevel_data();
    void refusedAccessLevel();

private:
    // Reaches the driver under m_device only; the one under m_configured is touched just by the
    // loop in init().
    ScriptedDriver &driver() { return m_bench.driver(m_device); }
    QVariant lockProperty();

    // Declared before m_bench, so the relay exists before the bench is built and is destroyed
    // after it.
    StationTest::ScopedBusRelay m_relay;
    DeviceBench m_bench;
    // Has no stored serialId, unlike m_configured, so an address in its answers can only come from
    // the instruction.
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_configured = QUuid::createUuid();
};

void TestHytorcToolSetup::initTestCase()
{
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_hytorc")) }));
    QVERIFY(m_bench.addDevice(c_hytorcId, m_device));
    QVERIFY(m_bench.addDevice(c_hytorcId, m_configured, { { "serialId", c_address } }));
}

void TestHytorcToolSetup::init()
{
    // Runs before every data row. The answers are cleared first because clearing them after
    // setAnswer() would drop the write answer again.
    for (ScriptedDriver *each : m_bench.drivers()) {
        each->clearAnswers();
        each->clearRecords();
        // The serial driver answers every write.
        each->setAnswer(c_write, ScriptedDriver::replies({ { { c_cmdSuccess, true } } }));
    }
    m_relay->clear();
}

void TestHytorcToolSetup::cleanup()
{
    // No command leaves its driver listening open.
    QTRY_COMPARE(driver().openOrders(c_listen), 0);
}

QVariant TestHytorcToolSetup::lockProperty()
{
    // Read this after the command's reply is in, as the tests do; before that, the value may still
    // be the old one.
    DAbstractPlugin *instance = m_bench.manager().instanceOf(m_device);
    QVariant value;
    // Properties belong to the instance's thread.
    QMetaObject::invokeMethod(
        instance, [&] { value = instance->getProperty(QStringLiteral("lock"), QVariant()); }, Qt::BlockingQueuedConnection);
    return value;
}

void TestHytorcToolSetup::checkSerialId_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("serialId");
    QTest::addColumn<bool>("doneOk");
    // The expected address has no blanks around it, so the device must trim what it is given.
    QTest::newRow("padded, in the instruction") << false << QVariantMap { { "serialId", " AA:BB:CC:DD:EE:FF " } }
                                                << c_address << true;
    // With no serialId in the instruction, the address stored by initTestCase() is the fallback;
    // the next row shows that the instruction wins when both are there.
    QTest::newRow("the element's, for an empty instruction") << true << QVariantMap() << c_address << true;
    QTest::newRow("the instruction's over the element's")
        << true << QVariantMap { { "serialId", "11:22:33:44:55:66" } } << "11:22:33:44:55:66" << true;
    QTest::newRow("neither") << false << QVariantMap() << QString() << false;
    // Blanks trim down to nothing, so this row must end like the one with no address at all.
    QTest::newRow("blanks only") << false << QVariantMap { { "serialId", "   " } } << QString() << false;
}

void TestHytorcToolSetup::checkSerialId()
{
    QFETCH(bool, configured);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, serialId);
    QFETCH(bool, doneOk);
    const auto exchange = m_bench.send(configured ? m_configured : m_device, "checkSerialId", parameters, 4000);
    const QVariantMap reply = replyWith(exchange, "serialId");
    QCOMPARE(reply.value("serialId"), QVariant(serialId));
    QCOMPARE(reply.value(c_doneOk), QVariant(doneOk));
    // A missing address is an ordinary answer with an empty serialId and doneOk false, not an
    // error of the exchange.
    QVERIFY(exchange->errors.isEmpty());
}

void TestHytorcToolSetup::keepAliveGoesToTheDriver_data()
{
    QTest::addColumn<QVariantMap>("callerParameters");
    QTest::addColumn<QVariantMap>("driverReply");
    QTest::addColumn<bool>("success");
    // The caller's frame and its timeout of 5 must both be ignored: the test expects the same
    // driver parameters for every row.
    QTest::newRow("the tool's own frame is not passed on")
        << QVariantMap { { "frame", "GET STATE BATTERY\r\n" }, { "timeout", 5 } }
        << QVariantMap { { c_cmdSuccess, true } } << true;
    QTest::newRow("refused by the driver") << QVariantMap() << QVariantMap { { c_cmdSuccess, false } } << false;
    // doneOk from the driver does not count as success; without cmd_success the device has to
    // report a failure.
    QTest::newRow("an answer without cmd_success") << QVariantMap() << QVariantMap { { c_doneOk, true } } << false;
}

void TestHytorcToolSetup::keepAliveGoesToTheDriver()
{
    QFETCH(QVariantMap, callerParameters);
    QFETCH(QVariantMap, driverReply);
    QFETCH(bool, success);
    // Must be set before the instruction is sent, since the device's reply is built on this
    // answer.
    driver().setAnswer("setKeepAliveFonction", ScriptedDriver::replies({ driverReply }));
    const auto exchange = m_bench.send(m_device, "setKeepAliveFonction", callerParameters, 4000);
    const QVariantMap reply = replyWith(exchange, c_cmdSuccess);
    QCOMPARE(reply.value(c_cmdSuccess), QVariant(success));
    QCOMPARE(reply.value(c_doneOk), QVariant(success));

    const QList<ScriptedDriver::Record> records = driver().records("setKeepAliveFonction");
    QCOMPARE(records.size(), 1);
    // This is how long the device waits for the driver's reply. It is separate from the "timeout"
    // of 20000 below, which is handed to the driver as a parameter.
    QCOMPARE(records.first().replyTimeout, 2000);
    // In each of these frames the last two bytes are the negated sum of the bytes before them. For
    // the ACK that is 0x01 + 0x48 = 0x49, negated to FFB7, so changing the text or a header byte
    // means working out a new ending.
    const QVariantMap expected {
        { "frame", QByteArray(QByteArray::fromHex("00018C13") + "GET STATE BATTERY\r\n" + QByteArray::fromHex("FA8D")) },
        { "responseFrame", QByteArray::fromHex("00010800FFF7") },
        { "ackFrame", QByteArray::fromHex("00014800FFB7") },
        { "timeout", 20000 },
    };
    QCOMPARE(records.first().parameters, expected);
}

void TestHytorcToolSetup::toolInfoExchange()
{
    const QByteArray opening = QByteArray::fromHex("000180055549430D0AFE82");
    const QByteArray command = QByteArray(QByteArray::fromHex("00009C15") + "GET ADMIN TOOL_INFO\r\n" + QByteArray::fromHex("F9E6"));
    const QByteArray reply = HytorcToolEmulator::replyPayload({ "GET ADMIN TOOL_INFO" }, { "HX-2", "123456", "2.1" });
    // Each run has a link of its own: both number their command frame 1.
    for (int run = 0; run < 2; ++run) {
        // Drops the first run's records, so that first() and the write index below refer to this
        // run alone.
        driver().clearRecords();
        ScriptedHcpTool tool(driver());
        const auto exchange = m_bench.send(m_device, "getToolInfo", {}, 30000);
        QVERIFY(driver().waitForRecords(c_listen, 1));
        QCOMPARE(driver().records(c_listen).first().parameters, QVariantMap());
        QCOMPARE(driver().records(c_listen).first().replyTimeout, 2000);
        QByteArray sentOpening;
        // answer() plays the tool through the opening and the command, and returns the command
        // frame it was sent. The opening comes back through the second argument.
        QCOMPARE(tool.answer(reply, &sentOpening), command);
        QCOMPARE(sentOpening, opening);
        // Writes are counted from 0: the opening, the command, then the device's ACK of the tool's
        // reply.
        QCOMPARE(tool.waitForWrite(2), HytorcToolEmulator::ackFrame());
        const QVariantMap result = replyWith(exchange, c_cmdSuccess);
        QCOMPARE(result.value(c_cmdSuccess), QVariant(true));
        // The three reply lines are matched by position: model, serial, then firmware. Reordering
        // them in the emulator's reply changes the map.
        QCOMPARE(result.value("deviceInformation").toMap(),
            (QVariantMap { { "model", "HX-2" }, { "serial", "123456" }, { "uic_fw", "2.1" } }));
        // The second run must start with no listening left from the first, or it would not have a
        // link of its own.
        QTRY_COMPARE(driver().openOrders(c_listen), 0);
    }
}

void TestHytorcToolSetup::toolInfoErrorLine()
{
    ScriptedHcpTool tool(driver());
    const auto exchange = m_bench.send(m_device, "getToolInfo", {}, 30000);
    // One good data line comes before the error line. The error must win, and the half-filled
    // information must not be passed on.
    QVERIFY(!tool.answer(HytorcToolEmulator::replyPayload({ "GET ADMIN TOOL_INFO" }, { "HX-2" }, "ERRORCODE,7")).isEmpty());
    const QVariantMap result = replyWith(exchange, c_cmdSuccess);
    QCOMPARE(result.value(c_cmdSuccess), QVariant(false));
    QVERIFY(!result.contains("deviceInformation"));
}

void TestHytorcToolSetup::settingTexts_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("validator");

    // 150 is the fallback interval for a missing, zero, negative or non-numeric value; a valid one
    // such as 1000 is sent as given.
    const QByteArray ping150 = "SET PING INTERVAL\r\n150\r\n";
    QTest::newRow("ping, none given") << "setPingInterval" << QVariantMap() << ping150 << QString();
    QTest::newRow("ping 0") << "setPingInterval" << QVariantMap { { "interval", 0 } } << ping150 << QString();
    QTest::newRow("ping -5") << "setPingInterval" << QVariantMap { { "interval", -5 } } << ping150 << QString();
    QTest::newRow("ping, no number") << "setPingInterval" << QVariantMap { { "interval", "x" } } << ping150 << QString();
    QTest::newRow("ping 1000") << "setPingInterval" << QVariantMap { { "interval", 1000 } }
                               << QByteArray("SET PING INTERVAL\r\n1000\r\n") << QString();

    // The lock is set by naming its flag on the second line and released by sending the same
    // command with no flag line. Without a "lock" parameter the device releases.
    const QByteArray locking = "SET FLAGS OPEN_PROTOCOL\r\nOPEN_PROTOCOL_LOCK\r\n";
    const QByteArray releasing = "SET FLAGS OPEN_PROTOCOL\r\n";
    QTest::newRow("lock true") << "setLock" << QVariantMap { { "lock", true } } << locking << "lock";
    QTest::newRow("lock 1") << "setLock" << QVariantMap { { "lock", 1 } } << locking << "lock";
    QTest::newRow("lock false") << "setLock" << QVariantMap { { "lock", false } } << releasing << "lock";
    QTest::newRow("lock 0") << "setLock" << QVariantMap { { "lock", 0 } } << releasing << "lock";
    QTest::newRow("lock, none given") << "setLock" << QVariantMap() << releasing << "lock";

    // The level is trimmed and put in upper case, so " l2 " is sent as L2. An empty or missing
    // level is not refused but becomes L4.
    QTest::newRow("level l2, padded") << "setLevelAccess" << QVariantMap { { "level", " l2 " } }
                                      << QByteArray("SET ADMIN ACCESS_LEVEL\r\nL2\r\n") << "level";
    QTest::newRow("level empty") << "setLevelAccess" << QVariantMap { { "level", "" } }
                                 << QByteArray("SET ADMIN ACCESS_LEVEL\r\nL4\r\n") << "level";
    QTest::newRow("level, none given") << "setLevelAccess" << QVariantMap()
                                       << QByteArray("SET ADMIN ACCESS_LEVEL\r\nL4\r\n") << "level";
}

void TestHytorcToolSetup::settingTexts()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, text);
    QFETCH(QString, validator);
    ScriptedHcpTool tool(driver());
    const auto exchange = m_bench.send(m_device, command, parameters, 30000);
    QVERIFY(driver().waitForRecords(c_listen, 1));
    // The lock and level commands listen with a subscription and a validator of their own, while
    // the ping interval asks for neither.
    QCOMPARE(driver().records(c_listen).first().parameters, listening(validator));
    // A reply made only of markers: the tool took the setting.
    QList<QByteArray> echo = text.split('\n');
    for (QByteArray &line : echo)
        line = line.trimmed();
    echo.removeAll(QByteArray());
    const QByteArray sent = tool.answer(HytorcToolEmulator::replyPayload(echo, {}) + "PASSED\r\n");
    // Only the payload is compared, since the header and the checksum belong to the frame and not
    // to the setting.
    QCOMPARE(payloadOf(sent), text);
    const QVariantMap result = replyWith(exchange, c_cmdSuccess);
    QCOMPARE(result.value(c_cmdSuccess), QVariant(true));
    QCOMPARE(result.value(c_doneOk), QVariant(true));
}

void TestHytorcToolSetup::settingErrorLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("code");
    // Both forms of refusal, the plain word and the numbered code, must give the same failed
    // reply.
    QTest::newRow("ping, FAILED") << "setPingInterval" << QVariantMap { { "interval", 1000 } } << QByteArray("FAILED");
    QTest::newRow("level, an error code") << "setLevelAccess" << QVariantMap { { "level", "L1" } }
                                          << QByteArray("ERRORCODE,12");
}

void TestHytorcToolSetup::settingErrorLine()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, code);
    ScriptedHcpTool tool(driver());
    const auto exchange = m_bench.send(m_device, command, parameters, 30000);
    // A non-empty result shows that the command frame really went out, so the failure below comes
    // from the tool's error line and not from a command refused earlier.
    QVERIFY(!tool.answer(HytorcToolEmulator::replyPayload({}, {}, code)).isEmpty());
    const QVariantMap result = replyWith(exchange, c_cmdSuccess);
    QCOMPARE(result.value(c_cmdSuccess), QVariant(false));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
}

void TestHytorcToolSetup::lockPropertyFollowsTheTool()
{
    // One tool object answers all three commands in turn, so each exchange must be finished before
    // the next is sent.
    ScriptedHcpTool tool(driver());
    auto exchange = m_bench.send(m_device, "setLock", { { "lock", 1 } }, 30000);
    QVERIFY(!tool.answer(HytorcToolEmulator::replyPayload({ "SET FLAGS OPEN_PROTOCOL", "OPEN_PROTOCOL_LOCK" }, {})).isEmpty());
    QCOMPARE(replyWith(exchange, c_cmdSuccess).value(c_cmdSuccess), QVariant(true));
    // The instruction held the number 1, yet the property must be a real boolean.
    QCOMPARE(lockProperty(), QVariant(true));

    // Refused by the tool: the instance still holds the state the tool has.
    exchange = m_bench.send(m_device, "setLock", { { "lock", false } }, 30000);
    QVERIFY(!tool.answer(HytorcToolEmulator::replyPayload({}, {}, "FAILED")).isEmpty());
    QCOMPARE(replyWith(exchange, c_cmdSuccess).value(c_cmdSuccess), QVariant(false));
    QCOMPARE(lockProperty(), QVariant(true));

    exchange = m_bench.send(m_device, "setLock", { { "lock", false } }, 30000);
    QVERIFY(!tool.answer(HytorcToolEmulator::replyPayload({ "SET FLAGS OPEN_PROTOCOL" }, {})).isEmpty());
    QCOMPARE(replyWith(exchange, c_cmdSuccess).value(c_cmdSuccess), QVariant(true));
    // Only now has the tool accepted the release, so only now may the property change.
    QCOMPARE(lockProperty(), QVariant(false));
}

void TestHytorcToolSetup::refusedAccessLevel_data()
{
    QTest::addColumn<QVariant>("level");
    QTest::newRow("no level") << QVariant("X9");
    QTest::newRow("out of range") << QVariant("L5");
    // The command text is made of lines, so a line break inside the level would add a second
    // command. The whole value must be refused, even though it starts with the valid L2.
    QTest::newRow("a second command line") << QVariant("L2\r\nSET FLAGS OPEN_PROTOCOL");
}

void TestHytorcToolSetup::refusedAccessLevel()
{
    QFETCH(QVariant, level);
    // Created before the instruction is sent, so that the refusal is logged while the capture is
    // running.
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(m_device, "setLevelAccess", { { "level", level } }, 4000);
    const QVariantMap result = replyWith(exchange, c_cmdSuccess);
    QCOMPARE(result.value(c_cmdSuccess), QVariant(false));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(log.contains("Access level refused"));
    // Nothing reached the driver: a later instruction is the first it records.
    QVERIFY(!m_bench.ask(m_device, "checkSerialId", {}).isEmpty());
    QVERIFY(driver().records(c_listen).isEmpty());
    QVERIFY(driver().records(c_write).isEmpty());
}

QTEST_GUILESS_MAIN(TestHytorcToolSetup)
#include "tst_hytorc_tool_setup.moc"
