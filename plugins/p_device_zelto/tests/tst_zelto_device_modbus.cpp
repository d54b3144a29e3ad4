/*
 * Checks the ZELTO orders end to end, down to the Modbus requests that reach the controller's
 * side. One peer and one bench serve the whole run: initTestCase starts the peer first because the
 * driver's configuration needs its port, and init clears faults and recorded requests before each
 * test and each data row. A test then sets the registers it relies on, sends an order through ask
 * or m_bench.send, and compares the reply, the decoded requests or the register left in the peer.
 */
#include "zelto_fixture.h"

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
// The Modbus read functions (1 to 4) and write functions (5, 6, 15, 16). Decoding them all by
// default makes an unexpected request, such as a read during a write test, show up in the
// comparison.
const QList<int> c_everyFunction { 1, 2, 3, 4, 5, 6, 15, 16 };
// Far beyond a test's length: no keep-alive repeats a listening's last reply.
constexpr int c_listeningTimeoutMs = 600000;

// Builds the expected "values" entry of a reply: register words travel as a list, even a single
// one, so { 1 } stands for [1] and not for 1.
QVariant list(std::initializer_list<int> values)
{
    QVariantList list;
    for (const int value : values)
        list.append(value);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(StationTest::ModbusRequest)

namespace QTest {
// Lets a failed QCOMPARE print both requests as text. QTest frees the returned string with
// delete[], hence the qstrdup copy.
template<>
char *toString(const Request &request)
{
    return qstrdup(StationTest::toText(request).constData());
}
} // namespace QTest

/*
 * The ZELTO device above the real Modbus driver, both loaded from their
 * built files by the real manager, against a libmodbus server on 127.0.0.1
 * that plays the tray controller.
 */
class TestZeltoDeviceModbus : public QObject
{
    Q_OBJECT

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters)
    {
        return m_bench.ask(m_device, command, parameters);
    }
    QList<Request> requests(const QList<int> &functions = c_everyFunction) const
    {
        return Request::decoded(m_peer.requests(), functions);
    }
    //! Waits until the driver has polled \a count more times.
    bool waitForPolls(int count)
    {
        // The count so far is taken first, so only later polls matter: with 12 reads recorded and
        // a count of 3, the wait ends at 15.
        const int polled = m_peer.requests(3).size();
        return StationTest::waitUntil([&] { return m_peer.requests(3).size() >= polled + count; });
    }

    // Declared before m_bench and so destroyed after it: the driver loaded by the bench is
    // connected to this peer.
    ModbusTcpPeer m_peer;
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void aProgramIsWrittenToItsRegister_data();
    void aProgramIsWrittenToItsRegister();
    void aProgramAbove15IsNeverWritten();
    void anExceptionIsAFailedProgram();
    void theModeWritesItsWord_data();
    void theModeWritesItsWord();

    void readsGiveTheChannelsRegisters_data();
    void readsGiveTheChannelsRegisters();
    void listeningSendsEachChangeOfTheAlarm();
};

void TestZeltoDeviceModbus::initTestCase()
{
    QVERIFY(m_peer.start());
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_zelto")),
        StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) }));
    QVERIFY(m_bench.addDeviceOnDriver(ZeltoTest::c_zeltoPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        ZeltoTest::element()));
}

void TestZeltoDeviceModbus::init()
{
    m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
    m_peer.clearRequests();
}

void TestZeltoDeviceModbus::aProgramIsWrittenToItsRegister_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("program");

    QTest::newRow("7") << QVariantMap { { "program", 7 } } << 7;
    QTest::newRow("15, the last one") << QVariantMap { { "program", 15 } } << 15;
    QTest::newRow("none: 0") << QVariantMap() << 0;
}

void TestZeltoDeviceModbus::aProgramIsWrittenToItsRegister()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, program);

    // 99 is no valid program, so a register that was never written cannot pass for a match, not
    // even in the row that expects 0.
    m_peer.setHoldingRegister(10, 99);
    QCOMPARE(ask("program", parameters), (QVariantMap { { c_doneOk, true } }));
    // Function 6 (write single register), register, value. The list holds one request, so a second
    // write or a read-back would fail here.
    QCOMPARE(requests(), (QList<Request> { { 6, 10, program } }));
    QCOMPARE(int(m_peer.holdingRegister(10)), program);
}

