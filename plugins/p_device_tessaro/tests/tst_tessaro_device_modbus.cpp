/*
 * Runs the commands end to end and compares what reaches the simulated controller with what the
 * caller gets back. initTestCase starts two peers and puts one device on each; init clears faults
 * and recorded requests of the main peer before every test. A test then prepares registers or a
 * fault, sends a command with ask(), and checks both the answer and the exact request list.
 * Register contents persist between tests, so each test sets those it relies on.
 */
#include "tessaro_fixture.h"

#include <device_bench.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using Request = StationTest::ModbusRequest;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
// Far enough for the blink period at 70000 % 65536.
constexpr int c_tableSize = 5000;
// Function 17 is left out on purpose of the comparison lists: identification requests are counted
// directly on the peer.
const QList<int> c_everyFunction { 1, 2, 3, 4, 5, 6, 15, 16 };

//! A function-17 answer whose bytes 6 and 7 hold \a firmware and bytes 8 on \a serial.
QByteArray identification(quint16 firmware, const QByteArray &serial)
{
    // The length 6 is needed because the literal contains zero bytes, at which a plain C string
    // would end. The firmware follows high byte first: 1234 is 0x04D2, so 0x04 and then 0xD2.
    return QByteArray("\x01\xFF\x00\x00\x00\x00", 6) + char(firmware >> 8) + char(firmware & 0xFF) + serial;
}

} // namespace

// Needed for Request to be a column type in the data-driven tests.
Q_DECLARE_METATYPE(StationTest::ModbusRequest)

namespace QTest {
// Lets a failed QCOMPARE print both requests. Qt Test frees the text with delete[], hence qstrdup.
template<>
char *toString(const Request &request)
{
    return qstrdup(StationTest::toText(request).constData());
}
} // namespace QTest

/*
 * The Tessaro device above the real Modbus driver, both loaded from their
 * built files by the real manager, against a libmodbus server on 127.0.0.1
 * that plays the controller.
 */
class TestTessaroDeviceModbus : public QObject
{
    Q_OBJECT

private:
    // Without a device argument the command goes to m_device on the main peer.
    QVariantMap ask(const QString &command, const QVariantMap &parameters, const QUuid &device = QUuid())
    {
        return m_bench.ask(device.isNull() ? m_device : device, command, parameters);
    }
    // Gives the main peer's recorded requests, limited to the given function codes. Tests compare
    // the whole list, so an additional or reordered request fails them.
    QList<Request> requests(const QList<int> &functions = c_everyFunction) const
    {
        return Request::decoded(m_peer.requests(), functions);
    }
    /*!
     * After a refused request: an answered one. The driver counts refusals
     * in a row and takes a few of them close together for a lost link.
     */
    void keepTheLinkUp()
    {
        // The fault must go first, or it could still hit requests made after the refused one.
        m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
        QVERIFY(ask("getValue", { { "channel", "DI5" } }).contains("value"));
    }

    ModbusTcpPeer m_peer { c_tableSize };
    //! A second controller: a peer serves one driver at a time.
    ModbusTcpPeer m_webPeer;
    // Declared after the peers, so it is destroyed before them: members go in reverse order of
    // declaration.
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    //! On m_webPeer, through a driver configured with a web port of its own.
    const QUuid m_webDevice = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void deviceInformationIsDecoded_data();
    void deviceInformationIsDecoded();

    void aSingleReadReachesItsRegister_data();
    void aSingleReadReachesItsRegister();
    void aRunReadGivesTheControllersValues();
    void listeningReportsEachChangeOfTheBlock();

    void aValueIsWrittenWithoutTouchingTheBlinkPeriod();
    void anExceptionIsAFailedWrite();
    void anOutputsBlinkPeriodIsClearedBeforeItsValues();
    void anUnclearedBlinkPeriodLeavesTheOutput();

    void setBlinkWritesHalfTheInterval_data();
    void setBlinkWritesHalfTheInterval();
};

void TestTessaroDeviceModbus::initTestCase()
{
    // The peers start before the devices are added, because their port numbers go into the driver
    // configuration.
    QVERIFY(m_peer.start());
    QVERIFY(m_webPeer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_tessaro")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    const QVariantMap connection { { QStringLiteral("host"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("port"), m_peer.port() } };
    QVERIFY(m_bench.addDeviceOnDriver(
        TessaroTest::c_tessaroPluginId, m_device, c_modbusDriverId, connection, TessaroTest::element()));
    QVariantMap web = connection;
    web.insert(QStringLiteral("port"), m_webPeer.port());
    // Only this driver gets a web port; the first has none, so its device reports the default 80.
    web.insert(QStringLiteral("httpPort"), 8080);
    QVERIFY(m_bench.addDeviceOnDriver(
        TessaroTest::c_tessaroPluginId, m_webDevice, c_modbusDriverId, web, TessaroTest::element()));
}

// Qt Test calls this before every test function and also before every data row. It leaves
// m_webPeer and all register contents alone.
void TestTessaroDeviceModbus::init()
{
    m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
    m_peer.clearRequests();
}

void TestTessaroDeviceModbus::deviceInformationIsDecoded_data()
{
    QTest::addColumn<QByteArray>("identification");
    QTest::addColumn<bool>("onWebDriver");
    QTest::addColumn<QVariantMap>("information");

    // Read from the last byte to the first, these are 23, 5, 34 and 12. A point is added while the
    // text has 1 to 5 characters: "23", "23.05", "23.05.34", then "23.05.3412" without a further
    // point.
    const QByteArray serial("\x0C\x22\x05\x17", 4);
    const auto information = [](const QString &version, const QString &serialNumber, const QString &address, int port) {
        return QVariantMap { { "softwareVersion", version }, { "serialNumber", serialNumber }, { "ipAdress", address },
            { "httpPort", port } };
    };
    QTest::newRow("12 bytes") << identification(1234, serial) << false
                              << information("1.23.4", "23.05.3412", "127.0.0.1", 80);
    QTest::newRow("the driver's web port") << identification(1234, serial) << true
                                           << information("1.23.4", "23.05.3412", "127.0.0.1", 8080);
    // 2005 splits into 2, 0 and 5, and the middle part is padded to two digits; the next row shows
    // the same padding for a number below 1000.
    QTest::newRow("firmware 2005") << identification(2005, serial) << false
                                   << information("2.00.5", "23.05.3412", "127.0.0.1", 80);
    QTest::newRow("firmware 7") << identification(7, serial) << false
                                << information("0.00.7", "23.05.3412", "127.0.0.1", 80);
    // Last byte first these are 3, 2, 200 and 1. "03.02" still gets a point, then 200 takes three
    // digits and 01 follows directly, giving "20001" as the last group.
    QTest::newRow("a byte above 99 shifts the points")
        << identification(1234, QByteArray("\x01\xC8\x02\x03", 4)) << false
        << information("1.23.4", "03.02.20001", "127.0.0.1", 80);
    // Eight leading bytes and three of the serial make 11, one below the minimum for decoding.
    QTest::newRow("11 bytes: no texts, the port all the same")
        << identification(1234, serial.left(3)) << true << information("", "", "", 8080);
}

void TestTessaroDeviceModbus::deviceInformationIsDecoded()
{
    QFETCH(QByteArray, identification);
    QFETCH(bool, onWebDriver);
    QFETCH(QVariantMap, information);

    ModbusTcpPeer &peer = onWebDriver ? m_webPeer : m_peer;
    peer.setServerId(identification);
    // init() clears the main peer only, so the web peer's earlier requests must be dropped here
    // for the count of 1 to hold.
    peer.clearRequests();
    QCOMPARE(ask("getInfo", {}, onWebDriver ? m_webDevice : m_device).value("deviceInformation"), QVariant(information));
    QCOMPARE(peer.requests(17).size(), 1);
}

void TestTessaroDeviceModbus::aSingleReadReachesItsRegister_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("value");

    // A Request holds the function, the address and one word; for these reads the word is the
    // number of items asked for.
    QTest::newRow("a coil at its own address") << "DI3" << Request { 1, 12, 1 } << 1;
    QTest::newRow("a discrete input") << "DI5" << Request { 2, 5, 1 } << 1;
    QTest::newRow("register 70000 is 4464") << "FAR" << Request { 3, 4464, 1 } << 4095;
}