void TestZeltoDeviceModbus::aProgramAbove15IsNeverWritten()
{
    m_peer.setHoldingRegister(10, 3);
    QCOMPARE(ask("program", { { "program", 16 } }).value(c_doneOk), QVariant(false));
    // The next order goes through: the refused one sent nothing before it.
    QCOMPARE(ask("program", { { "program", 4 } }), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(requests(), (QList<Request> { { 6, 10, 4 } }));
}

void TestZeltoDeviceModbus::anExceptionIsAFailedProgram()
{
    // The counter is compared with its value before the order, to show that the failure came with
    // the peer's exception and not from a check in the plug-in.
    const int served = m_peer.faultsServed();
    m_peer.setHoldingRegister(10, 0);
    m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 6, 10, -1);
    QCOMPARE(ask("program", { { "program", 5 } }).value(c_doneOk), QVariant(false));
    QVERIFY(m_peer.faultsServed() > served);
    QCOMPARE(int(m_peer.holdingRegister(10)), 0);
    // The driver counts refusals in a row: an answered request keeps its link up.
    m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
    QCOMPARE(ask("program", { { "program", 5 } }), (QVariantMap { { c_doneOk, true } }));
}

void TestZeltoDeviceModbus::theModeWritesItsWord_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("word");

    QTest::newRow("master") << QVariantMap { { "mode", "master" } } << 1;
    QTest::newRow("slave") << QVariantMap { { "mode", "slave" } } << 0;
    QTest::newRow("none: slave") << QVariantMap() << 0;
}

void TestZeltoDeviceModbus::theModeWritesItsWord()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, word);

    // 7 is neither of the two mode words, so the register has to change in each row.
    m_peer.setHoldingRegister(11, 7);
    QCOMPARE(ask("mode", parameters), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(requests(), (QList<Request> { { 6, 11, word } }));
    QCOMPARE(int(m_peer.holdingRegister(11)), word);
}

void TestZeltoDeviceModbus::readsGiveTheChannelsRegisters_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QVariant>("values");

    // Function 3 (read holding registers), first register, number of registers. "BLOCK" has size 4
    // in the channel table and must be fetched by one request for 30 to 33, not by four.
    QTest::newRow("the alarm, one value") << "alarm" << Request { 3, 20, 1 } << list({ 1 });
    QTest::newRow("a block of four") << "BLOCK" << Request { 3, 30, 4 } << list({ 300, 301, 302, 303 });
}

void TestZeltoDeviceModbus::readsGiveTheChannelsRegisters()
{
    QFETCH(QString, channel);
    QFETCH(Request, request);
    QFETCH(QVariant, values);

    m_peer.setHoldingRegister(20, 1);
    m_peer.setHoldingRegisters(30, { 300, 301, 302, 303 });
    QCOMPARE(ask("getValues", { { "channel", channel } }).value(c_values), values);
    QCOMPARE(requests(), QList<Request> { request });
}

void TestZeltoDeviceModbus::listeningSendsEachChangeOfTheAlarm()
{
    m_peer.setHoldingRegister(20, 0);
    // The caller names "BLOCK" on purpose: the requests compared at the end must still be for the
    // alarm.
    const auto exchange
        = m_bench.send(m_device, "startListening", { { "channel", "BLOCK" } }, c_listeningTimeoutMs);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value(c_values), list({ 0 }));

    m_peer.setHoldingRegister(20, 1);
    QVERIFY(m_bench.waitForReplies(exchange, 2));
    QCOMPARE(exchange->replies.last().value(c_values), list({ 1 }));
    // The alarm stays on: the driver polls on, the caller hears nothing new.
    QVERIFY(waitForPolls(3));
    m_peer.setHoldingRegister(20, 1);
    QVERIFY(waitForPolls(3));
    m_peer.setHoldingRegister(20, 0);
    QVERIFY(m_bench.waitForReplies(exchange, 3));
    QVERIFY(m_bench.stopAndWait(exchange));

    QList<QVariant> seen;
    for (const QVariantMap &reply : exchange->replies)
        seen.append(reply.value(c_values));
    // Three readings, then the reply to the stop, which repeats the last one. An answer to one of
    // the unchanged polls would have put a second 1 in the list.
    QCOMPARE(seen, (QList<QVariant> { list({ 0 }), list({ 1 }), list({ 0 }), list({ 0 }) }));
    QVERIFY(exchange->replies.last().contains("orderFinished"));
    // Only the alarm register was read, whatever channel the caller named.
    for (const Request &request : requests())
        QCOMPARE(request, (Request { 3, 20, 1 }));
}

QTEST_GUILESS_MAIN(TestZeltoDeviceModbus)
#include "tst_zelto_device_modbus.moc"