void TestTessaroDeviceModbus::aSingleReadReachesItsRegister()
{
    QFETCH(QString, channel);
    QFETCH(Request, request);
    QFETCH(int, value);

    // All three sources are set for every row, so the row's channel alone decides which one is
    // read.
    m_peer.setCoil(12, true);
    m_peer.setDiscreteInput(5, true);
    m_peer.setHoldingRegister(4464, 4095);
    QCOMPARE(ask("getValue", { { "channel", channel } }).value("value").toInt(), value);
    QCOMPARE(requests(), QList<Request> { request });
}

void TestTessaroDeviceModbus::aRunReadGivesTheControllersValues()
{
    QVariantList points;
    QList<quint16> words;
    // Nine different values, 1000 to 1008, so that a shifted or reordered block would not compare
    // equal.
    for (int i = 0; i < 9; ++i) {
        words.append(quint16(1000 + i));
        points.append(1000 + i);
    }
    m_peer.setHoldingRegisters(100, words);
    QCOMPARE(ask("getValues", { { "channel", "POINTS" } }).value(c_values).toList(), points);
    // The whole run comes from one request, with the count 9 taken from the "size" of POINTS.
    QCOMPARE(requests(), (QList<Request> { { 3, 100, 9 } }));
}

void TestTessaroDeviceModbus::listeningReportsEachChangeOfTheBlock()
{
    QList<quint16> words;
    for (int i = 0; i < 9; ++i)
        words.append(0);
    // Set before listening starts, so that the content of the first report is known.
    m_peer.setHoldingRegisters(100, words);
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "POINTS" } });
    const auto block = [](const QList<quint16> &registers) {
        QVariantList values;
        for (const quint16 word : registers)
            values.append(word);
        return QVariant(values);
    };
    // The first report comes without any change; it gives the caller the starting state.
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.first().value(c_values), block(words));

    // Unchanged readings: the driver polls on, the caller hears nothing new.
    const int polled = m_peer.requests(3).size();
    // Waiting for five more reads proves that polling continued; without it, the absence of new
    // values would prove nothing.
    QVERIFY(StationTest::waitUntil([&] { return m_peer.requests(3).size() >= polled + 5; }));
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(reply.value(c_values), block(words));

    // One register of nine changes, yet the report is expected to carry the complete block.
    words[4] = 77;
    m_peer.setHoldingRegisters(100, words);
    QVERIFY(StationTest::waitUntil([&] { return exchange->replies.last().value(c_values) == block(words); }));

    // Polling has to end here, or its reads would turn up in the request lists of the tests that
    // follow.
    QVERIFY(m_bench.stopAndWait(exchange));
    for (const Request &request : requests())
        QCOMPARE(request, (Request { 3, 100, 9 }));
}

void TestTessaroDeviceModbus::aValueIsWrittenWithoutTouchingTheBlinkPeriod()
{
    m_peer.setCoil(3, false);
    // A period other than 0, so that an unwanted clear would be visible in the last check.
    m_peer.setHoldingRegister(40, 250);
    QCOMPARE(ask("setTessaroValue", { { "channel", "DO1" }, { "value", true } }), (QVariantMap { { c_doneOk, true } }));
    // Function 5 switches a coil on with the word 0xFF00. The single entry also shows that no
    // blink-period write went out.
    QCOMPARE(requests(), (QList<Request> { { 5, 3, 0xFF00 } }));
    QVERIFY(m_peer.coil(3));
    QCOMPARE(int(m_peer.holdingRegister(40)), 250);
}

void TestTessaroDeviceModbus::anExceptionIsAFailedWrite()
{
    const int served = m_peer.faultsServed();
    // Aimed at function 5 on address 3, the coil of DO1.
    m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 5, 3, -1);
    QCOMPARE(ask("setTessaroValue", { { "channel", "DO1" }, { "value", 1 } }).value(c_doneOk), QVariant(false));
    // Shows that the false came from the injected exception and not from a refusal before sending.
    QVERIFY(m_peer.faultsServed() > served);
    keepTheLinkUp();
}

void TestTessaroDeviceModbus::anOutputsBlinkPeriodIsClearedBeforeItsValues()
{
    m_peer.setCoil(4, false);
    // Starts with a running blink period, so the 0 found afterwards must come from the command.
    m_peer.setHoldingRegister(41, 500);
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, QVariantList { 1 } } }),
        (QVariantMap { { c_doneOk, true } }));
    // The order matters: the period register 41 is written first, then coil 4 with function 15, as
    // DO2 uses multiple coil writes.
    QCOMPARE(requests(), (QList<Request> { { 6, 41, 0 }, { 15, 4, 1 } }));
    QCOMPARE(int(m_peer.holdingRegister(41)), 0);
    QVERIFY(m_peer.coil(4));
}

void TestTessaroDeviceModbus::anUnclearedBlinkPeriodLeavesTheOutput()
{
    m_peer.setCoil(4, false);
    // Only the clearing write to register 41 is refused, so a write to the coil would succeed if
    // the command went on.
    m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 6, 41, -1);
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, QVariantList { 1 } } }).value(c_doneOk),
        QVariant(false));
    // The peer must not even have seen a coil write; the coil's state alone could hide one that
    // wrote 0.
    QVERIFY(requests({ 15 }).isEmpty());
    QVERIFY(!m_peer.coil(4));
    keepTheLinkUp();
}

void TestTessaroDeviceModbus::setBlinkWritesHalfTheInterval_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<Request>("request");

    // 1000 / 2 is 500, and 1001 / 2 drops the remainder and gives 500 as well.
    QTest::newRow("1000") << QVariantMap { { "channel", "DO1" }, { "interval", 1000 } } << Request { 6, 40, 500 };
    QTest::newRow("1001") << QVariantMap { { "channel", "DO1" }, { "interval", 1001 } } << Request { 6, 40, 500 };
    QTest::newRow("companion at 70000") << QVariantMap { { "channel", "DO_FAR" }, { "interval", 1000 } }
                                        << Request { 6, 4464, 500 };
    // A "values" of 1 does not change the calculation: 800 / 2 is 400.
    QTest::newRow("values 1 blinks") << QVariantMap { { "channel", "DO1" }, { "interval", 800 }, { "values", 1 } }
                                     << Request { 6, 40, 400 };
    // The interval of 1000 is ignored here and 0 is written; the number 0 and the boolean false
    // have a row each because callers may send either.
    QTest::newRow("values 0 is always off")
        << QVariantMap { { "channel", "DO1" }, { "interval", 1000 }, { "values", 0 } } << Request { 6, 40, 0 };
    QTest::newRow("values false is always off")
        << QVariantMap { { "channel", "DO1" }, { "interval", 1000 }, { "values", false } } << Request { 6, 40, 0 };
}

void TestTessaroDeviceModbus::setBlinkWritesHalfTheInterval()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(Request, request);

    // 1234 differs from every expected word, so the final comparison can only hold if the command
    // has written the register.
    m_peer.setHoldingRegister(request.address, 1234);
    QCOMPARE(ask("setBlink", parameters), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(requests(), QList<Request> { request });
    QCOMPARE(int(m_peer.holdingRegister(request.address)), request.word);
}

QTEST_GUILESS_MAIN(TestTessaroDeviceModbus)
#include "tst_tessaro_device_modbus.moc"
